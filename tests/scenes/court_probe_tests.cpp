/*
 * Throws one ball with chosen impulses and prints what becomes of it, as tables for tuning the
 * court by eye: the one thing asserted is that a ball comes to rest to be thrown. Both tests wait
 * for play, switch off the other balls, hold the chosen one kinematic at the pick point, then free
 * it and push it. The first maps points and settling time over a grid of throws, the second
 * follows a single flight.
 */
#include "tests/support/game_scene_test.hpp"

#include <cstdio>

namespace {

class Probe : public hr::test::GameSceneTest {};

TEST_F(Probe, ShotMap) {
    const float zPick = hoop::court::kFrontWallZ + hoop::court::kBallRadius + 0.05f;
    std::printf("dy:     ");
    for (int i = 0; i <= 20; ++i) std::printf("%-3d", i * 5);
    std::printf("\n");
    for (float dx : {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.27f, 0.38f}) {
        std::printf("dx %.2f: ", dx);
        double worstRest = 0;
        for (int i = 0; i <= 20; ++i) {
            // Column i is headed i * 5, so dy 0.50 stands under 50; each cell starts a new game.
            float dy = i * 0.05f;
            startGame();
            waitForPlay();
            ASSERT_TRUE(runUntil([&] { return restingBall() != nullptr; }, 600));
            eng::Object* ball = restingBall();
            for (eng::Object* other : balls())
                if (other != ball) other->setActive(false);
            auto* rb = ball->getComponent<eng::Rigidbody>();
            // Kinematic, the ball stays where it is put instead of falling during the two steps
            // before the throw.
            rb->setKinematic(true);
            ball->transform().setPosition({0, hoop::court::kPickHeight, zPick});
            step(2);
            rb->setKinematic(false);
            rb->addTorque({-60, 0, 0}, eng::ForceMode::Force);
            float power = 7.5f + 1.7f * std::min(dy, 1.0f);
            rb->addForce({dx, power, hoop::court::kSpeedZ}, eng::ForceMode::Impulse);
            ball->getComponent<hoop::TalBall>()->shoot();
            int before = game().score;
            double restAt = -1;
            for (int f = 0; f < 600; ++f) {
                step();
                auto p = ball->transform().position();
                bool atWall = p.z < hoop::court::kFrontWallZ + hoop::court::kBallRadius + 0.03f;
                if (restAt < 0 && atWall && rb->velocity().length() < 0.05f) restAt = f / 60.0;
                // Moving again cancels the rest, so restAt ends as the start of the last still
                // spell: still from frame 120 to the end gives 2.0 s.
                if (restAt >= 0 && !(atWall && rb->velocity().length() < 0.05f)) restAt = -1;
            }
            int got = game().score - before;
            // Points, then rest: '!' not lying still when the 600 frames end, '+' settled after
            // more than 4 s.
            std::printf("%c%c ", got == 3 ? '3' : got == 2 ? '2' : '.', restAt < 0 ? '!' : (restAt > 4 ? '+' : ' '));
            worstRest = std::max(worstRest, restAt < 0 ? 99.0 : restAt);
        }
        std::printf(" worst rest %.1f s\n", worstRest);
    }
}

}  // namespace

namespace {
class Probe2 : public hr::test::GameSceneTest {};
TEST_F(Probe2, Trace) {
    const float zPick = hoop::court::kFrontWallZ + hoop::court::kBallRadius + 0.05f;
    startGame();
    waitForPlay();
    ASSERT_TRUE(runUntil([&] { return restingBall() != nullptr; }, 600));
    eng::Object* ball = restingBall();
    for (eng::Object* other : balls())
        if (other != ball) other->setActive(false);
    auto* rb = ball->getComponent<eng::Rigidbody>();
    rb->setKinematic(true);
    ball->transform().setPosition({0, hoop::court::kPickHeight, zPick});
    step(2);
    rb->setKinematic(false);
    rb->addTorque({-60, 0, 0}, eng::ForceMode::Force);
    // DY and DX in the environment pick the throw; unlike in the map, dy is not capped at 1.
    float dy = std::getenv("DY") ? std::atof(std::getenv("DY")) : 0.5f;
    float dx = std::getenv("DX") ? std::atof(std::getenv("DX")) : 0.1f;
    rb->addForce({dx, 7.5f + 1.7f * dy, hoop::court::kSpeedZ}, eng::ForceMode::Impulse);
    for (int f = 0; f < 480; ++f) {
        step();
        if (f % 10 == 0) {
            auto p = ball->transform().position();
            auto v = rb->velocity();
            auto w = rb->angularVelocity();
            std::printf("t %.2f p %.2f %.2f %.2f v %.2f %.2f %.2f w %.1f floored %d\n", f / 60.0, p.x, p.y, p.z, v.x, v.y, v.z, w.length(), ball->getComponent<hoop::TalBall>()->floored);
        }
    }
}
}  // namespace
