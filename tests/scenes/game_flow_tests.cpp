// One game in the real game scene, driven frame by frame with scripted touches: the
// countdown, baskets and what they are worth, the clock, a cleared stage and the next
// one's sliding basket, and the end of a game.
#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/layers/tal_pass_layer.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::GameStatus;

// From the court's shot map: straight flicks from the middle of the front line.
constexpr float kCleanFlick = 0.475f;
constexpr float kRimFlick = 0.375f;

class GameFlow : public hr::test::GameSceneTest {
protected:
    void SetUp() override {
        log.install();
        startGame();
    }

    // A resting ball moved to the middle of the front line, the others cleared from it.
    eng::Object& centredBall() {
        EXPECT_TRUE(runUntil([&] { return restingBall() != nullptr; }, 600));
        eng::Object* ball = restingBall();
        float side = -1.3f;
        for (eng::Object* other : balls()) {
            eng::Vec3 p = other->transform().position();
            if (other == ball || std::fabs(p.x) > 0.6f) continue;
            other->transform().setPosition({side, p.y + 0.05f, p.z});
            side = -side;
        }
        eng::Vec3 p = ball->transform().position();
        ball->transform().setPosition({0, p.y, p.z});
        step(3);
        return *ball;
    }
    // Swipes and waits until the ball has come back to rest; returns the points it made.
    int throwAndWait(eng::Object& ball, float dy, float dx = 0) {
        int before = game().score;
        flick(ball, dy, dx);
        runUntil([&] { return input.idle(); }, 60);
        runRealSeconds(4);
        return game().score - before;
    }
    // A basket reported by a ball, as the ball reports one that went through the net.
    void reportBaskets(int count, int points) {
        auto* ball = balls().front()->getComponent<hoop::TalBall>();
        for (int i = 0; i < count; ++i)
            ball->SetBallIn(points);
    }
    void tapButton(const char* name) {
        auto* rect = engine.find(name)->getComponent<eng::RectTransform>();
        input.tap(rect->worldRect().center());
        step(3);
    }

    std::ostringstream events;
    hoop::GameEventLog log{events};
};

TEST_F(GameFlow, TheCountdownHandsOverToPlayAfterTwoPointThreeRealSeconds) {
    step();
    EXPECT_EQ(game().gameStatus, GameStatus::Status_CountDown);
    EXPECT_TRUE(game().countDownLayer->activeSelf());
    int frames = 1;
    while (game().gameStatus != GameStatus::Status_Normal && frames < 600) {
        step();
        ++frames;
    }
    // 2.3 s at 60 frames a second, whatever the game speed (1.4 here).
    EXPECT_NEAR(frames, 138, 1);
    EXPECT_FALSE(game().countDownLayer->activeSelf()) << "the panel closes itself";
    int start = game().timeLeft;
    runRealSeconds(1.0);
    EXPECT_EQ(game().timeLeft, start - 1) << "the clock ticks once a real second";
}

TEST_F(GameFlow, ACleanSwipeScoresThreeAndARimShotTwo) {
    waitForPlay();
    EXPECT_EQ(game().scoreText->text, "000");
    eng::Object& ball = centredBall();
    EXPECT_EQ(throwAndWait(ball, kCleanFlick), 3);
    EXPECT_EQ(game().scoreText->text, "003");
    eng::Object& again = centredBall();
    EXPECT_EQ(throwAndWait(again, kRimFlick), 2);
    EXPECT_EQ(game().scoreText->text, "005");
    EXPECT_EQ(game().GetShootTotal(), 2);
    EXPECT_EQ(game().GetFieldGoalCount(), 2);
    EXPECT_EQ(game().GetCleanShotsCount(), 1);
    EXPECT_EQ(game().GetGoalPercent(), 100);
    EXPECT_NE(events.str().find("\"event\":\"throw\""), std::string::npos);
}

// Mended: continue tapped during the slide-in left the background where the slide was.
TEST_F(GameFlow, ContinueDuringTheSlideInParksTheStageClearedBackground) {
    waitForPlay();
    auto* pass = game().passLayer->getComponent<hoop::TalPassLayer>();
    ASSERT_TRUE(pass && pass->bg);
    eng::Transform& bg = pass->bg->transform();
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        reportBaskets(game().targetScore / 3 + 1, 3);
        game().timeLeft = 1;
        ASSERT_TRUE(
            runUntil([&] { return game().gameStatus == GameStatus::Status_LevelUp; }, 60 * 3));
        EXPECT_EQ(bg.localPosition(), hoop::TalPassLayer::kParkedPosition)
            << "each opening slides in from the parked place";
        step(10);  // a sixth of the half-second slide
        ASSERT_NE(bg.localPosition(), hoop::TalPassLayer::kParkedPosition);
        tapButton("Continue");
        runRealSeconds(1);
        EXPECT_EQ(bg.localPosition(), hoop::TalPassLayer::kParkedPosition);
        waitForPlay();
    }
}

TEST_F(GameFlow, AClearedStagePaysAndTheNextStagesBasketSlides) {
    waitForPlay();
    auto& config = *hoop::TalGameConfig::s_Instance;
    const auto stage1 = *config.GetStageConfigById(1);
    reportBaskets(stage1.target / 3 + 1, 3);
    ASSERT_GE(game().score, game().targetScore);
    game().timeLeft = 7;  // the last seconds of the stage
    auto* sounds = hoop::TalSoundController::data;
    auto ticksBefore = sounds->thisAudio->startCount();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_LevelUp; }, 60 * 10));
    // The tick at 5, 4, 3, 2, 1 and 0 seconds left, and the goal sound with the panel.
    EXPECT_EQ(sounds->thisAudio->startCount() - ticksBefore, 6u + 1u);
    EXPECT_EQ(sounds->thisAudio->lastStart().clip, sounds->goal);

    int reward = stage1.passReward + game().levelBallCount;
    EXPECT_TRUE(game().passLayer->activeSelf());
    EXPECT_EQ(config.GetCoin(), reward);
    EXPECT_EQ(game().GetRewardData(), reward);
    EXPECT_EQ(engine.prefs().getInt("RewardData", -1), reward);

    tapButton("Continue");  // the panel's continue button, through the UI
    EXPECT_EQ(game().currentStage, 2);
    EXPECT_FALSE(game().passLayer->activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_CountDown);
    EXPECT_EQ(game().levelBallCount, 0);
    EXPECT_EQ(game().targetScore, config.GetStageConfigById(2)->target);

    // Stage 2: the basket stands for 10 real seconds from the level-up, countdown
    // included, then slides toward +x at 0.4 units a second and turns at +-0.8.
    eng::Transform& basket = game().basket->transform();
    runRealSeconds(9.8);
    EXPECT_FLOAT_EQ(basket.localPosition().x, 0);
    EXPECT_FALSE(game().basketMove);
    runRealSeconds(0.4);
    EXPECT_TRUE(game().basketMove);
    float x0 = basket.localPosition().x;
    runRealSeconds(1.0);
    // One real second at the game speed is 1.4 s of game time.
    EXPECT_NEAR(basket.localPosition().x - x0, 0.4f * 1.4f, 0.03f);
    float highest = 0, lowest = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        step();
        highest = std::max(highest, basket.localPosition().x);
        lowest = std::min(lowest, basket.localPosition().x);
    }
    EXPECT_NEAR(highest, 0.8f, 0.02f);
    EXPECT_NEAR(lowest, -0.8f, 0.02f);
}

TEST_F(GameFlow, ATimeOutShortOfTheTargetWithNoVideoEndsTheGame) {
    waitForPlay();
    game().timeLeft = 2;
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Over; }, 60 * 5));
    EXPECT_TRUE(game().overLayer->activeSelf());
    EXPECT_FALSE(game().reliveLayer->activeSelf()) << "no video is ready, so no offer";
    EXPECT_NE(events.str().find("\"event\":\"game_over\""), std::string::npos);
}

TEST_F(GameFlow, AStageWithoutTimeEndsAtOnceInsteadOfNever) {
    // A table row with no time would leave the clock with nothing to count down.
    hoop::TalGameConfig::s_Instance->stageConfigs[0].time = 0;
    startGame();
    // The countdown hands over and the clock times out in the same moment.
    ASSERT_TRUE(runUntil([&] { return game().gameStatus != GameStatus::Status_CountDown; }, 600));
    EXPECT_EQ(game().timeLeft, 0);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Over) << "timed out, short of the target";
}

TEST_F(GameFlow, ScoreAndCountersSaturateInsteadOfWrapping) {
    waitForPlay();
    game().score = INT_MAX - 1;
    game().fieldGoalCount = INT_MAX;
    game().shootCount = INT_MAX;
    reportBaskets(1, 3);
    EXPECT_EQ(game().score, INT_MAX);
    EXPECT_EQ(game().fieldGoalCount, INT_MAX);
    game().ShootOnce();
    EXPECT_EQ(game().shootCount, INT_MAX);
    EXPECT_EQ(game().GetGoalPercent(), 100);
}

// ---------------------------------------------------------------- the swipe control

class Swipe : public GameFlow {};

TEST_F(Swipe, ReleasePointsGiveTheirImpulse) {
    waitForPlay();
    struct Case {
        float dy, dx;
        eng::Vec3 impulse;  // z is the scene's speedZ
    };
    const float z = hoop::court::kSpeedZ;
    const Case cases[] = {
        {0.5f, 0.2f, {0.2f, 8.35f, z}},
        {1.0f, 0.0f, {0.0f, 9.2f, z}},
        {2.0f, 0.0f, {0.0f, 9.2f, z}},  // the flick counts up to one unit
        {0.4f, -0.3f, {-0.3f, 8.18f, z}},
    };
    for (const Case& c : cases) {
        eng::Object& ball = centredBall();
        flick(ball, c.dy, c.dx);
        ASSERT_TRUE(runUntil([&] { return input.idle(); }, 60));
        step();
        EXPECT_NEAR(swipe().force.x, c.impulse.x, 0.02f) << c.dy << " " << c.dx;
        EXPECT_NEAR(swipe().force.y, c.impulse.y, 0.02f);
        EXPECT_FLOAT_EQ(swipe().force.z, c.impulse.z);
        runRealSeconds(4);
    }
    // A release exactly where the ball is held throws straight up the court.
    eng::Object& ball = centredBall();
    hoop::SwipeGesture g(camera(), swipe());
    eng::Vec2 down = g.screenPoint(ball.transform().position());
    input.press(down).moveTo(g.screenForPlane(g.heldX(down), swipe().selectBallPosY), 4).release();
    ASSERT_TRUE(runUntil([&] { return input.idle(); }, 60));
    step();
    EXPECT_NEAR(swipe().force.x, 0, 0.01f);
    EXPECT_NEAR(swipe().force.y, 7.5f, 0.02f);
}

TEST_F(Swipe, AHeldBallStopsInsideTheSideWalls) {
    waitForPlay();
    EXPECT_TRUE(runUntil([&] { return restingBall() != nullptr; }, 600));
    eng::Object* ball = restingBall();
    // Alone on the court, so the touch finds no other ball in front of it.
    for (eng::Object* other : balls())
        if (other != ball) other->setActive(false);
    const float left = engine.find("wall_left")->transform().position().x;
    hoop::SwipeGesture g(camera(), swipe());
    // Against the left wall, touched on its far side, where the finger is nearer the
    // wall than the pick's margin.
    eng::Vec3 p = ball->transform().position();
    ball->transform().setPosition({left + hoop::court::kBallRadius, p.y, p.z});
    step(3);
    eng::Vec2 touch = g.screenPoint(ball->transform().position() - eng::Vec3{0.12f, 0, 0});
    ASSERT_LT(g.planePoint(touch).x, left + 0.29f);
    input.press(touch);
    step();
    ASSERT_EQ(swipe().currentBall.get(), ball);
    // Placed 0.29 inside the wall at the pick; the drag of the same frame's steps (the
    // finger is in the pick band) pulls it part of the way to the drag's 0.3.
    EXPECT_GE(ball->transform().position().x, left + 0.29f - 1e-5f);
    EXPECT_LT(ball->transform().position().x, left + 0.3f);
    // Drag far to the left along the pick height.
    input.moveTo(g.screenForPlane(left - 1, swipe().selectBallPosY), 10);
    step(40);
    EXPECT_NEAR(ball->transform().position().x, left + 0.3f, 2e-3) << "0.3 while dragging";
    input.release();
    step(2);
}

TEST_F(Swipe, ABallInFlightCannotBePickedAndEmptyCourtThrowsNothing) {
    waitForPlay();
    eng::Object& ball = centredBall();
    flick(ball, kCleanFlick);
    ASSERT_TRUE(runUntil([&] { return input.idle(); }, 60));
    runRealSeconds(0.3);
    ASSERT_TRUE(ball.getComponent<hoop::TalBall>()->IsShooting());
    hoop::SwipeGesture g(camera(), swipe());
    input.press(g.screenPoint(ball.transform().position()));
    step(2);
    EXPECT_TRUE(swipe().isPressed);
    EXPECT_FALSE(swipe().currentBall) << "a ball in flight is not picked";
    input.release();
    step(2);
    EXPECT_EQ(game().GetShootTotal(), 1) << "the release throws nothing";

    // A touch on the empty court above the balls.
    runRealSeconds(4);
    input.tap({540, 1500});
    step(4);
    EXPECT_FALSE(swipe().isPressed);
    EXPECT_EQ(game().GetShootTotal(), 1);
}

}  // namespace
