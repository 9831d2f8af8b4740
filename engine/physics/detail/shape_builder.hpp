#pragma once
// Internal: a collider's Bullet shape at a given world scale.
#include "engine/physics/detail/bindings.hpp"

namespace eng::detail {

// Builds the shape of `c` at world scale `scale`. Sizes that come out zero or negative
// (a zero scale, say) are clamped to kMinColliderSize; `warned` is set, and a warning
// written, the first time that or a non-uniform scale on a sphere or torus happens.
ShapeSet buildShape(const Collider& c, Vec3 scale, bool& warned);

}  // namespace eng::detail
