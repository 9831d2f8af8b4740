// Pause, the settings' two switches and the interface manager's buttons on the real game
// scene: the pause button and panel, continue versus the plain resume, the time scale
// after each panel and control, replay and menu, and the slider-to-switch rule.
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/ui/slider.hpp"
#include "game/config/pref_keys.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/game_ui_controller.hpp"
#include "game/layers/tal_pause_layer.hpp"
#include "game/layers/tal_ui_manager.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/panels/panel_scene.hpp"

namespace {

using hoop::GameStatus;
namespace names = hoop::names;
namespace prefkeys = hoop::prefkeys;

// Runs on the real game scene, loaded but not yet stepped. Tests that need adverts therefore call
// step() first, because the controller asks for them in its first frame.
class PauseAndSettings : public hr::panels::PanelScene {
protected:
    // The menu scene is registered before the game starts, so the name is known by the time a
    // button or the back key asks for it.
    void SetUp() override {
        // The menu the menu button leads to (not built yet; any scene of that name).
        engine.registerScene("StartScene", [](eng::Engine& e) { e.createObject("Menu"); });
        startGame();
    }
    // Waits for the countdown to give way to Status_Normal, for at most 600 frames.
    void play() {
        ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    }
    // Takes the panel from the controller's field and not by name: find() is also what active()
    // goes by, so it gives nothing for a panel that is closed.
    eng::Object& pausePanel() {
        return *find(names::kInterface)->getComponent<hoop::GameUIController>()->pauseLayer;
    }
    hoop::GameUIController& gameUi() {
        return *find(names::kInterface)->getComponent<hoop::GameUIController>();
    }
    hoop::TalUIManager& manager() {
        return *find(names::kInterface)->getComponent<hoop::TalUIManager>();
    }
    // The number of sounds started so far on the effects source. Tests compare it before and after
    // a call, as the total includes earlier sounds.
    std::uint64_t clicks() { return hoop::TalSoundController::data->thisAudio->startCount(); }
};

TEST_F(PauseAndSettings, ThePauseButtonPausesAndContinueGoesBackIntoPlay) {
    play();
    tap(names::kPauseButton);
    ASSERT_TRUE(pausePanel().activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Pause);
    EXPECT_EQ(timeScale(), 0.0f);
    // The remaining time is noted while paused and compared twice: it must be unchanged after 1.5
    // real seconds of pause, and one lower about a second after play goes on.
    const int left = game().timeLeft;
    runRealSeconds(1.5);
    EXPECT_EQ(game().timeLeft, left) << "the clock stands";

    tap(names::kPauseContinue);
    EXPECT_FALSE(pausePanel().activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Normal);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
    // Slightly over a second, enough for one tick of the clock and too short for a second one.
    runRealSeconds(1.05);
    EXPECT_EQ(game().timeLeft, left - 1);
}

// Unlike the continue button, resume() closes the panel and restores the time scale but does not
// touch the game status. The clock goes by the time scale and runs again; the swipe goes by the
// status and stays off.
TEST_F(PauseAndSettings, ThePlainResumeRunsTheGameButLeavesTheSwipeIdle) {
    play();
    tap(names::kPauseButton);
    gameUi().resume();
    EXPECT_FALSE(pausePanel().activeSelf());
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Pause) << "the state is left alone";

    const int left = game().timeLeft;
    eng::Object* ball = restingBall();
    ASSERT_NE(ball, nullptr);
    // A flick at a resting ball that would count as a shot in play. The clock check after it shows
    // that time was running, so the zero shoot count comes from the status and not from frozen
    // time.
    flick(*ball, 0.55f);
    runRealSeconds(1.05);
    EXPECT_EQ(game().timeLeft, left - 1) << "the clock runs again";
    EXPECT_EQ(game().shootCount, 0) << "but the swipe control only works in Status_Normal";
}

// Continue puts the status at Status_Normal whatever it was before the pause, here
// Status_CountDown. The countdown layer is still up at that point and has to run to its end.
TEST_F(PauseAndSettings, PausingDuringTheCountdownAndContinuingLetsTheCountdownFinish) {
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_CountDown; }, 10));
    tap(names::kPauseButton);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Pause);
    tap(names::kPauseContinue);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Normal) << "before the countdown has ended";
    EXPECT_TRUE(game().countDownLayer->activeSelf());
    // Noted while the countdown is still showing. Only one second may be gone at the end, so this
    // also checks that the clock did not move during the rest of the countdown.
    const int left = game().timeLeft;
    ASSERT_TRUE(runUntil([&] { return !game().countDownLayer->activeSelf(); }, 200));
    runRealSeconds(1.05);
    EXPECT_EQ(game().timeLeft, left - 1) << "and the clock starts at its end";
}

// The time scale after each panel and control.
class TimeScaleTable;
// A row holds an action to run on the fixture and the time scale expected after it. The forward
// declaration is enough for the function type, as it only takes a reference.
struct ScaleCase {
    const char* name;
    std::function<void(TimeScaleTable&)> act;
    bool paused;  // 0 afterwards; otherwise the game speed
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages; without it
// a struct like this is shown as raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

// The actions are public because the table's lambdas call them from outside the class, where the
// protected helpers of the base cannot be reached.
class TimeScaleTable : public PauseAndSettings, public ::testing::WithParamInterface<ScaleCase> {
public:
    void openPause() { pausePanel().setActive(true); }
    void closePause() { pausePanel().setActive(false); }
    void openRelive() { game().reliveLayer->setActive(true); }
    void closeRelive() { game().reliveLayer->setActive(false); }
    void gameOver() { game().GameOver(); }
    void resumeFromZero() {
        // Stops time first. Otherwise the scale would already be the game speed and the case would
        // pass even if resume() did nothing.
        engine.time().setTimeScale(0);
        gameUi().resume();
    }
    void replay() { manager().ReplayBtnCallfun(); }
};

// The first step() lets the scene run its opening frame before the action; the second one lets the
// action take effect, including a scene load such as the replay's.
TEST_P(TimeScaleTable, IsZeroOrTheGameSpeed) {
    step();
    GetParam().act(*this);
    step();
    if (GetParam().paused)
        EXPECT_EQ(timeScale(), 0.0f);
    else
        EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
}

// The closing rows open their panel first, so the scale has gone to 0 and must come back. The
// replay row does the same through the game over panel. The opening rows expect 0 and the rest the
// configured game speed.
const ScaleCase kScaleCases[] = {
    {"PausePanelOpened", [](TimeScaleTable& t) { t.openPause(); }, true},
    {"PausePanelClosed",
     [](TimeScaleTable& t) {
         t.openPause();
         t.closePause();
     },
     false},
    {"ReliveOfferOpened", [](TimeScaleTable& t) { t.openRelive(); }, true},
    {"ReliveOfferClosed",
     [](TimeScaleTable& t) {
         t.openRelive();
         t.closeRelive();
     },
     false},
    {"GameOverOpened", [](TimeScaleTable& t) { t.gameOver(); }, true},
    {"Resume", [](TimeScaleTable& t) { t.resumeFromZero(); }, false},
    {"ReplayFromGameOver",
     [](TimeScaleTable& t) {
         t.gameOver();
         t.replay();
     },
     false},
};
INSTANTIATE_TEST_SUITE_P(Panels, TimeScaleTable, ::testing::ValuesIn(kScaleCases),
                         hr::panels::CaseName());

// MenuBtnCallfun asks for the menu scene but does not restart time, so the scale is still the 0
// set by opening the pause panel. The scene name is checked on both sides of the step because the
// load is deferred.
TEST_F(PauseAndSettings, TheMenuButtonLeavesTheTimeScaleToTheMenu) {
    play();
    pausePanel().setActive(true);
    manager().MenuBtnCallfun();
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(engine.activeSceneName(), hoop::kGameScene)
        << "the menu loads at the end of the frame";
    step();
    EXPECT_EQ(engine.activeSceneName(), "StartScene");
}

TEST_F(PauseAndSettings, ReplayFromTheGameOverPanelStartsANewGameAtTheGameSpeed) {
    play();
    game().GameOver();
    // A weak reference: the new scene's controller may well reuse the old one's memory.
    eng::Ref<hoop::TalGameController> old = &game();
    ASSERT_EQ(timeScale(), 0.0f);
    // tap() also runs three frames, within which the old scene is dropped and the new one loaded
    // and started. The checks below are therefore all on the new controller.
    tap(names::kOverReplay);
    ASSERT_NE(hoop::TalGameController::data, nullptr);
    EXPECT_EQ(old.get(), nullptr) << "the old scene's controller is gone";
    EXPECT_EQ(engine.activeSceneName(), hoop::kGameScene);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_CountDown);
    EXPECT_EQ(game().score, 0);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
}

// The banner is brought up first, so that its absence at the end is the menu button's doing and
// not a banner that never loaded.
TEST_F(PauseAndSettings, MenuFromTheGameOverPanelHidesTheBannerAndOpensTheMenu) {
    step();  // the controller asks for its adverts
    hoop::GoolgeAdmob::RequestBanner();
    loadAds();
    ASSERT_TRUE(net().banner().visible);
    play();
    game().GameOver();
    // Game over brings up an interstitial, and the game gets no frames while it covers the screen.
    // It has to be closed before the menu button can be tapped.
    closeInterstitial();
    tap(names::kOverMenu);
    EXPECT_FALSE(net().banner().visible);
    EXPECT_EQ(engine.activeSceneName(), "StartScene");
    EXPECT_EQ(hoop::TalGameController::data, nullptr);
}

// The back key (the escape key) is the bridge's on Android: the banner hidden, back to the
// start menu. Elsewhere it does nothing.
struct BackKeyCase {
    // `leaves` stands for three results at once: the menu is open, the banner is hidden and the
    // game controller is gone. When it is false, all three must be the other way round.
    const char* name;
    eng::RuntimePlatform platform;
    bool leaves;
};
void PrintTo(const BackKeyCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKey : public PauseAndSettings, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(BackKey, LeavesForTheMenuOnlyOnAndroid) {
    const BackKeyCase& c = GetParam();
    // Set before the scene's first frame, so that frame and the later ones run on the platform
    // under test.
    engine.setPlatform(c.platform);
    step();  // the controller asks for its adverts and shows the banner
    hoop::GoolgeAdmob::RequestBanner();
    loadAds();
    hoop::GoolgeAdmob::ShowBanner();
    // Makes sure there is a visible banner to hide; without it the check after the key press would
    // prove nothing on Android.
    ASSERT_TRUE(net().banner().visible);
    play();
    input.escape();
    step(3);
    EXPECT_EQ(engine.activeSceneName(), c.leaves ? "StartScene" : hoop::kGameScene);
    EXPECT_EQ(net().banner().visible, !c.leaves);
    EXPECT_EQ(hoop::TalGameController::data == nullptr, c.leaves);
}

const BackKeyCase kBackKeyCases[] = {
    {"Android", eng::RuntimePlatform::Android, true},
    {"Desktop", eng::RuntimePlatform::Desktop, false},
    {"IPhone", eng::RuntimePlatform::IPhone, false},
};
INSTANTIATE_TEST_SUITE_P(Platforms, BackKey, ::testing::ValuesIn(kBackKeyCases),
                         hr::panels::CaseName());

// The video must be loaded before the button is tapped. The tap records the kind of reward and its
// amount, 50, and the payout at the video's end uses that amount.
TEST_F(PauseAndSettings, TheGetMoreCoinsButtonPaysFiftyAfterItsVideo) {
    step();  // the controller asks for a video
    loadAds();
    play();
    tap(names::kPauseButton);
    const int before = coins();
    tap(names::kMoreCoinsButton);
    EXPECT_EQ(hoop::GoolgeAdmob::dataType, 1);
    EXPECT_EQ(hoop::GoolgeAdmob::rewardForDoubleup, 50);
    watchVideoToEnd();
    EXPECT_EQ(coins(), before + 50) << "the network's own amount (10) does not count";
}

TEST_F(PauseAndSettings, OpeningThePausePanelSetsTheSwitchesFromTheStore) {
    // The two settings get different values before the panel opens, so a switch that read the
    // other one's key would show up.
    engine.prefs().setInt(prefkeys::kMusic, 0);
    engine.prefs().setInt(prefkeys::kAudio, 1);
    play();
    tap(names::kPauseButton);
    step();
    auto* music = find(names::kMusicSwitch)->getComponent<eng::Slider>();
    auto* effects = find(names::kEffectsSwitch)->getComponent<eng::Slider>();
    EXPECT_EQ(music->value(), 0.0f);
    EXPECT_EQ(effects->value(), 1.0f);
    // The default of -1 tells a missing key from a stored 0. Setting a slider from code could fire
    // its change handler and write to the store, which must not happen here.
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kMusic, -1), 0)
        << "setting the slider changed nothing";
}

// ---------------------------------------------------------------- slider to switch

struct SwitchCase {
    const char* name;
    float value;
    int storedBefore;
    int storedAfter;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
    *os << c.name;
}

// The slider value is cut to a whole number and that number is stored: 0.99 gives 0, 1.5 gives 1,
// -0.5 gives 0 and NaN gives 0. Only a stored 1 counts as on, so 2.7 stores 2 and the sound is
// off.
const SwitchCase kSwitchCases[] = {
    {"OneTurnsOn", 1.0f, 0, 1},
    {"ZeroTurnsOff", 0.0f, 1, 0},
    {"JustBelowOneIsOff", 0.99f, 1, 0},
    {"OneAndAHalfIsOn", 1.5f, 0, 1},
    {"TwoPointSevenStoresTwo", 2.7f, 1, 2},
    {"TheStoredValueOnlyClicks", 1.0f, 1, 1},
    {"NaNCountsAsOff", std::numeric_limits<float>::quiet_NaN(), 1, 0},
    {"NegativeTruncatesTowardZero", -0.5f, 1, 0},
};

class SwitchRule : public PauseAndSettings, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchRule, MusicSlider) {
    const SwitchCase& c = GetParam();
    step();  // the game's music starts
    engine.prefs().setInt(prefkeys::kMusic, c.storedBefore);
    eng::AudioSource& music = *hoop::TalBmgController::s_Instance->audioSource;
    // Brings the music in line with the stored value first: playing for 1, paused for anything
    // else. The last check then sees a real change in the rows that switch over.
    if (c.storedBefore == 1) hoop::TalBmgController::s_Instance->PlayInGame();
    if (c.storedBefore != 1) music.pause();
    // Counted after the set-up, so that sounds started earlier do not add to the one click
    // expected.
    const auto before = clicks();
    manager().MusicSetting(c.value);
    EXPECT_EQ(clicks(), before + 1) << "a click first, in every case";
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kMusic, -1), c.storedAfter);
    EXPECT_EQ(music.isPlaying(), c.storedAfter == 1) << "resumed when on, paused otherwise";
}

// The click is played before the new value is stored, so its volume follows the old setting. Going
// from 0 to 1 it starts at volume 0 and the source ends at 1; going from 1 to 0 it is the other
// way round.
TEST_P(SwitchRule, EffectsSlider) {
    const SwitchCase& c = GetParam();
    step();
    engine.prefs().setInt(prefkeys::kAudio, c.storedBefore);
    hoop::TalSoundController& effects = *hoop::TalSoundController::data;
    const auto before = clicks();
    manager().EffectSetting(c.value);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(effects.thisAudio->lastStart().volume, c.storedBefore == 1 ? 1.0f : 0.0f)
        << "the click sounds with the switch as it was";
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kAudio, -1), c.storedAfter);
    // The source's volume is checked only in rows where the stored value changes; 1 to 1 is left
    // out. For 2.7 the store goes from 1 to 2 and the volume must be 0.
    if (c.storedAfter != c.storedBefore) {
        EXPECT_EQ(effects.thisAudio->volume, c.storedAfter == 1 ? 1.0f : 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, SwitchRule, ::testing::ValuesIn(kSwitchCases),
                         hr::panels::CaseName());

// Negative values go toward zero as well, -1.5 to -1 and not to -2. Infinity does not fit an int,
// and a plain cast of it would be undefined in C++, so the rule is to clamp to the int limits and
// to turn NaN into 0.
TEST(SliderToSwitch, TruncatesTowardZeroAndSaturates) {
    EXPECT_EQ(hoop::sliderToSwitch(0.0f), 0);
    EXPECT_EQ(hoop::sliderToSwitch(0.999f), 0);
    EXPECT_EQ(hoop::sliderToSwitch(1.0f), 1);
    EXPECT_EQ(hoop::sliderToSwitch(1.999f), 1);
    EXPECT_EQ(hoop::sliderToSwitch(2.0f), 2);
    EXPECT_EQ(hoop::sliderToSwitch(-1.5f), -1);
    EXPECT_EQ(hoop::sliderToSwitch(std::numeric_limits<float>::infinity()),
              std::numeric_limits<int>::max());
    EXPECT_EQ(hoop::sliderToSwitch(-std::numeric_limits<float>::infinity()),
              std::numeric_limits<int>::min());
    EXPECT_EQ(hoop::sliderToSwitch(std::nanf("")), 0);
}

TEST_F(PauseAndSettings, TheMusicSliderDraggedToOnAndOff) {
    // Stored before the panel opens, since the panel sets its switches from the store on opening.
    // The music is paused by hand below to match, so the first tap has something to resume.
    engine.prefs().setInt(prefkeys::kMusic, 0);
    play();
    hoop::TalBmgController::s_Instance->Pause();
    tap(names::kPauseButton);
    step();
    eng::Slider& music = *find(names::kMusicSwitch)->getComponent<eng::Slider>();
    const eng::Rect track = music.object().getComponent<eng::RectTransform>()->worldRect();
    // Taps 4 units inside the right end of the track, and later 4 inside the left. The value must
    // still be a full 1.0 there, as anything just below would be cut to 0 and stored as off.
    input.tap({track.x + track.width - 4, track.y + track.height / 2});
    step(3);
    EXPECT_EQ(music.value(), 1.0f);
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kMusic, -1), 1);
    EXPECT_TRUE(hoop::TalBmgController::s_Instance->audioSource->isPlaying()) << "music resumes";
    input.tap({track.x + 4, track.y + track.height / 2});
    step(3);
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kMusic, -1), 0);
    EXPECT_FALSE(hoop::TalBmgController::s_Instance->audioSource->isPlaying()) << "music paused";
}

}  // namespace
