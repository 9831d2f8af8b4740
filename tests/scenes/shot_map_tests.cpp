// The court is tuned by simulation: a ball picked from the rack where it is drawn and
// flicked up by a share of the screen's height (and off to the side by another), through
// the real pointer path at two window sizes. The map printed here is the one in
// docs/feel.md.
//
//   3 clean   B off the board   2 off the rim   . short   x over or out
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/shot_rig.hpp"

namespace {

using hr::test::Flick;
using hr::test::Outcome;
using hr::test::ShotResult;
using hr::test::ShotRig;

struct Size {
    const char* name;
    eng::ScreenSize size;
};

class ShotMap : public ::testing::TestWithParam<Size> {};

constexpr float kStep = 0.025f;  // of the screen's height
constexpr int kColumns = 29;     // 0 .. 70 %

float upAt(int column) {
    return static_cast<float>(column) * kStep;
}

TEST_P(ShotMap, FlicksOfAFifthToNearlyHalfTheScreenScore) {
    ShotRig rig(GetParam().size);
    ASSERT_TRUE(rig.setUp());
    const float hud = rig.hudBottom();
    std::vector<ShotResult> row;
    std::string map;
    double slowest = 0;
    for (int c = 0; c < kColumns; ++c) {
        ShotResult r = rig.shoot({.up = upAt(c)});
        row.push_back(r);
        map += hr::test::outcomeMark(r.outcome);
        slowest = std::max(slowest, r.restAt < 0 ? 99.0 : r.restAt);
    }
    std::printf(
        "%s, straight up by 0 .. 70 %% of the screen in steps of 2.5 %%:\n  %s\n"
        "  (slowest back at rest: %.2f s)\n",
        GetParam().name, map.c_str(), slowest);

    int scoring = 0, inBand = 0, clean = 0, firstClean = -1, lastClean = -1;
    for (int c = 0; c < kColumns; ++c) {
        const ShotResult& r = row[static_cast<size_t>(c)];
        const float up = upAt(c);
        // Below a fifth of the screen the ball falls short (or off the front of the rim).
        if (up < 0.199f) {
            EXPECT_EQ(r.points, 0) << "up " << up << "\n" << map;
        }
        if (up > 0.199f && up < 0.451f) {
            ++inBand;
            scoring += r.points > 0;
            if (r.outcome == Outcome::Clean) {
                ++clean;
                if (firstClean < 0) firstClean = c;
                lastClean = c;
            }
        }
        // Past the band the ball meets the board or the ring: never sails over them.
        if (up > 0.451f) {
            EXPECT_NE(r.outcome, Outcome::Short) << "up " << up << "\n" << map;
            EXPECT_TRUE(r.points > 0 || r.outcome == Outcome::Over) << map;
        }
        if (r.points > 0) {
            // The whole arc of a basket under the HUD and inside the picture.
            EXPECT_LT(r.topScreen, hud) << "up " << up << "\n" << map;
            EXPECT_GT(r.leftScreen, 0.0f) << "up " << up;
            EXPECT_LT(r.rightScreen, 1.0f) << "up " << up;
        }
    }
    // Most of the band scores; its clean middle is at least a tenth of the screen wide,
    // without gaps.
    EXPECT_GE(scoring * 10, inBand * 8) << map;
    ASSERT_GE(firstClean, 0) << map;
    EXPECT_GE(static_cast<float>(lastClean - firstClean + 1) * kStep, 0.099f) << map;
    EXPECT_EQ(clean, lastClean - firstClean + 1) << map;
    // The release measures the flick on the finger's plane: the strongest throw is
    // reached inside the screen, so every throw the formula allows is on the map.
    EXPECT_NEAR(row.back().impulse.y, 9.2f, 0.01f);
    // Every throw comes back to rest in reach.
    EXPECT_LE(slowest, 4.0) << map;
}

// Every ball left alone comes to rest wholly inside the picture, near enough to the
// middle that the swipe control can pick it, at both window sizes.
TEST_P(ShotMap, TheRackComesToRestInsideThePicture) {
    ShotRig rig(GetParam().size);
    rig.startGame();
    rig.runRealSeconds(2);  // out of the rack and onto the floor
    ASSERT_TRUE(rig.runUntil(
        [&] {
            for (eng::Object* b : rig.balls())
                if (!rig.resting(*b)) return false;
            return true;
        },
        60 * 8));
    const float w = static_cast<float>(GetParam().size.width);
    const float h = static_cast<float>(GetParam().size.height);
    for (eng::Object* b : rig.balls()) {
        eng::Vec3 p = b->transform().position();
        eng::Vec3 right = rig.camera().transform().right(), up = rig.camera().transform().up();
        const float r = hoop::court::kBallRadius;
        eng::Vec2 lo = rig.screenPoint(p - right * r - up * r);
        eng::Vec2 hi = rig.screenPoint(p + right * r + up * r);
        EXPECT_GT(lo.x, 0.0f) << p.x << " " << p.z;
        EXPECT_LT(hi.x, w) << p.x << " " << p.z;
        EXPECT_GT(lo.y, 0.0f) << p.x << " " << p.z;
        EXPECT_LT(hi.y, h * rig.hudBottom());
    }
}

// The hoop is never under the HUD or the banner, nor off the picture, wherever the
// basket slides (it turns at +-0.8).
TEST_P(ShotMap, TheHoopStaysInViewUnderTheHud) {
    using namespace hoop::court;
    ShotRig rig(GetParam().size);
    rig.startGame();
    rig.step(2);
    const float w = static_cast<float>(GetParam().size.width);
    const float h = static_cast<float>(GetParam().size.height);
    const float hud = rig.hudBottom() * h;
    const float boardTop = kRingY - kBoardBelowRing + kBoardHeight;
    const float boardZ = kRingZ + kRingRadius + kRingTube + kBoardGap;
    for (float x : {-0.85f, 0.0f, 0.85f}) {
        for (eng::Vec3 p : {eng::Vec3{x - kRingRadius, kRingY, kRingZ},
                            eng::Vec3{x + kRingRadius, kRingY, kRingZ},
                            eng::Vec3{x, kRingY, kRingZ - kRingRadius},
                            eng::Vec3{x - kBoardWidth / 2, boardTop, boardZ},
                            eng::Vec3{x + kBoardWidth / 2, boardTop, boardZ}}) {
            eng::Vec2 s = rig.screenPoint(p);
            EXPECT_LT(s.y, hud) << "basket at " << x << ": " << p.x << " " << p.y;
            EXPECT_GT(s.y, 0.0f);
            // The ring wholly in the picture; the board may reach past its sides.
            if (p.y == kRingY) {
                EXPECT_GT(s.x, 0.0f) << "basket at " << x;
                EXPECT_LT(s.x, w) << "basket at " << x;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShotMap,
                         ::testing::Values(Size{"Phone540x960", {540, 960}},
                                           Size{"TallPhone1080x2340", {1080, 2340}}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
