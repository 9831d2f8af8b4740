// The court is tuned by simulation: flicks of every strength and sideways error, swiped
// from the middle of the front line through the real swipe control, each in a fresh
// game. The map printed here is the one in the README.
//
//   3 clean basket   2 off the rim   . miss        (columns: flick strength dy)
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::court::kBallRadius;
using hoop::court::kFrontWallZ;

struct Shot {
    int points = 0;  // of the basket, 0 for a miss
    double restAt =
        -1;  // seconds after the release when the ball lay still at the front wall for good
    eng::Vec3 impulse;  // what the swipe control threw with
};

class ShotMap : public hr::test::GameSceneTest {
protected:
    Shot shoot(float dy, float dx) {
        Shot shot;
        startGame();
        waitForPlay();
        EXPECT_TRUE(runUntil([&] { return restingBall() != nullptr; }, 600));
        eng::Object* ball = restingBall();
        if (!ball) return shot;
        // Alone on the court, from the middle of the front line.
        for (eng::Object* other : balls())
            if (other != ball) other->setActive(false);
        eng::Vec3 p = ball->transform().position();
        ball->transform().setPosition({0, p.y, p.z});
        step(2);

        int before = game().score;
        flick(*ball, dy, dx);
        // The swipe lasts until the release; count from there.
        EXPECT_TRUE(runUntil(
            [&] { return input.idle() && ball->getComponent<hoop::TalBall>()->IsShooting(); }, 60));
        shot.impulse = swipe().force;
        auto* rb = ball->getComponent<eng::Rigidbody>();
        for (int f = 1; f <= 60 * 6; ++f) {
            step();
            eng::Vec3 q = ball->transform().position();
            bool still = q.z < kFrontWallZ + kBallRadius + 0.03f && rb->velocity().length() < 0.1f;
            if (still && shot.restAt < 0) shot.restAt = f / 60.0;
            if (!still) shot.restAt = -1;
        }
        shot.points = game().score - before;
        return shot;
    }
};

TEST_F(ShotMap, ABandOfFlicksScoresAndEveryBallComesBack) {
    const std::vector<float> sideways = {0.0f, 0.1f, 0.19f, 0.38f};  // 0.38: half the ring's width
    std::vector<float> strengths;
    for (int i = 0; i <= 20; ++i)
        strengths.push_back(i * 0.05f);

    std::string map = "flick dy    ";
    for (float dy : strengths)
        map += std::to_string(static_cast<int>(dy * 100 + 0.5f)) + (dy < 0.1f ? "  " : " ");
    map += "\n";
    std::vector<std::vector<Shot>> shots;
    double slowest = 0;
    for (float dx : sideways) {
        char label[32];
        std::snprintf(label, sizeof label, "sideways %.2f ", static_cast<double>(dx));
        map += label;
        shots.emplace_back();
        for (float dy : strengths) {
            Shot s = shoot(dy, dx);
            shots.back().push_back(s);
            map += s.points == 3 ? "3  " : s.points == 2 ? "2  " : ".  ";
            slowest = std::max(slowest, s.restAt < 0 ? 99.0 : s.restAt);
            // The gesture threw what the swipe control's formula says. (A release inside
            // the pick band drags the ball sideways first, which eats into the offset.)
            if (dy >= 0.35f) {
                EXPECT_NEAR(s.impulse.x, dx, 0.02f);
            }
            EXPECT_NEAR(s.impulse.y, 7.5f + 1.7f * std::min(dy, 1.0f), 0.05f);
        }
        map += "\n";
    }
    std::printf("%s(slowest return to the front wall: %.2f s)\n", map.c_str(), slowest);

    auto at = [&](size_t row, float dy) {
        return shots[row][static_cast<size_t>(dy / 0.05f + 0.5f)];
    };
    // (a) Straight flicks of a middle strength score clean.
    int clean = 0;
    for (float dy = 0.35f; dy <= 0.651f; dy += 0.05f)
        clean += at(0, dy).points == 3;
    EXPECT_GE(clean, 2) << map;
    // (b) Flicks well outside it miss: too weak to reach the ring, or over the board.
    for (float dy = 0; dy <= 0.251f; dy += 0.05f)
        EXPECT_EQ(at(0, dy).points, 0) << "weak flick " << dy << "\n" << map;
    EXPECT_EQ(at(0, 1.0f).points, 0) << "full strength\n" << map;
    // (c) A sideways error of half the ring's width never scores clean.
    for (const Shot& s : shots.back())
        EXPECT_NE(s.points, 3) << map;
    // (d) Every ball is back at rest against the front wall within 4 s.
    EXPECT_LE(slowest, 4.0) << map;
}

}  // namespace
