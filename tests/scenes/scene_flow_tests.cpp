// The scenes of the build as the app runs them: the start-up scene, the start menu and
// its dialogs, the game and the way back, the loading scene; the time scale and the
// banner across scene changes; starting in any scene.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/slider.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/ball/tal_player_controller.hpp"
#include "game/config/controls.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/menus/global.hpp"
#include "game/menus/start_ui_controller.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/facebook_rank_panel.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/loading_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/start_scene.hpp"
#include "game/scenes/startup_scene.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "game/store/ball_purchase.hpp"
#include "tests/panels/panel_scene.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::GameStatus;
namespace names = hoop::names;

// What the game asked of its host.
struct HostCalls {
    // The URL arrives as a string_view that may not outlive the call, so it is copied into a
    // string here for the test to read later.
    std::vector<std::string> opened;
    int toBackground = 0;
};

// The engine takes ownership of the host through a unique_ptr, so a test can't easily inspect it
// afterwards. It therefore writes into a HostCalls that belongs to the fixture and only keeps a
// reference to it.
class RecordingHost final : public eng::PlatformHost {
public:
    explicit RecordingHost(HostCalls& calls) : calls_(calls) {}
    void openURL(std::string_view url) override { calls_.opened.emplace_back(url); }
    void moveTaskToBack() override { ++calls_.toBackground; }

private:
    HostCalls& calls_;
};

// The whole build, headless, before any scene: nothing of the persistent services yet.
class SceneFlow : public hr::test::SceneTest {
protected:
    // No scene is loaded here: systems, host and scene list are put in place, and each test picks
    // its own start. The event log is installed before any start so that the very first scene load
    // is recorded too; sceneEvents() relies on that when it expects "Startup" as the first entry.
    SceneFlow() : ads(engine), log(events) {
        engine.addSystem<eng::PhysicsWorld>();
        // Nothing is heard in this mode, yet clicks() and the music tests read startCount() and
        // isPlaying() from the sources, so playback still has to be tracked.
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        engine.setHost(std::make_unique<RecordingHost>(host));
        hoop::registerScenes(engine);
        log.install(&engine);
    }

    // A fatal assertion in a void helper ends that helper, not the test that called it. The same
    // goes for toMenu(), tap() and toPlay(), which is why many tests assert the scene or object
    // again before using it.
    void start(const char* scene) { ASSERT_TRUE(hoop::startInScene(engine, scene)); }
    // From the start-up scene into the menu, its first frame run.
    void toMenu() {
        start(hoop::kStartupScene);
        // The start-up scene is expected to hand over after about half a second, so the limit of
        // 120 leaves ample room while still ending a run that never leaves it.
        ASSERT_TRUE(runUntil([&] { return scene() == hoop::kStartScene; }, 120));
        // The switch happens at the end of a frame, so the menu exists at this point but has not
        // run. It sets the time scale in its first frame, and the tests need that done.
        step();
    }
    std::string scene() const { return engine.activeSceneName(); }
    eng::Object* find(const char* name) { return engine.find(name); }
    // Finds the object by name but taps a screen position, the centre of its rectangle, through
    // the real input path. Whatever lies on top there gets the tap. The three frames are enough
    // for the press, its callback and a scene load it asks for, so callers may check scene()
    // straight afterwards.
    void tap(const char* name) {
        eng::Object* o = find(name);
        ASSERT_NE(o, nullptr) << name << " is not on screen";
        input.tap(o->getComponent<eng::RectTransform>()->worldRect().center());
        step(3);
    }
    // The key is handled in the first frame and a scene it loads is built at that frame's end; the
    // second frame is the new scene's first. Tests that look at the moment in between must call
    // escape() and step() themselves.
    void back() {
        input.escape();
        step(2);
    }
    float timeScale() { return engine.time().timeScale(); }
    float gameSpeed() { return hoop::TalGameConfig::s_Instance->gameTimeScale; }
    // Dereferences without a check, so it is valid only while a game scene is loaded: the pointer
    // is null again once the menu is back. The references from gameSpeed() and bridge() need a
    // started scene in the same way.
    hoop::TalGameController& game() { return *hoop::TalGameController::data; }
    hoop::GameSDKManager& bridge() { return *hoop::GameSDKManager::s_instance; }
    // A running total of sounds started on this source, so tests compare it with a value taken
    // beforehand rather than with a fixed number.
    std::uint64_t clicks() { return hoop::TalSoundController::data->thisAudio->startCount(); }
    void toPlay() {
        ASSERT_NE(hoop::TalGameController::data, nullptr);
        // A new game begins in Status_CountDown, and this waits for the count to finish. It also
        // serves after LevelUp(), since it makes no assumption about the status it starts from.
        ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    }
    // The `scene` events so far, by name.
    std::vector<std::string> sceneEvents() const {
        // Parses the whole log text again at each call. The stream's contents are copied, not
        // consumed, so the tests can call this repeatedly and compare the counts.
        std::vector<std::string> out;
        std::istringstream lines(events.str());
        const std::string key = "\"event\":\"scene\"";
        for (std::string line; std::getline(lines, line);) {
            if (line.find(key) == std::string::npos) continue;
            auto at = line.find("\"name\":\"");
            if (at == std::string::npos) continue;
            // Skips the eight characters of "name":" including its three quotes, so for
            // "name":"Startup" the position moves to the S. The copy then runs to the next quote,
            // giving Startup. Escapes are not decoded, so a scene name must not contain a quote.
            at += 8;
            out.push_back(line.substr(at, line.find('"', at) - at));
        }
        return out;
    }

    HostCalls host;
    // The ad network keeps a clock of its own. Tests move it by the configured latency with
    // advance(), then step the engine so that the game sees the result.
    hr::panels::SandboxAds ads;
    // Must stay declared before the log, which is constructed over this stream. Members are
    // destroyed in reverse order, so the stream also outlives the log.
    std::ostringstream events;
    hoop::GameEventLog log;
};

TEST_F(SceneFlow, StartUpShowsTheMenuHalfAGameSecondInAtTheGameSpeed) {
    start(hoop::kStartupScene);
    ASSERT_NE(hoop::TalGameConfig::s_Instance, nullptr) << "the services exist from the start";
    EXPECT_NE(hoop::TalSoundController::data, nullptr);
    EXPECT_NE(hoop::TalBmgController::s_Instance, nullptr);
    EXPECT_FLOAT_EQ(timeScale(), 1.0f) << "the app starts at a time scale of 1";
    ASSERT_TRUE(runUntil([&] { return scene() == hoop::kStartScene; }, 120));
    // Read before another step so that it holds the time at which the switch was first seen. With
    // the scale still at 1, half a game second is 0.5 on this clock; the upper bound is 0.5 +
    // 2/60, about 0.533, which allows two frames at 60 per second.
    const double switched = engine.time().time();
    EXPECT_GE(switched, 0.5);
    EXPECT_LT(switched, 0.5 + 2.0 / 60) << "about half a second, not later";
    step();
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed()) << "the menu sets the game speed";
    EXPECT_NE(hoop::StartUIController::s_instance, nullptr);
    EXPECT_EQ(sceneEvents(), (std::vector<std::string>{"Startup", "StartScene"}));
}

TEST_F(SceneFlow, PlayMenuPlayGivesAFreshGameAtStageOneAndKeepsTheCoins) {
    toMenu();
    tap(names::kPlayButton);
    EXPECT_EQ(scene(), hoop::kGameScene);
    toPlay();
    // Score, stage and coins are all moved off their starting values first, otherwise the checks
    // after the second Play could pass without any reset. Score and stage live in the game
    // controller, which goes away with its scene; coins live in the config, which lasts across
    // loads.
    game().score = 9;
    game().LevelUp();  // stage 2, as if the first was cleared
    hoop::TalGameConfig::s_Instance->AddCoin(40);
    ASSERT_EQ(game().currentStage, 2);
    // LevelUp() changes the stage at once, but the pause button is wanted during play, so this
    // waits for the normal status again.
    toPlay();
    tap(names::kPauseButton);
    // Pausing stops game time, not frames: the tap on the panel that follows is still delivered at
    // a time scale of 0.
    ASSERT_FLOAT_EQ(timeScale(), 0.0f);
    tap(names::kPauseMenu);
    EXPECT_EQ(scene(), hoop::kStartScene);
    EXPECT_EQ(hoop::TalGameController::data, nullptr);
    tap(names::kPlayButton);
    ASSERT_EQ(scene(), hoop::kGameScene);
    EXPECT_EQ(game().currentStage, 1);
    EXPECT_EQ(game().score, 0);
    // Still counting down after the three frames of the tap, which shows a newly started game and
    // not the old one resumed.
    EXPECT_EQ(game().gameStatus, GameStatus::Status_CountDown);
    EXPECT_EQ(hoop::TalGameConfig::s_Instance->GetCoin(), 40);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
    EXPECT_EQ(sceneEvents(), (std::vector<std::string>{"Startup", "StartScene", "GameScene",
                                                       "StartScene", "GameScene"}));
}

TEST_F(SceneFlow, ReplayUnderThePausedPanelReloadsTheGameAtTheGameSpeed) {
    toMenu();
    tap(names::kPlayButton);
    toPlay();
    tap(names::kPauseButton);
    ASSERT_FLOAT_EQ(timeScale(), 0.0f);
    tap(names::kPauseReplay);
    EXPECT_EQ(scene(), hoop::kGameScene);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_CountDown);
    EXPECT_EQ(sceneEvents().back(), "GameScene");
    // The four are Startup, StartScene, GameScene and GameScene again. A reload that kept the old
    // scene would leave three.
    EXPECT_EQ(sceneEvents().size(), 4u) << "the reload is a load of its own";
}

TEST_F(SceneFlow, LeavingUnderAPausingPanelKeepsTimeStillUntilTheMenuStarts) {
    toMenu();
    tap(names::kPlayButton);
    toPlay();
    tap(names::kPauseButton);
    ASSERT_FLOAT_EQ(timeScale(), 0.0f);
    // back() is not used because its second frame would already run the menu and restore the
    // speed, hiding the state this test is about.
    input.escape();
    step();  // the bridge hears the back key; the menu is built at the end of the frame
    ASSERT_EQ(scene(), hoop::kStartScene);
    EXPECT_FLOAT_EQ(timeScale(), 0.0f) << "nothing but the menu sets it again";
    step();
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
}

TEST_F(SceneFlow, TheMenuHidesTheBannerThatTheGameShows) {
    toMenu();
    // Lets the requested adverts arrive while the menu is up. Without this the banner would be
    // invisible merely because it had not loaded, and the check would prove nothing.
    ads.net->advance(ads.net->config().latencySeconds);
    step();
    EXPECT_FALSE(ads.net->banner().visible) << "the menu shows no banner";
    tap(names::kPlayButton);
    ads.net->advance(ads.net->config().latencySeconds);
    step();
    ASSERT_TRUE(ads.net->banner().visible) << "the game shows it";
    back();
    EXPECT_EQ(scene(), hoop::kStartScene);
    EXPECT_FALSE(ads.net->banner().visible);
}

TEST_F(SceneFlow, TheMenuTrackPlaysInTheMenuWhenMusicIsOn) {
    // Stored before toMenu(), because the services come up with the first scene and the menu
    // decides on its music as it starts.
    engine.prefs().setInt("Music", 1);
    toMenu();
    hoop::TalBmgController& music = *hoop::TalBmgController::s_Instance;
    ASSERT_TRUE(music.audioSource->isPlaying());
    EXPECT_EQ(music.audioSource->clip, music.bmgClips[0]);
}

TEST_F(SceneFlow, WithMusicOffTheMenuStartsSilent) {
    engine.prefs().setInt("Music", 0);
    toMenu();
    EXPECT_FALSE(hoop::TalBmgController::s_Instance->audioSource->isPlaying());
}

TEST_F(SceneFlow, AdvertsAndRelivesComeOutInTheEventLog) {
    toMenu();
    ads.net->advance(ads.net->config().latencySeconds);
    step();
    const std::string menu = events.str();
    // These searches match the text exactly, including the order of the fields, so reordering the
    // fields of an event breaks them.
    EXPECT_NE(menu.find("\"event\":\"ad\",\"frame\""), std::string::npos) << menu;
    EXPECT_NE(menu.find("\"kind\":\"video\",\"what\":\"loaded\""), std::string::npos) << menu;
    EXPECT_NE(menu.find("\"kind\":\"banner\",\"what\":\"loaded\""), std::string::npos) << menu;
    tap(names::kPlayButton);
    toPlay();
    game().Relive(20);
    EXPECT_NE(events.str().find("\"event\":\"relive\""), std::string::npos);
    // The closing brace is part of the search: relives must be the last field, and its value 1
    // marks the first relive of this game.
    EXPECT_NE(events.str().find("\"seconds\":20,\"relives\":1}"), std::string::npos)
        << events.str();
}

// ---------------------------------------------------------------- the back key

struct BackCase {
    // Each row names the scene where the key is pressed, the scene expected afterwards and how
    // often the host should be sent to the background. The test can reach the menu, the game and
    // the store; any other value in from fails its assertion before the key is pressed.
    const char* name;
    eng::RuntimePlatform platform;
    const char* from;
    const char* to;
    int toBackground;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the bytes of the struct.
void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class BackKey : public SceneFlow, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackKey, LeadsWhereThePhoneWould) {
    const BackCase& c = GetParam();
    engine.setPlatform(c.platform);
    toMenu();
    // Wrapped in a string because comparing two C strings with == would compare their addresses.
    if (std::string(c.from) == hoop::kGameScene) {
        tap(names::kPlayButton);
        toPlay();
    }
    if (std::string(c.from) == hoop::kBallScene) tap(names::kBallsButton);
    ASSERT_EQ(scene(), c.from);
    // Taken after the way in, which differs by case: two loads to stand in the menu, three to
    // stand in the game or the store. On Android the key adds one, so the menu case goes from 2 to
    // 3 although the scene name stays the same.
    const size_t loads = sceneEvents().size();
    back();
    EXPECT_EQ(scene(), c.to);
    EXPECT_EQ(host.toBackground, c.toBackground);
    // The menu's own bridge takes it back to the menu too: one more load on Android.
    const bool reloads = c.platform == eng::RuntimePlatform::Android;
    EXPECT_EQ(sceneEvents().size(), loads + (reloads ? 1 : 0));
}

const BackCase kBackCases[] = {
    {"AndroidMenuGoesToTheBackground", eng::RuntimePlatform::Android, hoop::kStartScene,
     hoop::kStartScene, 1},
    {"AndroidGameGoesToTheMenu", eng::RuntimePlatform::Android, hoop::kGameScene, hoop::kStartScene,
     0},
    {"DesktopMenuStays", eng::RuntimePlatform::Desktop, hoop::kStartScene, hoop::kStartScene, 0},
    {"DesktopGameStays", eng::RuntimePlatform::Desktop, hoop::kGameScene, hoop::kGameScene, 0},
    {"AndroidStoreGoesToTheMenu", eng::RuntimePlatform::Android, hoop::kBallScene,
     hoop::kStartScene, 0},
    {"DesktopStoreStays", eng::RuntimePlatform::Desktop, hoop::kBallScene, hoop::kBallScene, 0},
};
INSTANTIATE_TEST_SUITE_P(Platforms, BackKey, ::testing::ValuesIn(kBackCases),
                         hr::panels::CaseName());

// ---------------------------------------------------------------- log-ins and dialogs

struct LoginCase {
    // The message is the name of the method called on the bridge object when the host answers, and
    // request is the text expected in the log when the button asks for a log-in.
    const char* name;
    const char* button;
    const char* message;
    const char* dialog;
    const char* close;
    const char* request;
};
void PrintTo(const LoginCase& c, std::ostream* os) {
    *os << c.name;
}

class Login : public SceneFlow, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(Login, TheDialogOpensOnTheHostsYesAndThenAtEveryTap) {
    const LoginCase& c = GetParam();
    toMenu();
    {
        // The capture ends with this block. A second one is opened for the last tap, so that the
        // request logged here can't be mistaken for a new one.
        eng::LogCapture requests;
        const auto before = clicks();
        tap(c.button);
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_TRUE(requests.contains(c.request)) << "not logged in: a log-in request";
        EXPECT_EQ(find(c.dialog), nullptr) << "no dialog before the host answers";
    }
    // Plays the host's part: a receiver by object name, a method by name and a string argument.
    // The wrong spelling goes first, since once a log-in is accepted the refusal could no longer
    // be seen.
    engine.sendMessage(names::kBridge, c.message, "TRUE");
    step();
    EXPECT_EQ(find(c.dialog), nullptr) << "only an exact \"true\" logs in";
    engine.sendMessage(names::kBridge, c.message, "true");
    step();
    ASSERT_NE(find(c.dialog), nullptr) << "the host's yes opens the dialog at once";
    tap(c.close);
    ASSERT_EQ(find(c.dialog), nullptr);
    eng::LogCapture later;
    tap(c.button);
    EXPECT_NE(find(c.dialog), nullptr) << "logged in: the dialog opens directly";
    EXPECT_FALSE(later.contains(c.request));
}

const LoginCase kLoginCases[] = {
    {"Google", names::kGoogleButton, "OnMessageGoogleLogin", names::kGoogleDialog,
     names::kGoogleClose, "host request: GoogleLogin"},
    {"Facebook", names::kFacebookButton, "OnMessageFacebookLogin", names::kFacebookDialog,
     names::kFacebookClose, "host request: FacebookLogin"},
};
INSTANTIATE_TEST_SUITE_P(Services, Login, ::testing::ValuesIn(kLoginCases), hr::panels::CaseName());

TEST_F(SceneFlow, TheDialogsButtonsAskTheHost) {
    toMenu();
    // Hides the fixture's member of the same name: this one captures engine log lines, while the
    // member writes the game events.
    eng::LogCapture log;
    engine.sendMessage(names::kBridge, "OnMessageFacebookLogin", "true");
    step();
    EXPECT_TRUE(log.contains("host request: FacebookGetFriendsScore")) << "asked on opening";
    tap(names::kFacebookLike);
    tap(names::kFacebookShare);
    EXPECT_TRUE(log.contains("host request: FacebookLike"));
    EXPECT_TRUE(log.contains("host request: FacebookShare"));
    // Closed before the Google dialog opens, because tap() aims at a position and a dialog left
    // open could take the taps.
    tap(names::kFacebookClose);
    engine.sendMessage(names::kBridge, "OnMessageGoogleLogin", "true");
    step();
    tap(names::kGoogleLike);
    tap(names::kGoogleShare);
    tap(names::kGoogleRank);
    EXPECT_TRUE(log.contains("host request: GoogleLike"));
    EXPECT_TRUE(log.contains("host request: GoogleShare"));
    EXPECT_TRUE(log.contains("host request: GoogleLB"));
}

TEST_F(SceneFlow, TheFacebookDialogsLeaderboardOpensOverItAndClosesOnItsOwn) {
    toMenu();
    engine.sendMessage(names::kBridge, "OnMessageFacebookLogin", "true");
    step();
    ASSERT_NE(find(names::kFacebookDialog), nullptr);
    tap(names::kFacebookRank);
    ASSERT_NE(find(names::kFacebookRankPanel), nullptr) << "the leaderboard is open";
    EXPECT_NE(find(names::kFacebookDialog), nullptr) << "over the dialog, which stays";
    eng::Object* close = find(names::kFacebookRankPanel)->findChild(names::kFacebookRankClose);
    // The button may not be found by findChild(), so the fallback looks through the engine's
    // objects for an active one with that name. The list can hold null entries, hence the check on
    // o. The object is then tapped directly, since tap() would look it up by name again.
    if (!close)
        for (const auto& o : engine.objects())
            if (o && o->activeInHierarchy() && o->name() == names::kFacebookRankClose)
                close = o.get();
    ASSERT_NE(close, nullptr);
    input.tap(close->getComponent<eng::RectTransform>()->worldRect().center());
    step(3);
    EXPECT_EQ(find(names::kFacebookRankPanel), nullptr);
    EXPECT_NE(find(names::kFacebookDialog), nullptr);
}

TEST_F(SceneFlow, APurchaseInTheStoreIsInTheEventLog) {
    start(hoop::kBallScene);
    step();
    hoop::TalGameConfig& config = *hoop::TalGameConfig::s_Instance;
    config.AddCoin(1000);
    const hoop::BallConfig* ball = nullptr;
    // Picks a ball that is not owned, is not free and can be paid for with the 1000 coins just
    // added; the last match wins. The pointer refers into the config's own list, so that list must
    // not change while it is in use.
    for (const auto& b : config.ballsConfig)
        if (!config.HasBall(b.id) && b.price > 0 && b.price <= 1000) ball = &b;
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(hoop::purchaseBall(config, *ball), hoop::PurchaseResult::Bought);
    const std::string line = "\"event\":\"purchase\"";
    // For a ball with id 3 and price 200 this reads ,"ball":3,"price":200,"coins":800}. The
    // balance is the one after paying, and it assumes that the player started with no coins.
    const std::string fields = ",\"ball\":" + std::to_string(ball->id) +
                               ",\"price\":" + std::to_string(ball->price) +
                               ",\"coins\":" + std::to_string(1000 - ball->price) + "}";
    EXPECT_NE(events.str().find(line), std::string::npos) << events.str();
    EXPECT_NE(events.str().find(fields), std::string::npos) << events.str();
    EXPECT_EQ(hoop::purchaseBall(config, *ball), hoop::PurchaseResult::AlreadyOwned);
    // The first and last occurrence being the same means exactly one purchase line; that there is
    // at least one was checked above.
    EXPECT_EQ(events.str().find(line), events.str().rfind(line)) << "no line for a refusal";
}

TEST_F(SceneFlow, ALogInOutsideTheMenuSetsTheFlagAndOpensNothing) {
    toMenu();
    tap(names::kPlayButton);
    ASSERT_EQ(hoop::StartUIController::s_instance, nullptr) << "no menu in the game";
    // True means that the message was delivered. The log-in flags belong to the bridge, which is
    // present in the game too, so they are set although there is no menu to open a dialog.
    EXPECT_TRUE(engine.sendMessage(names::kBridge, "OnMessageGoogleLogin", "true"));
    EXPECT_TRUE(engine.sendMessage(names::kBridge, "OnMessageFacebookLogin", "true"));
    step();
    EXPECT_TRUE(bridge().GetGoogleLoginStatus());
    EXPECT_TRUE(bridge().GetFacebookLoginStatus());
    EXPECT_EQ(scene(), hoop::kGameScene);
}

TEST_F(SceneFlow, SettingsOpenWithTheStoredSwitchesAndClose) {
    engine.prefs().setInt("Music", 0);
    engine.prefs().setInt("Audio", 1);
    toMenu();
    tap(names::kSettingsButton);
    ASSERT_NE(find(names::kSettingsPanel), nullptr);
    EXPECT_EQ(find(names::kMusicSwitch)->getComponent<eng::Slider>()->value(), 0.0f);
    EXPECT_EQ(find(names::kEffectsSwitch)->getComponent<eng::Slider>()->value(), 1.0f);
    tap(names::kSettingsClose);
    EXPECT_EQ(find(names::kSettingsPanel), nullptr);
    EXPECT_NE(find(names::kPlayButton), nullptr);
}

TEST_F(SceneFlow, TheMenusControlsSwitchChoosesTheThrowerForTheNextGame) {
    toMenu();
    tap(names::kSettingsButton);
    auto* controls = find(names::kControlsSwitch)->getComponent<eng::Slider>();
    EXPECT_EQ(controls->value(), 0.0f) << "swiping until chosen otherwise";
    // Moving the slider stores the choice at once, with no need to close the panel. The next game
    // reads it while its scene is built, so the choice has to be made before Play.
    controls->setValue(1);
    EXPECT_EQ(hoop::storedControls(engine.prefs()), hoop::Controls::Hold);
    tap(names::kSettingsClose);
    tap(names::kPlayButton);
    ASSERT_EQ(scene(), hoop::kGameScene);
    EXPECT_EQ(hoop::chosenControls(engine), hoop::Controls::Hold);
    EXPECT_EQ(find(names::kController)->getComponent<hoop::TalPlayerController>(), nullptr)
        << "the game is built for the hold-to-charge button";
}

TEST_F(SceneFlow, TheBallsButtonAsksForTheStore) {
    toMenu();
    const auto before = clicks();
    eng::LogCapture log;
    tap(names::kBallsButton);
    EXPECT_EQ(clicks(), before + 1);
    // Covers both kinds of build: with the store registered the tap leads there, and without it
    // the refused load shows up as an error in the log. The capture must therefore begin before
    // the tap.
    if (engine.hasScene("BallScene"))
        EXPECT_EQ(scene(), "BallScene");
    else
        EXPECT_TRUE(log.contains("BallScene", eng::LogLevel::Error)) << "a load the build refuses";
}

// ---------------------------------------------------------------- more games

TEST_F(SceneFlow, MoreGamesOpensOnlyWebAddressesAndPlaysNoClick) {
    toMenu();
    auto& menu = *hoop::StartUIController::s_instance;
    const auto before = clicks();
    tap(names::kMoreGamesButton);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], hoop::StartUIController::kDeveloperPage);
    EXPECT_EQ(clicks(), before);
    eng::LogCapture log;
    // Changed after the menu has started, and the callback still refuses it: the address is
    // checked at each press, not when it is set. The count stays at the one page opened before.
    menu.moreGamesUrl = "file:///etc/passwd";
    menu.moreGameBtnCallback();
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_TRUE(log.contains("not an http or https address", eng::LogLevel::Warning));
}

struct AddressCase {
    const char* name;
    const char* url;
    bool opens;
};
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}
// The check is a static function of the text alone, so these cases need neither an engine nor a
// scene.
class WebAddress : public ::testing::TestWithParam<AddressCase> {};
TEST_P(WebAddress, OnlyHttpAndHttpsWithAHost) {
    EXPECT_EQ(hoop::StartUIController::isWebAddress(GetParam().url), GetParam().opens);
}
const AddressCase kAddressCases[] = {
    {"Https", "https://example.com/dev?id=1", true},
    {"Http", "http://example.com", true},
    {"File", "file:///etc/passwd", false},
    {"Javascript", "javascript:alert(1)", false},
    {"AnOptionForTheOpener", "--help", false},
    {"NoHost", "https://", false},
    {"NoHostOnlyAPath", "https:///path", false},
    {"CapitalScheme", "HTTPS://example.com", false},
    {"SpaceInside", "https://example.com/a b", false},
    {"NewlineInside", "https://example.com/\nx", false},
    {"Empty", "", false},
};
INSTANTIATE_TEST_SUITE_P(Addresses, WebAddress, ::testing::ValuesIn(kAddressCases),
                         hr::panels::CaseName());

// ---------------------------------------------------------------- every scene on its own

class EveryScene : public SceneFlow, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryScene, StartsWithTheLongLivedServices) {
    start(GetParam().c_str());
    step();
    ASSERT_NE(hoop::TalGameConfig::s_Instance, nullptr);
    ASSERT_NE(hoop::TalSoundController::data, nullptr);
    ASSERT_NE(hoop::TalBmgController::s_Instance, nullptr);
    // The lookup returns an optional, empty for an unknown stage, so it is asserted before the
    // target is read.
    auto stage1 = hoop::TalGameConfig::s_Instance->GetStageConfigById(1);
    ASSERT_TRUE(stage1.has_value());
    EXPECT_GT(stage1->target, 0) << "the real stage table was read";
    EXPECT_FALSE(hoop::TalGameConfig::s_Instance->ballsConfig.empty());
    // The fallback of 0 makes a missing key fail just as an unowned ball would.
    EXPECT_EQ(engine.prefs().getInt("Ball_1", 0), 1) << "ball 1 is owned";
}

// The scene names are needed when tests are registered, before any fixture exists, so a throwaway
// engine supplies them. A newly registered scene gets its test without a change here. Each name is
// used unchanged as the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Build, EveryScene, ::testing::ValuesIn([] {
                             eng::Engine probe(hr::test::headlessConfig());
                             hoop::registerScenes(probe);
                             return probe.sceneNames();
                         }()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

TEST_F(SceneFlow, AGameStartedOnItsOwnPlaysTheRealFirstStage) {
    start(hoop::kGameScene);
    toPlay();
    EXPECT_EQ(game().currentStage, 1);
    auto stage1 = hoop::TalGameConfig::s_Instance->GetStageConfigById(1);
    EXPECT_EQ(game().targetScore, stage1->target);
    EXPECT_GT(game().timeLeft, 0);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed()) << "as if it came from the menu";
}

TEST_F(SceneFlow, TheLoadingSceneLeadsIntoTheGameAfterAGameSecond) {
    // Opened before the start so that a line logged while the scene comes up is caught as well.
    eng::LogCapture log;
    start(hoop::kLoadingScene);
    ASSERT_TRUE(runUntil([&] { return scene() == hoop::kGameScene; }, 200));
    EXPECT_GE(engine.time().time(), 1.0);
    EXPECT_TRUE(log.contains("======Start Loading======"));
    EXPECT_TRUE(log.contains("======End Loading======"));
    EXPECT_NE(hoop::TalGameController::data, nullptr);
}

TEST_F(SceneFlow, AnUnknownSceneLoadsNothing) {
    // Calls startInScene() directly because the start() helper asserts success. The name must be
    // refused before the long-lived services are created, as the next check shows.
    EXPECT_FALSE(hoop::startInScene(engine, "NoSuchScene"));
    EXPECT_EQ(hoop::TalGameConfig::s_Instance, nullptr) << "no services for a scene not there";
    EXPECT_TRUE(sceneEvents().empty());
}

// ---------------------------------------------------------------- Global

TEST_F(SceneFlow, GlobalsSetUpRunsOnceAndOutlivesSceneLoads) {
    toMenu();
    // Kept for comparison: the start-up scene has already made a config, and the first Instance()
    // call below creates another that takes its place in s_Instance.
    hoop::TalGameConfig* sceneConfig = hoop::TalGameConfig::s_Instance;
    hoop::Global& first = hoop::Global::Instance(engine);
    hoop::Global& again = hoop::Global::Instance(engine);
    EXPECT_EQ(&first, &again);
    // Held across the scene load below, which is valid only because this object persists; the last
    // check confirms that a lookup by name still gives the same object.
    eng::Object& object = first.object();
    EXPECT_EQ(object.name(), hoop::Global::kObjectName);
    EXPECT_NE(object.getComponent<hoop::TalBmgController>(), nullptr);
    EXPECT_NE(object.getComponent<hoop::TalSoundController>(), nullptr);
    EXPECT_NE(object.getComponent<hoop::TalGameConfig>(), nullptr);
    EXPECT_NE(hoop::TalGameConfig::s_Instance, sceneConfig)
        << "its services become the class-wide ones";
    tap(names::kPlayButton);
    EXPECT_EQ(hoop::Global::instance, &first) << "it survives the load";
    EXPECT_EQ(engine.find(hoop::Global::kObjectName), &object);
}

}  // namespace
