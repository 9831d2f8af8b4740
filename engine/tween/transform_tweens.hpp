#pragma once
// Tweens of a transform's position, local position and local scale.
#include "engine/core/transform.hpp"
#include "engine/tween/tween.hpp"

namespace eng::tween {

Tween& move(Transform& t, Vec3 end, float duration);       // world position
Tween& moveLocal(Transform& t, Vec3 end, float duration);  // local position
Tween& scale(Transform& t, Vec3 end, float duration);      // local scale

}  // namespace eng::tween
