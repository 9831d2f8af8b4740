// Where a blob shadow lands and how it fades.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/gl/blob_shadow.hpp"

namespace {

using namespace eng;
using gl::BlobShadowSettings;
using gl::placeBlobShadow;
using gl::ShadowReceiver;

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
    std::vector<ShadowReceiver> receivers{ShadowReceiver::top(ballAt(c.ball)),
                                          ShadowReceiver::top({{-1, 0, 0}, {1, 1, 2}}),
                                          ShadowReceiver::top({{-1, 2.9f, 0}, {1, 3, 2}}),
                                          ShadowReceiver::top({{5, 0, -10}, {6, 4, 10}})};
    gl::BlobShadow out = placeBlobShadow(ballAt(c.ball), 0.3f, receivers, 0, s);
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
    std::vector<ShadowReceiver> none;
    gl::BlobShadow resting = placeBlobShadow(ballAt({0, 0.25f, 0}), 0.3f, none, 0, s);
    gl::BlobShadow flying = placeBlobShadow(ballAt({0, 2.25f, 0}), 0.3f, none, 0, s);
    gl::BlobShadow gone = placeBlobShadow(ballAt({0, s.fadeHeight + 1, 0}), 0.3f, none, 0, s);
    EXPECT_FLOAT_EQ(resting.alpha, s.alpha);
    EXPECT_FLOAT_EQ(resting.radius, 0.3f);
    EXPECT_LT(flying.alpha, resting.alpha);
    EXPECT_GT(flying.radius, resting.radius);
    EXPECT_EQ(gone.alpha, 0);
}

// A ramp (a slab turned 12 degrees about x, rising toward +z): the shadow of a ball
// resting on it lies on the slope, not on the top of the ramp's world bounds (which is
// above the ball at the low end) nor on the floor far below.
TEST(BlobShadow, LiesOnATiltedReceiversTopFace) {
    BlobShadowSettings s;
    s.floorHeight = -10;
    const float slope = 12;
    Bounds local{{-2, -0.25f, -3}, {2, 0.25f, 3}};
    Mat4 model = Mat4::trs({0, 1, 0}, Quat::euler(-slope, 0, 0), {1, 1, 1});
    Bounds world = gl::transformBounds(local, model);
    std::vector<ShadowReceiver> receivers{ShadowReceiver::tiltedTop(local, model, world)};
    ASSERT_GT(receivers[0].normal.y, 0.9f);

    const float rise = std::tan(slope * kDeg2Rad);
    for (float z : {-2.0f, 0.0f, 2.0f}) {
        // The top face's height at z, and a ball of radius 0.25 touching it.
        float surface = 1 + 0.25f / std::cos(slope * kDeg2Rad) + z * rise;
        Bounds ball = ballAt({0, surface + 0.25f / std::cos(slope * kDeg2Rad), z});
        gl::BlobShadow out = placeBlobShadow(ball, 0.3f, receivers, receivers.size(), s);
        ASSERT_GT(out.alpha, 0) << z;
        EXPECT_NEAR(out.centre.y, surface + s.lift, 1e-3f) << z;
        EXPECT_NEAR(out.alpha, s.alpha, 0.01f) << "resting: at full strength, z " << z;
        // The quad's far corner is higher than its near one, by the slope.
        EXPECT_NEAR(out.heightAt(0, z + 1) - out.heightAt(0, z), rise, 1e-3f);
    }
    // The same slab taken as flat: its top is above a ball at the low end, so that ball's
    // shadow falls through to the floor.
    std::vector<ShadowReceiver> flat{ShadowReceiver::top(world)};
    Bounds low = ballAt({0, 1 + 0.5f - 2 * rise, -2});
    EXPECT_NEAR(placeBlobShadow(low, 0.3f, flat, 1, s).centre.y, s.floorHeight + s.lift, 1e-4f);
}

TEST(BlobShadow, BadNumbersDrawNothing) {
    BlobShadowSettings s;
    std::vector<ShadowReceiver> none;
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
