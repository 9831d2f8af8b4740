// The first-throw hint in the real game scene, headless: a hand over the ball a thumb
// goes for, showing the flick until the first throw, then never again.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/config/controls.hpp"
#include "game/config/first_throw.hpp"
#include "game/layers/first_throw_hint.hpp"
#include "game/scenes/first_throw_hint_ui.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

class FirstThrowHintTest : public hr::test::GameSceneTest {
protected:
    // Loads the game scene and finds the hint while it is active (find() skips inactive
    // objects; the hint deactivates itself for good).
    void start() {
        startGame();
        eng::Object* o = engine.find(hoop::kFirstThrowHintName);
        hint_ = o ? o->getComponent<hoop::FirstThrowHint>() : nullptr;
    }
    hoop::FirstThrowHint* hint() { return hint_; }
    bool showing() {
        hoop::FirstThrowHint* h = hint();
        return h && h->showing();
    }
    hoop::FirstThrowHint* hint_ = nullptr;
    // The resting ball drawn nearest the bottom middle of the screen.
    eng::Object* frontBall() {
        const eng::Vec2 bottomMiddle{static_cast<float>(engine.screen().width) / 2, 0};
        eng::Object* best = nullptr;
        for (eng::Object* b : balls())
            if (resting(*b) &&
                (!best || (screenPoint(b->transform().position()) - bottomMiddle).length() <
                              (screenPoint(best->transform().position()) - bottomMiddle).length()))
                best = b;
        return best;
    }
    float drawnRadius(const eng::Object& ball) {
        const eng::Vec3 c = ball.transform().position();
        return (screenPoint(c + camera().transform().up() * hoop::court::kBallRadius) -
                screenPoint(c))
            .length();
    }
    // Plays `seconds` of real time; true when the hint showed in any frame of it.
    bool showsWithin(double seconds) {
        bool seen = false;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            step();
            seen = seen || showing();
        }
        return seen;
    }
};

TEST_F(FirstThrowHintTest, ShowsANewPlayerTheFlickOverTheFrontBallUntilTheFirstThrow) {
    ASSERT_FALSE(hoop::firstThrowMade(engine.prefs()));
    start();
    ASSERT_NE(hint(), nullptr);
    // Not during the countdown.
    ASSERT_TRUE(runUntil(
        [&] {
            EXPECT_FALSE(showing()) << "status " << static_cast<int>(game().gameStatus);
            return game().gameStatus == hoop::GameStatus::Status_Normal;
        },
        600));
    ASSERT_TRUE(runUntil([&] { return showing(); }, 120)) << "shows once play begins";

    // The fingertip starts on the front ball and moves straight up by a third of the
    // screen; the loop starts over on the ball.
    eng::Object* ball = frontBall();
    ASSERT_NE(ball, nullptr);
    const eng::Vec2 start = hint()->fingertip();
    const eng::Vec2 centre = screenPoint(ball->transform().position());
    EXPECT_LT((start - centre).length(), drawnRadius(*ball)) << "on the front ball";
    const float h = static_cast<float>(engine.screen().height);
    float highest = start.y;
    int showings = 0;
    bool was = true;
    for (int i = 0; i < 5 * 60; ++i) {
        step();
        const bool now = showing();
        if (now) {
            EXPECT_NEAR(hint()->fingertip().x, start.x, 1.0f);
            highest = std::max(highest, hint()->fingertip().y);
        }
        showings += now && !was;
        was = now;
    }
    EXPECT_NEAR((highest - start.y) / h, 1.0f / 3, 0.01f);
    EXPECT_GE(showings, 2) << "it loops";

    // Out of the way while a finger is on the screen, gone the frame after the throw.
    flick(*ball, 0.6f);
    int thrownAt = -1;
    for (int i = 0; i < 60 && thrownAt < 0; ++i) {
        step();
        if (engine.input().pointerHeld()) {
            EXPECT_FALSE(showing()) << "frame " << i;
        }
        if (game().shootCount > 0) thrownAt = i;
    }
    ASSERT_GE(thrownAt, 0) << "the flick threw";
    step();
    EXPECT_FALSE(showing());
    EXPECT_FALSE(hint()->object().activeInHierarchy());
    EXPECT_TRUE(hoop::firstThrowMade(engine.prefs()));
    EXPECT_FALSE(showsWithin(3));
}

TEST_F(FirstThrowHintTest, TheNextGameBuildsItButItNeverShows) {
    start();
    waitForPlay();
    ASSERT_TRUE(runUntil([&] { return showing(); }, 120));
    ASSERT_TRUE(runUntil([&] { return frontBall() != nullptr; }, 300));
    flick(*frontBall(), 0.6f);
    ASSERT_TRUE(runUntil([&] { return game().shootCount == 1; }, 60));
    start();  // replay: the scene is loaded again
    ASSERT_NE(hint(), nullptr);
    waitForPlay();
    EXPECT_FALSE(showsWithin(4));
}

struct Stored {
    const char* name;
    std::optional<int> value;  // none: the key is absent
    bool shows;
};

class FirstThrowHintStored : public FirstThrowHintTest,
                             public ::testing::WithParamInterface<Stored> {};

// 1 means the first throw was made; anything else, a value no version of the game
// writes included, reads as a new player's store.
TEST_P(FirstThrowHintStored, ShowsUnlessTheStoreSaysTheFirstThrowWasMade) {
    if (GetParam().value) engine.prefs().setInt(hoop::kFirstThrowHintKey, *GetParam().value);
    start();
    waitForPlay();
    EXPECT_EQ(showsWithin(3), GetParam().shows);
    EXPECT_EQ(engine.prefs().getInt(hoop::kFirstThrowHintKey, -99), GetParam().value.value_or(-99))
        << "showing it writes nothing";
}

const Stored kStored[] = {
    {"Absent", std::nullopt, true},
    {"Zero", 0, true},
    {"One", 1, false},
    {"Seven", 7, true},
    {"Negative", -1, true},
    {"Huge", 2147483647, true},
};
INSTANTIATE_TEST_SUITE_P(Values, FirstThrowHintStored, ::testing::ValuesIn(kStored),
                         hr::test::CaseName());

TEST_F(FirstThrowHintTest, AThrowOverABadValueStoresOne) {
    engine.prefs().setInt(hoop::kFirstThrowHintKey, 7);
    start();
    waitForPlay();
    ASSERT_TRUE(runUntil([&] { return showing(); }, 120));
    flick(*frontBall(), 0.6f);
    ASSERT_TRUE(runUntil([&] { return game().shootCount == 1; }, 60));
    step();
    EXPECT_FALSE(showing());
    EXPECT_EQ(engine.prefs().getInt(hoop::kFirstThrowHintKey), 1);
}

// The hold-to-charge button is chosen on purpose and shows its own charge: no hand.
TEST_F(FirstThrowHintTest, HoldToThrowGetsNoHint) {
    hoop::setControlsForRun(hoop::Controls::Hold);
    start();
    hoop::setControlsForRun(std::nullopt);
    waitForPlay();
    EXPECT_EQ(hint(), nullptr);
    EXPECT_FALSE(showsWithin(2));
    EXPECT_FALSE(engine.prefs().hasKey(hoop::kFirstThrowHintKey));
}

}  // namespace
