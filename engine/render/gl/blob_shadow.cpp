/*
 * Finds the surface beneath a caster and turns the gap between them into a shadow's position, size
 * and darkness. Each candidate surface is a plane plus a footprint, and placeBlobShadow()
 * evaluates the planes at the caster's centre to keep the highest one that is not above its
 * bottom. The functions keep no state, so a result depends on the arguments alone.
 */
#include "engine/render/gl/blob_shadow.hpp"

#include <algorithm>
#include <cmath>

namespace eng::gl {

namespace {

// Solves the plane equation for y, so normal.y must not be zero. With normal (0.6, 0.8, 0), moving
// 4 along x lowers the height by 0.6 * 4 / 0.8 = 3.
float planeHeight(Vec3 point, Vec3 normal, float x, float z) {
    return point.y - (normal.x * (x - point.x) + normal.z * (z - point.z)) / normal.y;
}

}  // namespace

ShadowReceiver ShadowReceiver::top(const Bounds& world) {
    Vec3 c = world.center();
    return {world, {c.x, world.max.y, c.z}, {0, 1, 0}};
}

ShadowReceiver ShadowReceiver::tiltedTop(const Bounds& local, const Mat4& model,
                                         const Bounds& world) {
    Vec3 c = local.center();
    // The face's plane is spanned by the turned x and z axes, whatever the scale.
    Vec3 n = cross(model.transformVector({0, 0, 1}), model.transformVector({1, 0, 0}));
    float len = n.length();
    // Written as a negated test so that a NaN length falls back to the flat top as well as a zero
    // one.
    if (!(len > 0) || !std::isfinite(len)) return top(world);
    n = n / len;
    // A mirroring scale flips the cross product, while the normal has to point up.
    if (n.y < 0) n = -n;
    if (n.y < 0.25f) return top(world);
    return {world, model.transformPoint({c.x, local.max.y, c.z}), n};
}

float ShadowReceiver::heightAt(float x, float z) const {
    return planeHeight(point, normal, x, z);
}

float BlobShadow::heightAt(float x, float z) const {
    return planeHeight(centre, normal, x, z);
}

BlobShadow placeBlobShadow(const Bounds& caster, float radius,
                           std::span<const ShadowReceiver> receivers, size_t self,
                           const BlobShadowSettings& s) {
    Vec3 c = caster.center();
    float bottom = caster.min.y;
    // A little tolerance: a ball resting on the floor dips into it by a hair.
    const float tolerance = 0.02f + (caster.max.y - caster.min.y) * 0.25f;
    float surface = s.floorHeight;
    Vec3 normal{0, 1, 0};
    // A floor above the caster's bottom does not count, and then the first receiver that fits is
    // taken whatever its height.
    bool found = s.floorHeight <= bottom + tolerance;
    for (size_t i = 0; i < receivers.size(); ++i) {
        if (i == self) continue;
        const ShadowReceiver& r = receivers[i];
        const Bounds& b = r.bounds;
        if (c.x < b.min.x || c.x > b.max.x || c.z < b.min.z || c.z > b.max.z) continue;
        float y = r.heightAt(c.x, c.z);
        if (!std::isfinite(y) || y > bottom + tolerance) continue;
        if (!found || y > surface) {
            surface = y;
            normal = r.normal;
            found = true;
        }
    }
    BlobShadow out;
    if (!found || !std::isfinite(c.x) || !std::isfinite(c.z) || !(radius > 0)) return out;
    float height = std::max(bottom - surface, 0.0f);
    float t = s.fadeHeight > 0 ? clamp01(height / s.fadeHeight) : 0.0f;
    out.centre = {c.x, surface + s.lift, c.z};
    out.normal = normal;
    out.radius = radius * (1 + 0.6f * t);
    // At height 1 with fadeHeight 4, t is 0.25: the radius grows by 1.15 and alpha 0.45 drops to
    // about 0.253.
    out.alpha = s.alpha * (1 - t) * (1 - t);
    return out;
}

Bounds transformBounds(const Bounds& local, const Mat4& m) {
    Vec3 c = m.transformPoint(local.center());
    Vec3 e = local.size() * 0.5f;
    // Absolute values add up each local axis's reach, so turned boxes stay enclosed: half extents
    // of 1 turned 45 degrees about y reach 1.414 along x.
    Vec3 w{std::fabs(m.m[0][0]) * e.x + std::fabs(m.m[1][0]) * e.y + std::fabs(m.m[2][0]) * e.z,
           std::fabs(m.m[0][1]) * e.x + std::fabs(m.m[1][1]) * e.y + std::fabs(m.m[2][1]) * e.z,
           std::fabs(m.m[0][2]) * e.x + std::fabs(m.m[1][2]) * e.y + std::fabs(m.m[2][2]) * e.z};
    return {c - w, c + w};
}

}  // namespace eng::gl
