// Detail levels: the on-screen radius the renderer computes agrees with the camera's own
// projection, every sphere level is a closed ball of the asked size, and the level
// limits follow the outline error they promise.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/mesh_detail.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace eng;

class ProjectedRadius : public hr::test::SceneTest {};

TEST_F(ProjectedRadius, MatchesTheCameraProjectionOfTheSphereEdge) {
    Object& o = engine.createObject("cam");
    o.transform().setPosition({0.5f, 2, -6});
    o.transform().lookAt({0, 1, 3});
    auto& cam = o.addComponent<Camera>();
    const Transform& t = cam.transform();
    for (ScreenSize screen : {ScreenSize{540, 960}, ScreenSize{1080, 1920}, ScreenSize{800, 600}})
        for (float fov : {40.0f, 55.0f, 70.0f})
            for (float depth : {1.0f, 4.0f, 15.0f}) {
                engine.setScreenSize(screen);
                cam.fieldOfView = fov;
                const float radius = 0.185f;
                // A point `radius` above the centre, both at `depth` on the view axis: the
                // two land `radius in pixels` apart on the screen.
                Vec3 centre = t.position() + t.forward() * depth;
                Vec3 edge = centre + t.up() * radius;
                float expected = cam.worldToScreenPoint(edge).y - cam.worldToScreenPoint(centre).y;
                EXPECT_NEAR(projectedRadiusPixels(radius, depth, fov, screen.height), expected,
                            expected * 1e-3f)
                    << screen.width << "x" << screen.height << " fov " << fov << " depth " << depth;
            }
}

TEST(ProjectedRadiusLimits, AtOrBehindTheEyeIsInfinite) {
    for (float depth : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_TRUE(std::isinf(projectedRadiusPixels(0.2f, depth, 55, 960))) << depth;
}

// Welds vertices by position and counts each directed edge of the triangles: in a closed,
// consistently wound surface every edge a->b appears once and b->a once.
void expectClosed(const Mesh& m, const std::string& what) {
    std::map<std::tuple<long, long, long>, int> ids;
    auto weld = [&](const Vec3& p) {
        auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                                   std::lround(p.z * 1e4f));
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        int a = weld(m.vertices[m.indices[i]].position),
            b = weld(m.vertices[m.indices[i + 1]].position),
            c = weld(m.vertices[m.indices[i + 2]].position);
        ASSERT_TRUE(a != b && b != c && a != c) << what << ": triangle " << i / 3 << " is flat";
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
    }
    for (const auto& [e, n] : edges) {
        ASSERT_EQ(n, 1) << what << ": edge " << e.first << "-" << e.second << " used " << n;
        auto back = edges.find({e.second, e.first});
        ASSERT_TRUE(back != edges.end() && back->second == 1)
            << what << ": edge " << e.first << "-" << e.second << " has no partner";
    }
}

TEST(SphereDetail, EveryLevelIsAClosedBallOfTheRadius) {
    auto d = meshes::sphereDetail(0.3f, {12, 40, 24, 16});  // any order: most detailed first
    ASSERT_EQ(d->levels.size(), 4u);
    size_t previous = std::numeric_limits<size_t>::max();
    for (size_t i = 0; i < d->levels.size(); ++i) {
        const Mesh& m = *d->levels[i].mesh;
        std::string what = "level " + std::to_string(i);
        expectClosed(m, what);
        for (const Vertex& v : m.vertices)
            ASSERT_NEAR(v.position.length(), 0.3f, 1e-5f) << what;
        EXPECT_LT(m.indices.size(), previous) << what << " is not simpler than the one before";
        previous = m.indices.size();
    }
    EXPECT_EQ(d->levels.front().mesh->indices.size() / 3, 2u * 40 * 20 - 2 * 40);
    EXPECT_EQ(d->levels.back().mesh->indices.size() / 3, 2u * 12 * 6 - 2 * 12);
}

TEST(SphereDetail, LimitsKeepTheOutlineWithinTheErrorAndShrink) {
    for (float err : {0.25f, 0.5f, 1.0f}) {
        auto d = meshes::sphereDetail(1, {40, 24, 16, 12}, err);
        EXPECT_TRUE(std::isinf(d->levels[0].maxRadiusPixels));
        for (size_t i = 1; i < d->levels.size(); ++i) {
            float limit = d->levels[i].maxRadiusPixels;
            EXPECT_LT(limit, d->levels[i - 1].maxRadiusPixels) << "level " << i;
            // The level's outline, a polygon of its longitude segments, measured at its
            // limit: the gap between the circle and the middle of one side, in pixels.
            const Mesh& m = *d->levels[i].mesh;
            // Two neighbouring equator vertices (the equator is a vertex row).
            const Vertex* a = nullptr;
            const Vertex* b = nullptr;
            for (const Vertex& v : m.vertices) {
                if (std::fabs(v.position.y) > 1e-5f) continue;
                if (!a)
                    a = &v;
                else if (distance(v.position, a->position) > 1e-5f &&
                         (!b ||
                          distance(v.position, a->position) < distance(b->position, a->position)))
                    b = &v;
            }
            ASSERT_TRUE(a && b) << "level " << i << " has no equator row";
            float gap = 1 - ((a->position + b->position) * 0.5f).length();  // of radius 1
            EXPECT_NEAR(gap * limit, err, err * 1e-3f) << "level " << i;
        }
    }
}

// A hoop-like torus: its levels as given in any order, most triangles first, each limit
// the outer radius in pixels at which the coarser polygon of the two (the outline or
// the tube's section) strays by exactly the error.
TEST(TorusDetail, LimitsKeepBothOutlinesWithinTheErrorAndShrink) {
    const float big = 0.42f, small = 0.026f;
    // The hoop's levels, where the outline decides each limit, and levels whose coarse tube
    // decides them.
    const std::vector<std::vector<meshes::TorusSegments>> sets = {
        {{24, 6}, {48, 12}, {16, 4}, {32, 8}}, {{48, 4}, {64, 12}, {40, 3}, {48, 6}}};
    for (float err : {0.25f, 0.5f, 1.0f})
        for (const auto& set : sets) {
            auto d = meshes::torusDetail(big, small, set, err);
            ASSERT_EQ(d->levels.size(), 4u);
            EXPECT_TRUE(std::isinf(d->levels[0].maxRadiusPixels));
            EXPECT_EQ(d->levels[0].mesh->indices.size() / 3,
                      2u * static_cast<size_t>(set[1].around * set[1].tube));
            EXPECT_EQ(d->levels[3].mesh->indices.size() / 3,
                      2u * static_cast<size_t>(set[2].around * set[2].tube));
            for (size_t i = 1; i < d->levels.size(); ++i) {
                const std::string what = "level " + std::to_string(i);
                const float limit = d->levels[i].maxRadiusPixels;
                EXPECT_LT(limit, d->levels[i - 1].maxRadiusPixels) << what;
                EXPECT_LT(d->levels[i].mesh->indices.size(), d->levels[i - 1].mesh->indices.size())
                    << what;
                // Measured on the mesh: the outer ring of vertices (radius big + small) and one
                // tube section (around the first column's centre), each gap at its side's middle.
                const Mesh& m = *d->levels[i].mesh;
                float outerGap = 0, tubeGap = 0;
                const Vertex* first = nullptr;
                float nearestOuter = INFINITY;
                for (const Vertex& v : m.vertices) {
                    const Vec3 p = v.position;
                    const float r = std::sqrt(p.x * p.x + p.z * p.z);
                    if (std::fabs(p.y) > 1e-6f || std::fabs(r - (big + small)) > 1e-5f) continue;
                    if (!first) {
                        first = &v;
                    } else if (float dd = distance(p, first->position);
                               dd > 1e-5f && dd < nearestOuter) {
                        nearestOuter = dd;
                        const Vec3 mid = (p + first->position) * 0.5f;
                        outerGap = big + small - std::sqrt(mid.x * mid.x + mid.z * mid.z);
                    }
                }
                ASSERT_TRUE(first) << what << " has no outer ring";
                // The tube's section through that vertex (the column of vertices that share its
                // direction around the axis): the gap between two neighbours on it.
                const Vec3 axis = Vec3{first->position.x, 0, first->position.z}.normalized();
                std::vector<Vec3> section;
                for (const Vertex& v : m.vertices) {
                    const Vec3 flat{v.position.x, 0, v.position.z};
                    if (flat.length() > 1e-6f && distance(flat.normalized(), axis) < 1e-5f)
                        section.push_back(v.position - axis * big);
                }
                ASSERT_GE(section.size(), 3u) << what;
                float nearest = INFINITY;
                for (const Vec3& p : section)
                    if (float dd = distance(p, section[0]); dd > 1e-6f && dd < nearest) {
                        nearest = dd;
                        tubeGap = small - ((p + section[0]) * 0.5f).length();
                    }
                // Both gaps in pixels at the limit, the outer radius (big + small) covering
                // `limit` pixels: within the error, and the larger of them at it.
                const float px = limit / (big + small);
                EXPECT_LE(outerGap * px, err * (1 + 1e-3f)) << what;
                EXPECT_LE(tubeGap * px, err * (1 + 1e-3f)) << what;
                EXPECT_NEAR(std::max(outerGap, tubeGap) * px, err, err * 2e-3f) << what;
            }
        }
}

TEST(MeshDetail, BadRadiiTakeTheFinestLevel) {
    auto d = meshes::sphereDetail(1, {40, 12});
    EXPECT_EQ(d->levelFor(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(d->levelFor(-3), 0);
    EXPECT_EQ(d->levelFor(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(MeshDetail{}.levelFor(10), 0);
}

}  // namespace
