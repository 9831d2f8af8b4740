// Where a blob shadow lands and how it fades.
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/gl/blob_shadow.hpp"

namespace {

using namespace eng;
using gl::BlobShadowSettings;
using gl::placeBlobShadow;

Bounds ballAt(Vec3 c, float r = 0.25f) {
    return {c - Vec3{r, r, r}, c + Vec3{r, r, r}};
}

struct ShadowCase {
    const char* name;
    Vec3 ball;
    float expectedY;  // surface the shadow lies on, before the lift
    bool drawn;
};

class BlobShadowPlacement : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(BlobShadowPlacement, LandsOnTheHighestThingUnderneath) {
    const ShadowCase& c = GetParam();
    BlobShadowSettings s;
    s.floorHeight = 0;
    // [0] the ball itself, [1] a crate 1 high at x -1..1, z 0..2, [2] a shelf above the
    // crate at y 3, [3] a wall far to the side.
    std::vector<Bounds> receivers{ballAt(c.ball),
                                  {{-1, 0, 0}, {1, 1, 2}},
                                  {{-1, 2.9f, 0}, {1, 3, 2}},
                                  {{5, 0, -10}, {6, 4, 10}}};
    gl::BlobShadow out = placeBlobShadow(receivers[0], 0.3f, receivers, 0, s);
    EXPECT_EQ(out.alpha > 0, c.drawn);
    if (c.drawn) {
        EXPECT_NEAR(out.centre.y, c.expectedY + s.lift, 1e-5f);
        EXPECT_FLOAT_EQ(out.centre.x, c.ball.x);
        EXPECT_FLOAT_EQ(out.centre.z, c.ball.z);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shadows, BlobShadowPlacement,
    ::testing::Values(ShadowCase{"OnTheFloor", {3, 0.25f, 0}, 0, true},
                      ShadowCase{"OnTheCrate", {0, 1.25f, 1}, 1, true},
                      ShadowCase{"FallingBesideTheCrate", {-1.5f, 2, 1}, 0, true},
                      ShadowCase{"BetweenCrateAndShelf", {0, 2, 1}, 1, true},  // the shelf is above
                      ShadowCase{"OnTheShelf", {0, 3.25f, 1}, 3, true},
                      ShadowCase{"UnderTheFloorWithNothingBelow", {3, -2, 0}, 0, false}),
    [](const ::testing::TestParamInfo<ShadowCase>& c) { return std::string(c.param.name); });

TEST(BlobShadow, WidensAndFadesWithHeight) {
    BlobShadowSettings s;
    std::vector<Bounds> none;
    gl::BlobShadow resting = placeBlobShadow(ballAt({0, 0.25f, 0}), 0.3f, none, 0, s);
    gl::BlobShadow flying = placeBlobShadow(ballAt({0, 2.25f, 0}), 0.3f, none, 0, s);
    gl::BlobShadow gone = placeBlobShadow(ballAt({0, s.fadeHeight + 1, 0}), 0.3f, none, 0, s);
    EXPECT_FLOAT_EQ(resting.alpha, s.alpha);
    EXPECT_FLOAT_EQ(resting.radius, 0.3f);
    EXPECT_LT(flying.alpha, resting.alpha);
    EXPECT_GT(flying.radius, resting.radius);
    EXPECT_EQ(gone.alpha, 0);
}

TEST(BlobShadow, BadNumbersDrawNothing) {
    BlobShadowSettings s;
    std::vector<Bounds> none;
    EXPECT_EQ(placeBlobShadow(ballAt({NAN, 1, 0}), 0.3f, none, 0, s).alpha, 0);
    EXPECT_EQ(placeBlobShadow(ballAt({0, 1, 0}), -1, none, 0, s).alpha, 0);
    EXPECT_EQ(placeBlobShadow(ballAt({0, 1, 0}), NAN, none, 0, s).alpha, 0);
}

TEST(TransformBounds, FollowsRotationScaleAndTranslation) {
    Bounds local{{-1, -0.5f, -0.25f}, {1, 0.5f, 0.25f}};
    Mat4 m = Mat4::trs({10, 0, 0}, Quat::euler(0, 90, 0), {2, 2, 2});
    Bounds w = gl::transformBounds(local, m);
    // A quarter turn about y swaps the x and z extents.
    EXPECT_NEAR(w.min.x, 10 - 0.5f, 1e-5f);
    EXPECT_NEAR(w.max.x, 10 + 0.5f, 1e-5f);
    EXPECT_NEAR(w.max.y, 1, 1e-5f);
    EXPECT_NEAR(w.max.z, 2, 1e-5f);
    EXPECT_NEAR(w.min.z, -2, 1e-5f);
}

}  // namespace
