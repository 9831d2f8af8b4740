// The music player, heard through the loopback device: no restart of a running menu
// track, Resume choosing the track by whether a game runs, restart after Pause, the
// music switch at start-up, and tracks that play on across scene loads.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::TalBmgController;
using hr::test::rms;

// Runs the music player on a loopback audio device, so the tests can check both what the output
// reports and the samples that come out. The fixture loads an empty start scene, then builds one
// persistent object holding the config, the audio source and the player, with two short tracks
// that grow louder as they play. Tests call the play, pause and resume methods, let real time
// pass, then compare clip, position, start count and captured level. Whether a game runs depends
// on which scene is loaded: only the game scene creates a game controller.
class MusicPlayer : public hr::test::SceneTest {
protected:
    MusicPlayer() : audio(engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback)) {
        audio.startCapture(6.0);
        engine.registerScene("StartScene", [](eng::Engine&) {});
        engine.registerScene("GameScene", [](eng::Engine& e) {
            e.createObject("GameController").addComponent<hoop::TalGameController>();
        });
        engine.loadSceneNow("StartScene");

        eng::Engine::BuildScope build(engine);
        eng::Object& keep = engine.createObject("BmgController");
        // Several tests load another scene and go on using `player`, so its object has to outlive
        // the scene it was created in.
        engine.dontDestroyOnLoad(keep);
        keep.addComponent<hoop::TalGameConfig>();
        keep.addComponent<eng::AudioSource>();
        player = &keep.addComponent<TalBmgController>();
        // Each track grows louder from its beginning, so the level tells where it is.
        player->bmgClips = {hr::test::rampClip("menu", 2.0, 0.05, 0.9, 330),
                            hr::test::rampClip("game", 2.0, 0.05, 0.9, 550)};
    }

    // The order in bmgClips matters: index 0 is the track for outside a game, index 1 the one for
    // during it.
    const eng::ClipPtr& menu() const { return player->bmgClips[0]; }
    const eng::ClipPtr& game() const { return player->bmgClips[1]; }
    eng::AudioSource& out() const { return *player->audioSource; }
    // Level of the last `seconds` of the capture.
    double recentLevel(double seconds) const {
        // The capture's end in seconds: with 1.2 s captured and `seconds` at 0.1, the window is
        // 1.1 to 1.2 s. At least `seconds` must have been captured, or the window would begin
        // before zero.
        double end = static_cast<double>(audio.capturedFrames()) / audio.sampleRate();
        return rms(audio.captured(), audio.sampleRate(), end - seconds, end);
    }

    eng::AudioSystem& audio;
    TalBmgController* player = nullptr;
};

TEST_F(MusicPlayer, AwakeRegistersThePlayerAndItsOwnOutput) {
    EXPECT_EQ(TalBmgController::s_Instance, player);
    EXPECT_EQ(player->audioSource, player->object().getComponent<eng::AudioSource>());
    engine.destroy(&player->object());
    // The instance is read only after a step has let the destruction go through; `player` must not
    // be used from here on.
    step();
    EXPECT_EQ(TalBmgController::s_Instance, nullptr);
}

TEST_F(MusicPlayer, ASecondPlayOutGameLeavesTheMenuTrackRunning) {
    player->PlayOutGame();
    EXPECT_TRUE(out().isPlaying());
    EXPECT_EQ(out().clip, menu());
    EXPECT_TRUE(out().loop);
    runRealSeconds(1.2);
    double before = recentLevel(0.1);
    player->PlayOutGame();
    EXPECT_EQ(out().startCount(), 1u) << "not started again";
    runRealSeconds(0.1);
    // 1.2 s and 0.1 s of play make 1.3 s, still inside the 2 s clip, so the loop point does not
    // disturb the figure. A restart would show about 0.1 s.
    EXPECT_NEAR(out().time(), 1.3, 0.02);
    EXPECT_GT(recentLevel(0.1), before * 0.95) << "no drop back to the quiet beginning";
}

TEST_F(MusicPlayer, SwitchingTracksStartsTheOtherFromItsBeginning) {
    player->PlayInGame();
    runRealSeconds(1.0);
    player->PlayOutGame();
    EXPECT_EQ(out().clip, menu());
    EXPECT_LT(out().time(), 0.001f);
    EXPECT_EQ(audio.voicesInUse(), 1) << "the game track was stopped";
    player->PlayInGame();
    EXPECT_EQ(out().clip, game());
    // Three starts on the same source: game, menu, and game again.
    EXPECT_EQ(out().startCount(), 3u);
}

TEST_F(MusicPlayer, PauseThenResumeDuringAGameRestartsTheGameTrack) {
    engine.loadSceneNow("GameScene");
    ASSERT_NE(hoop::TalGameController::data, nullptr);
    player->PlayInGame();
    runRealSeconds(1.5);
    double late = recentLevel(0.1);
    player->Pause();
    EXPECT_FALSE(out().isPlaying()) << "a paused output is not playing";
    // Drops the 1.5 s already heard, so the check for silence covers only the time spent paused.
    audio.clearCapture();
    runRealSeconds(0.2);
    EXPECT_TRUE(hr::test::allZero(audio.captured()));

    player->Resume();
    EXPECT_EQ(out().clip, game());
    EXPECT_LT(out().time(), 0.001f) << "from the beginning, not where it was paused";
    runRealSeconds(0.1);
    // Compares the track's first 0.1 s with the stretch from 1.4 to 1.5 s held in `late`.
    EXPECT_LT(recentLevel(0.1), late * 0.3) << "the quiet beginning is heard again";
}

TEST_F(MusicPlayer, ResumeChoosesTheTrackByWhetherAGameRuns) {
    player->Resume();
    EXPECT_EQ(out().clip, menu()) << "no game controller: the menu track";
    // Needed before the second Resume, which leaves an output that is already playing as it is.
    player->Pause();
    engine.loadSceneNow("GameScene");
    player->Resume();
    EXPECT_EQ(out().clip, game());
    EXPECT_TRUE(out().isPlaying());
}

TEST_F(MusicPlayer, ResumeWhilePlayingChangesNothing) {
    player->PlayOutGame();
    runRealSeconds(0.5);
    engine.loadSceneNow("GameScene");
    player->Resume();
    EXPECT_EQ(out().clip, menu()) << "still the menu track, even with a game running";
    EXPECT_EQ(out().startCount(), 1u);
    EXPECT_NEAR(out().time(), 0.5, 0.02);
}

TEST_F(MusicPlayer, WithMusicOffAtStartNothingPlaysUntilItIsSwitchedOn) {
    engine.prefs().setInt("Music", 0);
    // The callers ask the switch first: the start menu, then the game controller.
    auto startMenu = [&] {
        // The switch is asked here and not left to the player, so with music off PlayOutGame is
        // not called at all.
        if (hoop::TalGameConfig::s_Instance->IsBMGOn()) player->PlayOutGame();
    };
    startMenu();
    runRealSeconds(0.3);
    engine.loadSceneNow("GameScene");
    if (hoop::TalGameConfig::s_Instance->IsBMGOn()) player->PlayInGame();
    runRealSeconds(0.3);
    EXPECT_FALSE(out().isPlaying());
    EXPECT_TRUE(hr::test::allZero(audio.captured()));

    // The settings switch it on during the game: Resume starts the game track.
    engine.prefs().setInt("Music", 1);
    // Nothing is playing and the game scene is loaded, so this starts the game track from its
    // beginning.
    player->Resume();
    EXPECT_EQ(out().clip, game());
    runRealSeconds(0.2);
    // The track is only 0.2 s in and still near its quiet beginning, hence the low bound.
    EXPECT_GT(recentLevel(0.1), 0.005);
}

TEST_F(MusicPlayer, TheTrackPlaysOnAcrossSceneLoads) {
    player->PlayOutGame();
    runRealSeconds(0.4);
    engine.registerScene("BallScene", [](eng::Engine&) {});
    engine.loadScene("BallScene");
    // loadScene, unlike loadSceneNow, is followed by a step before the new scene counts as active.
    step();
    ASSERT_EQ(engine.activeSceneName(), "BallScene");
    if (hoop::TalGameConfig::s_Instance->IsBMGOn())
        player->PlayOutGame();  // the menu again, from the store
    EXPECT_TRUE(out().isPlaying());
    EXPECT_EQ(out().startCount(), 1u);
    EXPECT_GT(out().time(), 0.4f);
}

TEST_F(MusicPlayer, MissingTracksNeverCrashAndWarnOnce) {
    eng::LogCapture log;
    // Leaves the menu track only, so both PlayInGame calls find no clip at index 1. After the
    // clear below, PlayOutGame and Resume find none either, and the four calls together may log a
    // single warning.
    player->bmgClips.resize(1);
    player->PlayInGame();
    player->PlayInGame();
    player->bmgClips.clear();
    player->PlayOutGame();
    player->Resume();
    EXPECT_FALSE(out().isPlaying());
    EXPECT_EQ(log.count("no music track", eng::LogLevel::Warning), 1);
}

}  // namespace
