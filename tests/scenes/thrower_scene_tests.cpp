// The hold-to-charge variant of the real game scene, headless at the play speed: the
// shoot button pressed and lifted through the pointer as a finger does it, the thrower's
// clips and the physics deciding the rest. The sweep over hold lengths prints its map.
//
//   3 clean basket   2 off the rim   . miss        (columns: frames the button was held)
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.hpp"
#include "game/ball/player.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/config/controls.hpp"
#include "game/layers/controls_switch.hpp"
#include "game/scenes/thrower_controls.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::TalShooter;

struct HoldShot {
    int points = 0;   // of the basket, 0 for a miss
    float power = 0;  // the charge the throw went with
    int throws = -1;  // the game controller's throw count after it
    // The ball came back down the ramp and lies still at the front: against the wall
    // (ready again) or against the balls that are.
    bool back = false;
};

class ThrowerScene : public hr::test::GameSceneTest {
protected:
    ThrowerScene() { hoop::setControlsForRun(hoop::Controls::Hold); }
    ~ThrowerScene() override { hoop::setControlsForRun(std::nullopt); }

    TalShooter& shooter() { return *TalShooter::shooter; }
    eng::Vec2 buttonCentre() {
        auto* rect = engine.find(hoop::names::kShootButton)->getComponent<eng::RectTransform>();
        eng::Rect r = rect->worldRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    bool atRestInFront(const eng::Object& ball) {
        using namespace hoop::court;
        return ball.transform().position().z < kFrontWallZ + 8 * kBallRadius &&
               ball.getComponent<eng::Rigidbody>()->velocity().length() < 0.05f;
    }
    void startWithABallReady() {
        startGame();
        waitForPlay();
        ASSERT_NE(TalShooter::shooter, nullptr);
        ASSERT_TRUE(runUntil([&] { return static_cast<bool>(shooter().currentBall); }, 900));
    }
    // Presses the shoot button, lifts the finger over it `frames` frames later, and
    // follows the ball until it is back at the front of the court (or 8 s have passed).
    HoldShot shoot(int frames) {
        HoldShot shot;
        eng::Object* ball = shooter().currentBall.get();
        auto* tal = ball->getComponent<hoop::TalBall>();
        hoop::Player* thrower = shooter().player->getComponent<hoop::Player>();
        const int before = game().score;
        input.press(buttonCentre()).wait(frames).release();
        EXPECT_TRUE(runUntil([&] { return thrower->isShoot(); }, 10));
        EXPECT_TRUE(runUntil([&] { return !thrower->currentBall; }, 120));  // released
        shot.power = shooter().power;
        for (int f = 0; f < 60 * 8 && !shot.back; ++f) {
            step();
            shot.back = !thrower->isShoot() && (tal->isReady || atRestInFront(*ball));
        }
        shot.points = game().score - before;
        shot.throws = game().shootCount;
        return shot;
    }
};

TEST_F(ThrowerScene, IsBuiltWithTheThrowerInsteadOfTheSwipeControl) {
    startGame();
    step(1);  // the components start
    EXPECT_EQ(engine.find(hoop::names::kController)->getComponent<hoop::TalPlayerController>(),
              nullptr);
    ASSERT_NE(TalShooter::shooter, nullptr);
    EXPECT_EQ(shooter().balls.size(), 4u);
    EXPECT_EQ(balls().size(), 4u);  // the shooter's rack is the only one
    hoop::Player* thrower = shooter().player->getComponent<hoop::Player>();
    ASSERT_NE(thrower, nullptr);
    ASSERT_TRUE(thrower->anim);
    EXPECT_NE(thrower->anim->state("aim"), nullptr);
    EXPECT_NE(thrower->anim->state("fire"), nullptr);
    EXPECT_NE(engine.find(hoop::names::kShootButton), nullptr);
}

TEST_F(ThrowerScene, AHoldOfSweptLengthScoresAndNoThrowIsCounted) {
    // Each hold length in a fresh game, from the first ball the shooter picks.
    std::string map;
    int scoringFrames = -1;
    for (int frames = 1; frames <= 26; ++frames) {
        startWithABallReady();
        HoldShot shot = shoot(frames);
        map += shot.points == 3 ? '3' : shot.points == 2 ? '2' : '.';
        std::printf("hold %2d frames: power %.3f, %d points%s\n", frames, shot.power, shot.points,
                    shot.back ? "" : ", not back at the front");
        EXPECT_TRUE(shot.back) << "hold " << frames;
        // The thrower's throw does not count as a throw of the game.
        EXPECT_EQ(shot.throws, 0) << "hold " << frames;
        if (shot.points > 0 && scoringFrames < 0) scoringFrames = frames;
    }
    std::printf("hold map (1..26 frames): %s\n", map.c_str());
    ASSERT_GT(scoringFrames, 0) << "no hold length scored: " << map;

    // The same hold again scores the same, and the basket counts in the game's figures.
    startWithABallReady();
    HoldShot again = shoot(scoringFrames);
    EXPECT_GT(again.points, 0);
    EXPECT_EQ(game().fieldGoalCount, 1);
    EXPECT_EQ(game().score, again.points);
    EXPECT_EQ(game().shootCount, 0);
}

// The settings switch and the stored choice, starting from the swipe default.
class ControlsChoice : public hr::test::GameSceneTest {
protected:
    ~ControlsChoice() override { hoop::setControlsForRun(std::nullopt); }
    bool builtWithThrower() { return TalShooter::shooter != nullptr; }
    bool builtWithSwipe() {
        return engine.find(hoop::names::kController)->getComponent<hoop::TalPlayerController>();
    }
    void tapAt(eng::Vec2 p) {
        input.tap(p);
        step(3);
    }
    eng::Rect rectOf(const char* name) {
        return engine.find(name)->getComponent<eng::RectTransform>()->worldRect();
    }
    eng::Slider& openSettingsSwitch() {
        tapAt(rectOf(hoop::names::kPauseButton).center());
        eng::Object* o = engine.find(hoop::names::kControlsSwitch);
        EXPECT_NE(o, nullptr);
        return *o->getComponent<eng::Slider>();
    }
};

TEST_F(ControlsChoice, StoredValuesOtherThanHoldReadAsSwipe) {
    struct Case {
        int stored;
        hoop::Controls reads;
    };
    for (Case c : {Case{1, hoop::Controls::Hold}, Case{0, hoop::Controls::Swipe},
                   Case{2, hoop::Controls::Swipe}, Case{-1, hoop::Controls::Swipe}}) {
        engine.prefs().setInt(hoop::kControlsKey, c.stored);
        EXPECT_EQ(hoop::chosenControls(engine), c.reads) << c.stored;
    }
    hoop::setControlsForRun(hoop::Controls::Hold);  // the run's choice outranks the store
    engine.prefs().setInt(hoop::kControlsKey, 0);
    EXPECT_EQ(hoop::chosenControls(engine), hoop::Controls::Hold);
}

TEST_F(ControlsChoice, TheSettingsSwitchStoresTheChoiceForTheNextGame) {
    EXPECT_FALSE(engine.prefs().hasKey(hoop::kControlsKey));
    startGame();
    waitForPlay();
    EXPECT_TRUE(builtWithSwipe());
    EXPECT_FALSE(builtWithThrower());
    eng::Slider& sw = openSettingsSwitch();
    EXPECT_EQ(sw.value(), 0.0f);
    const eng::Rect track = sw.object().getComponent<eng::RectTransform>()->worldRect();
    tapAt({track.x + track.width - 4, track.y + track.height / 2});
    EXPECT_EQ(sw.value(), 1.0f);
    EXPECT_EQ(engine.prefs().getInt(hoop::kControlsKey, -1), 1);
    EXPECT_TRUE(builtWithSwipe());  // this game goes on as it was built

    tapAt(rectOf(hoop::names::kPauseReplay).center());  // the next game
    ASSERT_TRUE(runUntil([&] { return builtWithThrower(); }, 120));
    EXPECT_FALSE(builtWithSwipe());
}

TEST_F(ControlsChoice, TheCommandLineChoiceShowsOnTheSwitchAndTurningItWins) {
    hoop::setControlsForRun(hoop::Controls::Hold);
    startGame();
    waitForPlay();
    EXPECT_TRUE(builtWithThrower());
    eng::Slider& sw = openSettingsSwitch();
    EXPECT_EQ(sw.value(), 1.0f);
    EXPECT_FALSE(engine.prefs().hasKey(hoop::kControlsKey));  // shown, not stored
    const eng::Rect track = sw.object().getComponent<eng::RectTransform>()->worldRect();
    tapAt({track.x + 4, track.y + track.height / 2});
    EXPECT_EQ(engine.prefs().getInt(hoop::kControlsKey, -1), 0);
    EXPECT_EQ(hoop::controlsForRun(), std::nullopt);
    tapAt(rectOf(hoop::names::kPauseReplay).center());
    ASSERT_TRUE(runUntil([&] { return builtWithSwipe() && !builtWithThrower(); }, 120));
}

}  // namespace
