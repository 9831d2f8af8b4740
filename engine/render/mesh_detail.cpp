#include "engine/render/mesh_detail.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/render/primitives.hpp"

namespace eng {

int MeshDetail::levelFor(float radiusPixels) const {
    if (levels.empty() || !(radiusPixels >= 0)) return 0;  // NaN, negative: the finest
    for (int i = static_cast<int>(levels.size()) - 1; i > 0; --i)
        if (radiusPixels <= levels[static_cast<size_t>(i)].maxRadiusPixels) return i;
    return 0;
}

float projectedRadiusPixels(float radius, float depth, float fovYDegrees, int screenHeight) {
    float t = std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    if (!(depth > 1e-6f) || !(t > 1e-9f)) return std::numeric_limits<float>::infinity();
    return std::fabs(radius) / (depth * t) * 0.5f * static_cast<float>(screenHeight);
}

namespace meshes {

std::shared_ptr<MeshDetail> sphereDetail(float radius, const std::vector<int>& longitudeSegments,
                                         float maxErrorPixels) {
    auto d = std::make_shared<MeshDetail>();
    float err = std::max(maxErrorPixels, 1e-3f);
    std::vector<int> counts;
    for (int nu : longitudeSegments)
        counts.push_back((std::max(nu, 4) + 3) / 4 * 4);
    std::sort(counts.begin(), counts.end(), std::greater<>());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    for (int nu : counts) {
        DetailLevel level;
        level.mesh = sphere(radius, nu, nu / 2);
        level.mesh->name = "Sphere" + std::to_string(nu);
        // A circle of r pixels drawn as a polygon of nu sides strays by r (1 - cos(pi/nu))
        // at the middle of each side: this level serves every r that keeps that under err.
        if (!d->levels.empty())
            level.maxRadiusPixels = err / (1 - std::cos(kPi / static_cast<float>(nu)));
        d->levels.push_back(std::move(level));
    }
    return d;
}

std::shared_ptr<MeshDetail> torusDetail(float majorRadius, float minorRadius,
                                        std::vector<TorusSegments> segments, float maxErrorPixels) {
    auto d = std::make_shared<MeshDetail>();
    const float err = std::max(maxErrorPixels, 1e-3f);
    const float big = std::fabs(majorRadius), small = std::fabs(minorRadius);
    for (TorusSegments& s : segments)
        s = {std::max(s.around, 3), std::max(s.tube, 3)};
    std::sort(segments.begin(), segments.end(), [](TorusSegments a, TorusSegments b) {
        return a.around * a.tube > b.around * b.tube;
    });
    // The gap between a circle of radius 1 and the middle of a side of its n-gon.
    auto sag = [](int n) { return 1 - std::cos(kPi / static_cast<float>(n)); };
    const float outer = big + small;
    for (const TorusSegments& s : segments) {
        DetailLevel level;
        level.mesh = torus(majorRadius, minorRadius, s.around, s.tube);
        level.mesh->name = "Torus" + std::to_string(s.around) + "x" + std::to_string(s.tube);
        if (!d->levels.empty()) {
            // At an outer radius of r pixels the outline strays by r sag(around), the
            // tube's section (its radius r small / outer pixels) by that times sag(tube).
            float limit = err / sag(s.around);
            if (small > 0 && outer > 0)
                limit = std::min(limit, err * outer / (small * sag(s.tube)));
            level.maxRadiusPixels = limit;
        }
        d->levels.push_back(std::move(level));
    }
    return d;
}

}  // namespace meshes

}  // namespace eng
