#pragma once
// Where a blob shadow lands: on the highest thing underneath the caster (the top of a
// receiver's bounds whose footprint holds the caster's centre and which lies below the
// caster's bottom), else on the floor height. It widens and fades with the height above
// what it lands on, so a ball in flight casts a larger, fainter spot.
#include <span>

#include "engine/render/mesh.hpp"

namespace eng::gl {

struct BlobShadowSettings {
    float floorHeight = 0;
    float fadeHeight = 4;  // height above the receiver at which the shadow is gone
    float alpha = 0.45f;   // darkness right under a resting object
    float lift = 0.005f;   // above the receiver, against z-fighting
};

struct BlobShadow {
    Vec3 centre;  // on the receiving surface (lifted)
    float radius = 0;
    float alpha = 0;  // 0: nothing to draw
};

// `receivers` are world bounds; the entry at `self` (the caster's own) is skipped.
BlobShadow placeBlobShadow(const Bounds& caster, float radius, std::span<const Bounds> receivers,
                           size_t self, const BlobShadowSettings& settings);

// The axis-aligned world bounds of local bounds under a transform matrix.
Bounds transformBounds(const Bounds& local, const Mat4& m);

}  // namespace eng::gl
