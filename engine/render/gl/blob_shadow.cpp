#include "engine/render/gl/blob_shadow.hpp"

#include <algorithm>
#include <cmath>

namespace eng::gl {

BlobShadow placeBlobShadow(const Bounds& caster, float radius, std::span<const Bounds> receivers,
                           size_t self, const BlobShadowSettings& s) {
    Vec3 c = caster.center();
    float bottom = caster.min.y;
    // A little tolerance: a ball resting on the floor dips into it by a hair.
    const float tolerance = 0.02f + (caster.max.y - caster.min.y) * 0.25f;
    float surface = s.floorHeight;
    bool found = s.floorHeight <= bottom + tolerance;
    for (size_t i = 0; i < receivers.size(); ++i) {
        if (i == self) continue;
        const Bounds& r = receivers[i];
        if (c.x < r.min.x || c.x > r.max.x || c.z < r.min.z || c.z > r.max.z) continue;
        if (r.max.y > bottom + tolerance) continue;
        if (!found || r.max.y > surface) {
            surface = r.max.y;
            found = true;
        }
    }
    BlobShadow out;
    if (!found || !std::isfinite(c.x) || !std::isfinite(c.z) || !(radius > 0)) return out;
    float height = std::max(bottom - surface, 0.0f);
    float t = s.fadeHeight > 0 ? clamp01(height / s.fadeHeight) : 0.0f;
    out.centre = {c.x, surface + s.lift, c.z};
    out.radius = radius * (1 + 0.6f * t);
    out.alpha = s.alpha * (1 - t) * (1 - t);
    return out;
}

Bounds transformBounds(const Bounds& local, const Mat4& m) {
    Vec3 c = m.transformPoint(local.center());
    Vec3 e = local.size() * 0.5f;
    Vec3 w{std::fabs(m.m[0][0]) * e.x + std::fabs(m.m[1][0]) * e.y + std::fabs(m.m[2][0]) * e.z,
           std::fabs(m.m[0][1]) * e.x + std::fabs(m.m[1][1]) * e.y + std::fabs(m.m[2][1]) * e.z,
           std::fabs(m.m[0][2]) * e.x + std::fabs(m.m[1][2]) * e.y + std::fabs(m.m[2][2]) * e.z};
    return {c - w, c + w};
}

}  // namespace eng::gl
