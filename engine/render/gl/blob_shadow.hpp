#pragma once
// Where a blob shadow lands: on the highest thing underneath the caster (the top of a
// receiver whose footprint holds the caster's centre and which lies below the caster's
// bottom), else on the floor height. A receiver's top is the top of its world bounds, or
// for a tilted one (a ramp) the plane of its own top face, so a shadow lies flat on a
// slope. It widens and fades with the height above what it lands on, so a ball in
// flight casts a larger, fainter spot.
#include <span>

#include "engine/render/mesh.hpp"

namespace eng::gl {

struct BlobShadowSettings {
    float floorHeight = 0;
    float fadeHeight = 4;  // height above the receiver at which the shadow is gone
    float alpha = 0.45f;   // darkness right under a resting object
    float lift = 0.005f;   // above the receiver, against z-fighting
};

// A surface shadows may land on.
struct ShadowReceiver {
    Bounds bounds;         // world; a caster's centre must lie within their footprint
    Vec3 point{};          // a point of its top surface
    Vec3 normal{0, 1, 0};  // that surface's normal (unit, upward)

    // The flat top of world bounds.
    static ShadowReceiver top(const Bounds& world);
    // The top face of `local` bounds under `model` (world bounds `world`); the flat top of
    // `world` when that face is turned steeper than about 75 degrees.
    static ShadowReceiver tiltedTop(const Bounds& local, const Mat4& model, const Bounds& world);
    // Receives nothing.
    static ShadowReceiver none() { return {{{1, 1, 1}, {-1, -1, -1}}}; }
    // The surface's height over (x, z).
    float heightAt(float x, float z) const;
};

struct BlobShadow {
    Vec3 centre;  // on the receiving surface (lifted)
    float radius = 0;
    float alpha = 0;       // 0: nothing to draw
    Vec3 normal{0, 1, 0};  // of the surface it lies on
    // The height of the shadow's plane over (x, z) (the corners of its quad).
    float heightAt(float x, float z) const;
};

// The entry of `receivers` at `self` (the caster's own) is skipped.
BlobShadow placeBlobShadow(const Bounds& caster, float radius,
                           std::span<const ShadowReceiver> receivers, size_t self,
                           const BlobShadowSettings& settings);

// The axis-aligned world bounds of local bounds under a transform matrix.
Bounds transformBounds(const Bounds& local, const Mat4& m);

}  // namespace eng::gl
