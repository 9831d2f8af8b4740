// The ball's detail levels: which level each on-screen size gets, and that every level
// wraps the ball's painted picture exactly as the painter laid it out (so the seams of
// its panels meet themselves and sit in the same place at every level).
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/mesh_detail.hpp"
#include "engine/render/renderers.hpp"
#include "game/art/ball_texture.hpp"
#include "game/art/scene_art.hpp"
#include "game/scenes/court_layout.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace hoop;

std::shared_ptr<eng::MeshDetail> ballDetail() {
    return art::makeBallDetail(court::kBallRadius);
}

struct LevelCase {
    const char* name;
    float radiusPixels;
    int level;
};

class BallLevel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(BallLevel, FollowsTheSizeOnScreen) {
    auto d = ballDetail();
    EXPECT_EQ(d->levelFor(GetParam().radiusPixels), GetParam().level);
}

// Limits at half a pixel of outline error: 40 segments above 103.8 px, 32 down to
// 58.4 px, 24 down to 26.0 px, 16 down to 14.7 px, 12 below.
INSTANTIATE_TEST_SUITE_P(Sizes, BallLevel,
                         ::testing::Values(LevelCase{"FillingTheScreen", 400, 0},
                                           LevelCase{"JustAboveTheFirstLimit", 104.0f, 0},
                                           LevelCase{"JustBelowTheFirstLimit", 103.6f, 1},
                                           LevelCase{"InTheHand", 70, 1},
                                           LevelCase{"JustAboveTheSecondLimit", 58.6f, 1},
                                           LevelCase{"JustBelowTheSecondLimit", 58.2f, 2},
                                           LevelCase{"MidCourt", 35, 2},
                                           LevelCase{"JustAboveTheThirdLimit", 26.2f, 2},
                                           LevelCase{"JustBelowTheThirdLimit", 25.8f, 3},
                                           LevelCase{"AtTheBasket", 18, 3},
                                           LevelCase{"JustBelowTheFourthLimit", 14.5f, 4},
                                           LevelCase{"ADot", 2, 4}, LevelCase{"Nothing", 0, 4}),
                         hr::test::CaseName{});

TEST(BallMesh, EveryLevelWrapsThePaintedPictureAsThePainterLaidItOut) {
    auto d = ballDetail();
    ASSERT_EQ(d->levels.size(), art::kBallDetailSegments.size());
    for (size_t i = 0; i < d->levels.size(); ++i) {
        const eng::Mesh& m = *d->levels[i].mesh;
        const std::string what = "level " + std::to_string(i);
        for (const eng::Vertex& v : m.vertices) {
            eng::Vec3 dir = v.position / court::kBallRadius;
            eng::Vec2 want = art::sphereUV(dir);
            ASSERT_NEAR(v.uv.y, want.y, 1e-4f) << what;
            if (std::fabs(dir.y) > 1 - 1e-5f) continue;  // a pole: every u is the same point
            // The wrap seam at the back: its two columns of vertices carry u = 0 and u = 1.
            float du = std::fabs(v.uv.x - want.x);
            ASSERT_TRUE(du < 1e-4f || std::fabs(du - 1) < 1e-4f)
                << what << ": u " << v.uv.x << " where the picture has " << want.x;
        }
        // No triangle spans the wrap seam (it would smear the whole picture across itself).
        for (size_t k = 0; k < m.indices.size(); k += 3) {
            float lo = 2, hi = -1;
            for (size_t j = 0; j < 3; ++j) {
                const eng::Vertex& v = m.vertices[m.indices[k + j]];
                if (std::fabs(v.position.y) > court::kBallRadius * (1 - 1e-5f)) continue;
                lo = std::min(lo, v.uv.x);
                hi = std::max(hi, v.uv.x);
            }
            ASSERT_LT(hi - lo, 0.5f) << what << ": triangle " << k / 3;
        }
    }
}

class DressedBall : public hr::test::SceneTest {};

TEST_F(DressedBall, DrawsItsLevelsAndKeepsTheFinestAsItsShape) {
    eng::Object& a = engine.createObject("ball a");
    eng::Object& b = engine.createObject("ball b");
    for (eng::Object* o : {&a, &b}) {
        o->addComponent<eng::MeshRenderer>();
        art::dressBall(*o, court::kBallRadius);
    }
    auto* ra = a.getComponent<eng::MeshRenderer>();
    auto* rb = b.getComponent<eng::MeshRenderer>();
    ASSERT_TRUE(ra->detail && ra->mesh);
    EXPECT_EQ(ra->mesh, ra->detail->levels.front().mesh);
    EXPECT_EQ(ra->mesh->indices.size() / 3, 2u * 40 * 20 - 2 * 40);
    EXPECT_EQ(ra->detail->levels.size(), art::kBallDetailSegments.size());
    // Every ball shares one set of levels, so balls of one level draw in one call.
    EXPECT_EQ(ra->detail, rb->detail);
    EXPECT_NEAR(ra->mesh->bounds().max.y, court::kBallRadius, 1e-5f);
}

}  // namespace
