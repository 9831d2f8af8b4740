// Scripted input: the script's lines, and the script played through the engine's input
// on the real scenes, as `hooprush --input` plays it.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/autoplay/input_script.hpp"
#include "game/autoplay/script_player.hpp"
#include "game/ball/front_ball.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/scenes/start_scene.hpp"
#include "game/scenes/startup_scene.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::ScriptStep;
using Kind = hoop::ScriptStep::Kind;

// A refusal is recorded as a failure but does not stop the test, because gtest's ASSERT macros
// cannot be used in a function that returns a value. The caller then gets whatever the parser left
// in `steps`, so check the size before relying on an index.
std::vector<ScriptStep> parse(const std::string& text) {
    std::vector<ScriptStep> steps;
    hoop::ScriptError error;
    EXPECT_TRUE(hoop::parseInputScript(text, steps, error)) << error.message;
    return steps;
}

TEST(InputScript, ReadsEveryKindOfStepAndSkipsCommentsAndBlankLines) {
    // Besides one line of each kind, the text has padding around the tap, a carriage return after
    // the swipe and no newline after the last line; none of these may upset the reading.
    const auto steps = parse(
        "# a bug report\n"
        "\n"
        "wait 1.5\n"
        "  tap 0.25 0.75  \n"
        "swipe 0.5 0.9 0.4 0.1 0.2\r\n"
        "tap-object Main Camera\n"
        "swipe-ball 6 -0.1 -0.35 0.15\n"
        "key back\n"
        "wait 0");
    // Nine lines go in; the comment and the blank line give no step, which leaves seven.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(steps[0].seconds, 1.5f);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].kind, Kind::Tap);
    EXPECT_FLOAT_EQ(steps[1].x1, 0.25f);
    EXPECT_FLOAT_EQ(steps[1].y1, 0.75f);
    EXPECT_EQ(steps[2].kind, Kind::Swipe);
    EXPECT_FLOAT_EQ(steps[2].x2, 0.4f);
    EXPECT_FLOAT_EQ(steps[2].y2, 0.1f);
    EXPECT_FLOAT_EQ(steps[2].seconds, 0.2f);
    EXPECT_EQ(steps[3].kind, Kind::TapObject);
    EXPECT_EQ(steps[3].name, "Main Camera") << "a name is the rest of the line";
    EXPECT_EQ(steps[4].kind, Kind::SwipeBall);
    EXPECT_EQ(steps[4].ball, 6);
    // A swipe-ball keeps its offset from the ball in x1 and y1. It may be negative, unlike the
    // screen positions of tap and swipe, and since y runs down the screen, -0.35 is an upward
    // flick.
    EXPECT_FLOAT_EQ(steps[4].x1, -0.1f);
    EXPECT_FLOAT_EQ(steps[4].y1, -0.35f);
    EXPECT_EQ(steps[5].kind, Kind::Back);
    EXPECT_EQ(steps[6].line, 9);
}

TEST(InputScript, SwipeBallNamesTheFrontBallByMiddleOrFront) {
    // The second line also covers a doubled space before the word and a swipe lasting zero
    // seconds.
    const auto steps = parse("swipe-ball middle 0.05 -0.333 0.12\nswipe-ball  front 0 -0.2 0\n");
    ASSERT_EQ(steps.size(), 2u);
    for (const ScriptStep& s : steps) {
        EXPECT_EQ(s.kind, Kind::SwipeBall);
        EXPECT_EQ(s.ball, hoop::kFrontBall) << "line " << s.line;
    }
    EXPECT_FLOAT_EQ(steps[0].x1, 0.05f);
    EXPECT_FLOAT_EQ(steps[0].y1, -0.333f);
    EXPECT_FLOAT_EQ(steps[0].seconds, 0.12f);
    EXPECT_FLOAT_EQ(steps[1].y1, -0.2f);
    // A numbered ball must not be mistaken for the front-ball marker, or ball 1 would be chosen by
    // where it lies instead of by its place in the rack.
    EXPECT_NE(parse("swipe-ball 1 0 -0.2 0.1")[0].ball, hoop::kFrontBall);
}

// `line` is put into a script as its third line. `says` is only a piece of the expected message,
// so cases refused for the same reason can share it.
struct BadLine {
    const char* name;
    const char* line;
    const char* says;
};

class InputScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptBadLine, IsRefusedByItsLineNumber) {
    const BadLine& c = GetParam();
    // Two good lines first, so the number must be the bad line's own.
    std::vector<ScriptStep> steps;
    hoop::ScriptError error;
    // A good line follows as well, so one bad line is enough to refuse the whole script.
    EXPECT_FALSE(hoop::parseInputScript(std::string("# fine\nwait 1\n") + c.line + "\nwait 1\n",
                                        steps, error));
    EXPECT_EQ(error.line, 3);
    EXPECT_NE(error.message.find("line 3: "), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
}

// Several rows guard against a lenient number reader. NaN compares false with everything, so a
// check that only asks "below the minimum or above the maximum" would let it through, and "1s"
// would pass a reader that stops at the first character it cannot use. The ball rows sit just
// outside 1..6 at both ends, and the words for the front ball are case-sensitive.
const BadLine kBadLines[] = {
    {"UnknownStep", "jump 1", "unknown step \"jump\""},
    {"WaitWithoutSeconds", "wait", "wait needs SECONDS"},
    {"NegativeWait", "wait -1", "wait needs SECONDS"},
    {"WaitOverAnHour", "wait 3601", "wait needs SECONDS"},
    {"WaitNotANumber", "wait soon", "wait needs SECONDS"},
    {"WaitNaN", "wait nan", "wait needs SECONDS"},
    {"WaitTrailingJunk", "wait 1s", "wait needs SECONDS"},
    {"TapOffTheScreen", "tap 1.2 0.5", "tap needs X and Y"},
    {"TapOneCoordinate", "tap 0.5", "tap needs X and Y"},
    {"TapTooMany", "tap 0.5 0.5 0.5", "tap needs X and Y"},
    {"SwipeWithoutSeconds", "swipe 0.5 0.5 0.5 0.1", "swipe needs X1 Y1 X2 Y2"},
    {"SwipeOffTheScreen", "swipe 0.5 0.5 0.5 -0.1 0.2", "swipe needs X1 Y1 X2 Y2"},
    {"TapObjectWithoutName", "tap-object   ", "tap-object needs the NAME"},
    {"BallZero", "swipe-ball 0 0 -0.3 0.1", "swipe-ball needs N (1..6)"},
    {"BallSeven", "swipe-ball 7 0 -0.3 0.1", "swipe-ball needs N (1..6)"},
    {"BallFraction", "swipe-ball 2.5 0 -0.3 0.1", "swipe-ball needs N (1..6)"},
    {"BallOffsetTooBig", "swipe-ball 2 0 -1.5 0.1", "swipe-ball needs N (1..6)"},
    {"BallNamedOtherwise", "swipe-ball centre 0 -0.3 0.1", "swipe-ball needs N (1..6) or middle"},
    {"MiddleWithoutSeconds", "swipe-ball middle 0 -0.3", "swipe-ball needs N"},
    {"MiddleOffsetTooBig", "swipe-ball middle 0 -1.2 0.1", "swipe-ball needs N"},
    {"MiddleCapitalised", "swipe-ball Middle 0 -0.3 0.1", "swipe-ball needs N"},
    {"OtherKey", "key home", "key knows only: key back"},
};
INSTANTIATE_TEST_SUITE_P(Lines, InputScriptBadLine, ::testing::ValuesIn(kBadLines),
                         hr::test::CaseName());

TEST(InputScript, AStreamReadsLikeText) {
    std::istringstream in("wait 0.5\nkey back\n");
    std::vector<ScriptStep> steps;
    hoop::ScriptError error;
    ASSERT_TRUE(hoop::parseInputScript(in, steps, error));
    EXPECT_EQ(steps.size(), 2u);
}

// Script fractions run down from the top while the engine's y runs up from the bottom, so only y
// is flipped: 0.25 of 1000 is x 250, and (1 - 0.75) of 2000 is y 500.
TEST(InputScript, FractionsMapToTheScreenFromItsTopLeft) {
    const eng::ScreenSize s{1000, 2000};
    EXPECT_EQ(hoop::ScriptPlayer::toScreen(s, 0, 0), (eng::Vec2{0, 2000}));
    EXPECT_EQ(hoop::ScriptPlayer::toScreen(s, 1, 1), (eng::Vec2{1000, 0}));
    EXPECT_EQ(hoop::ScriptPlayer::toScreen(s, 0.25f, 0.75f), (eng::Vec2{250, 500}));
}

// ---------------------------------------------------------------- played

class ScriptPlay : public hr::test::GameSceneTest {
protected:
    // Makes the script the engine's source of input. The engine gets a bare pointer and the
    // fixture keeps ownership, so a second call destroys the old player while the engine still
    // points at it; setSource must follow before another frame runs.
    void play(const std::string& text) {
        player = std::make_unique<hoop::ScriptPlayer>(engine, parse(text));
        engine.input().setSource(player.get());
    }
    // Fractions of the screen (y down) at the centre of a named object's rectangle.
    std::string fractionsOf(const char* name) {
        // The inverse of ScriptPlayer::toScreen: on a 1000x2000 screen a centre at (250, 500)
        // gives "0.25 0.75". The six decimals of std::to_string are far finer than a pixel. For a
        // missing object the failure is already recorded, and "0 0" keeps the script readable.
        eng::Object* o = engine.find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return "0 0";
        eng::Vec2 c = o->getComponent<eng::RectTransform>()->worldRect().center();
        const eng::ScreenSize s = engine.screen();
        return std::to_string(c.x / static_cast<float>(s.width)) + " " +
               std::to_string(1 - c.y / static_cast<float>(s.height));
    }
    std::unique_ptr<hoop::ScriptPlayer> player;
};

TEST_F(ScriptPlay, ATapAtTheButtonsFractionsPressesIt) {
    ASSERT_TRUE(engine.loadSceneNow(hoop::kStartScene));
    step();
    play("tap " + fractionsOf(hoop::names::kPlayButton));
    step(3);
    EXPECT_EQ(engine.activeSceneName(), hoop::kGameScene);
    EXPECT_TRUE(player->finished());
}

TEST_F(ScriptPlay, WaitsCountTheGamesClockAlsoWhileTimeStandsStill) {
    ASSERT_TRUE(engine.loadSceneNow(hoop::kStartScene));
    step();
    // Scaled game time no longer advances, so a wait that counted it would never end.
    engine.time().setTimeScale(0);  // as under a pausing panel
    play("wait 0.5\ntap-object " + std::string(hoop::names::kPlayButton));
    // 29 frames are about 0.483 s, just short of the wait. The three frames after the check cover
    // the 30th and leave room for the tap and the change of scene.
    step(29);
    EXPECT_EQ(engine.activeSceneName(), hoop::kStartScene) << "half a second is 30 frames";
    step(3);
    EXPECT_EQ(engine.activeSceneName(), hoop::kGameScene);
}

TEST_F(ScriptPlay, SwipeBallThrowsTheNthBallFromTheLeft) {
    startGame();
    waitForPlay();
    // The rack's balls as drawn, from the left.
    std::vector<eng::Object*> rack = balls();
    // The script numbers balls by where they are drawn, not by the order balls() returns them, so
    // the expected order is worked out from screen x.
    std::sort(rack.begin(), rack.end(), [&](eng::Object* a, eng::Object* b) {
        return screenPoint(a->transform().position()).x < screenPoint(b->transform().position()).x;
    });
    // The candidates below index up to rack[5], so this has to stop the test if the count differs.
    ASSERT_EQ(rack.size(), 6u);
    // The fifth, unless the balls in front of it hide it (a thumb could not press it
    // either: how the rack settles decides that), then the nearest one to it that shows.
    size_t n = 0;
    // Ordered by distance from the fifth place, the left neighbour first on a tie: 4 and 6 are one
    // away, then 3, 2 and 1. n stays 0 if none can be pressed.
    for (size_t candidate : {5, 4, 6, 3, 2, 1}) {
        eng::Vec2 unused;
        if (hoop::pressPointOn(engine, *rack[candidate - 1], unused)) {
            n = candidate;
            break;
        }
    }
    ASSERT_NE(n, 0u) << "no ball of the rack shows";
    play("swipe-ball " + std::to_string(n) + " 0 -0.3 0.12");
    ASSERT_TRUE(runUntil([&] { return player->finished(); }, 120));
    step(2);
    // n counts from 1 and i from 0. Checking the whole rack shows that ball n flew and also that
    // no other ball did.
    for (size_t i = 0; i < rack.size(); ++i)
        EXPECT_EQ(rack[i]->getComponent<hoop::TalBall>()->IsShooting(), i + 1 == n)
            << "ball " << i + 1 << " (throwing ball " << n << ")";
    EXPECT_EQ(game().shootCount, 1);
}

// The ball a thumb goes for: at rest, drawn nearest the bottom middle of the screen, and
// pressed where it shows, so the swipe control really picks it up.
TEST_F(ScriptPlay, SwipeBallMiddleThrowsTheRestingBallNearestTheBottomMiddle) {
    struct Case {
        const char* name;
        eng::ScreenSize size;
    };
    // A 9:16 screen and a taller 9:19.5 one. The size is set before the scene is loaded, and each
    // round starts a new game.
    for (const Case& c : {Case{"540x960", {540, 960}}, Case{"1080x2340", {1080, 2340}}}) {
        SCOPED_TRACE(c.name);
        engine.setScreenSize(c.size);
        startGame();
        waitForPlay();
        // With every ball at rest, the search below can compare distances alone, and no ball that
        // settles late can change which one is nearest.
        ASSERT_TRUE(runUntil(
            [&] {
                for (eng::Object* b : balls())
                    if (!resting(*b)) return false;
                return true;
            },
            600));
        const eng::Vec2 bottomMiddle{static_cast<float>(c.size.width) / 2, 0};
        eng::Object* expected = nullptr;
        for (eng::Object* b : balls())
            if (!expected ||
                (screenPoint(b->transform().position()) - bottomMiddle).length() <
                    (screenPoint(expected->transform().position()) - bottomMiddle).length())
                expected = b;
        ASSERT_NE(expected, nullptr);
        // Comparing with the count before the swipe avoids assuming that loading the scene again
        // resets it.
        const int before = game().shootCount;
        play("swipe-ball middle 0 -0.3 0.12");
        ASSERT_TRUE(runUntil([&] { return player->finished(); }, 120));
        step(2);
        EXPECT_EQ(game().shootCount, before + 1);
        for (eng::Object* b : balls())
            EXPECT_EQ(b->getComponent<hoop::TalBall>()->IsShooting(), b == expected)
                << "ball drawn at x " << screenPoint(b->transform().position()).x;
    }
}

TEST_F(ScriptPlay, AStepWithNothingToPressIsSkippedWithAWarning) {
    ASSERT_TRUE(engine.loadSceneNow(hoop::kStartScene));
    step();
    // Capturing starts before the script does, so no warning can be missed.
    eng::LogCapture log;
    play("tap-object NoSuchThing\nswipe-ball 1 0 -0.3 0.1\nswipe-ball middle 0 -0.3 0.1\nkey back");
    // tap-object keeps looking for a while (its scene may be loading), then gives up.
    step(static_cast<int>(hoop::ScriptPlayer::kObjectPatience * 60) - 5);
    // Five frames before the patience runs out there must be no warning yet, and the later lines
    // must not have run ahead of the first.
    EXPECT_FALSE(log.contains("NoSuchThing", eng::LogLevel::Warning)) << "gave up early";
    EXPECT_EQ(engine.activeSceneName(), hoop::kStartScene);
    // These 20 frames hold the last five of the patience and the three remaining lines, so a
    // swipe-ball without a ball must give up quickly instead of waiting as tap-object does.
    ASSERT_TRUE(runUntil([&] { return player->finished(); }, 20));
    EXPECT_TRUE(log.contains("line 1: no object \"NoSuchThing\"", eng::LogLevel::Warning));
    EXPECT_TRUE(log.contains("line 2: no ball 1 in the rack", eng::LogLevel::Warning));
    EXPECT_TRUE(log.contains("line 3: no ball to pick up", eng::LogLevel::Warning));
}

TEST_F(ScriptPlay, TapObjectWaitsForTheSceneThatHoldsItsObject) {
    // From the very first frame of the app: the menu and its play button come only after
    // the start-up scene's wait, however long a slow machine's first frames take.
    ASSERT_TRUE(engine.loadSceneNow(hoop::kStartupScene));
    eng::LogCapture log;
    play("tap-object " + std::string(hoop::names::kPlayButton));
    // 240 frames are 4 s at 60 a second, which has to cover the start-up wait, the menu appearing
    // and the tap that opens the game.
    ASSERT_TRUE(runUntil([&] { return engine.activeSceneName() == hoop::kGameScene; }, 240));
    EXPECT_TRUE(player->finished());
    EXPECT_FALSE(log.contains("skipped", eng::LogLevel::Warning));
}

TEST_F(ScriptPlay, KeyBackIsThePhonesBackKey) {
    startGame();
    step();
    // The key comes one frame into the game, while the countdown is still running, so going back
    // does not depend on play having begun.
    play("key back");
    step(2);
    EXPECT_EQ(engine.activeSceneName(), hoop::kStartScene) << "the game's bridge took it";
}

}  // namespace
