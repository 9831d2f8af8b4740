// The effects player, heard through the loopback device: the "Audio" switch before every
// sound, one-shots that overlap, the looped wind, and every operation's clip.
#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::TalSoundController;
using hr::test::toneAmplitude;

// Plays sounds through a loopback audio device and judges the player by the samples that come out,
// next to the counters its output keeps. The fixture puts the player on one kept object with a
// config and an audio source, and gives its clips tones of different pitch, so the amplitude at
// one frequency tells whether that clip is heard. A test sets the stored switch, calls an
// operation, runs time, then measures the capture, clearing it first when earlier sound would
// count.
constexpr double kButtonHz = 1000, kGoalHz = 600, kWindHz = 300;
// Upper bound for sound after a mute: one frame at 60 a second, 0.01667 s, plus 0.1 ms of slack.
constexpr double kOneFrame = 1.0 / 60 + 1e-4;

class EffectsPlayer : public hr::test::SceneTest {
protected:
    // An AudioSource is placed on the object for the player to adopt; without one it would add its
    // own and log that, as the last test shows.
    EffectsPlayer() : audio(engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback)) {
        audio.startCapture(4.0);
        eng::Engine::BuildScope build(engine);
        eng::Object& keep = engine.createObject("SoundController");
        engine.dontDestroyOnLoad(keep);
        keep.addComponent<hoop::TalGameConfig>();  // the switch the player reads
        keep.addComponent<eng::AudioSource>();
        player = &keep.addComponent<TalSoundController>();
        // Each clip field its own tone, so the mix tells which one sounds.
        player->button = hr::test::toneClip("button", kButtonHz, 0.3);
        // Lengths matter here: the goal (0.6 s) must outlast the button (0.3 s) in the overlap
        // test, and the wind (0.5 s) must be shorter than the 0.9 s the loop test runs.
        player->goal = hr::test::toneClip("goal", kGoalHz, 0.6);
        player->ballInWind = hr::test::toneClip("wind", kWindHz, 0.5);
        player->readyGo = hr::test::toneClip("readyGo", 700, 0.2);
        player->countDown = hr::test::toneClip("countDown", 800, 0.2);
        player->gameOver = hr::test::toneClip("gameOver", 900, 0.2);
        player->getCoins = hr::test::toneClip("getCoins", 1100, 0.2);
        player->goalClear = hr::test::toneClip("goalClear", 1200, 0.2);
        player->goalClearSpecial = hr::test::toneClip("goalClearSpecial", 1300, 0.2);
        player->newRecord = hr::test::toneClip("newRecord", 1400, 0.2);
    }

    std::span<const float> mix() const { return audio.captured(); }
    double level(double hz, double from, double to) const {
        return toneAmplitude(mix(), audio.sampleRate(), hz, from, to);
    }
    void setAudio(int value) { engine.prefs().setInt("Audio", value); }

    eng::AudioSystem& audio;
    TalSoundController* player = nullptr;
};

TEST_F(EffectsPlayer, AwakeRegistersThePlayerAndItsOwnOutput) {
    EXPECT_EQ(TalSoundController::data, player);
    ASSERT_NE(player->thisAudio, nullptr);
    EXPECT_EQ(player->thisAudio, player->object().getComponent<eng::AudioSource>());
    // The static pointer is checked after a step, and from here on the fixture's `player` must not
    // be used.
    engine.destroy(&player->object());
    step();
    EXPECT_EQ(TalSoundController::data, nullptr);
}

TEST_F(EffectsPlayer, WithAudioOffAOneShotStartsAtVolumeZeroAndIsSilent) {
    setAudio(0);
    player->playButton();
    EXPECT_EQ(player->thisAudio->volume, 0.0f);
    EXPECT_EQ(player->thisAudio->oneShotsPlaying(), 1) << "the sound is started";
    EXPECT_EQ(player->thisAudio->lastStart().clip, player->button);
    EXPECT_EQ(player->thisAudio->lastStart().volume, 0.0f);
    // 0.25 s stays inside the 0.3 s clip, so the silence comes from the volume and not from a
    // sound that has ended.
    runRealSeconds(0.25);
    EXPECT_TRUE(hr::test::allZero(mix())) << "but nothing is heard";

    // Switching on applies to the next sound, with nobody calling Resume.
    setAudio(1);
    audio.clearCapture();
    player->playButton();
    runRealSeconds(0.2);
    EXPECT_EQ(player->thisAudio->volume, 1.0f);
    EXPECT_GT(level(kButtonHz, 0.02, 0.2), 0.2);
}

TEST_F(EffectsPlayer, AnEmptyStoreWritesAudioOnAndTheSoundIsHeard) {
    ASSERT_FALSE(engine.prefs().hasKey("Audio"));
    player->playGoal();
    EXPECT_EQ(engine.prefs().getInt("Audio", -1), 1);
    runRealSeconds(0.2);
    EXPECT_GT(level(kGoalHz, 0.02, 0.2), 0.2);
}

TEST_F(EffectsPlayer, AnySwitchValueButOneIsOff) {
    // 2 would pass a test for non-zero, so the switch has to be compared with 1 itself.
    setAudio(2);
    player->playButton();
    runRealSeconds(0.1);
    EXPECT_TRUE(hr::test::allZero(mix()));
}

TEST_F(EffectsPlayer, TwoOneShotsInQuickSuccessionOverlap) {
    player->playGoal();
    step();
    player->playButton();
    // The goal starts one frame ahead. After 0.35 s the button's 0.3 s are over while the goal is
    // about 0.37 s into its 0.6 s, and from 0.05 to 0.25 s both sound, which is the window
    // measured below.
    runRealSeconds(0.35);
    EXPECT_EQ(player->thisAudio->oneShotsPlaying(), 1) << "the button ended, the goal goes on";
    EXPECT_GT(level(kGoalHz, 0.05, 0.25), 0.2);
    EXPECT_GT(level(kButtonHz, 0.05, 0.25), 0.2) << "heard together";
}

TEST_F(EffectsPlayer, WindLoopsOnceEvenWhenAskedTwiceAndStopEndsIt) {
    player->playBallInWind();
    EXPECT_TRUE(player->thisAudio->isPlaying());
    EXPECT_TRUE(player->thisAudio->loop);
    EXPECT_EQ(player->thisAudio->clip, player->ballInWind);
    runRealSeconds(0.3);
    float into = player->thisAudio->time();
    // No time passes between the two readings, so a restart would show as a drop from about 0.3 s
    // to 0.
    player->playBallInWind();
    EXPECT_EQ(player->thisAudio->startCount(), 1u) << "the second call starts nothing";
    EXPECT_NEAR(player->thisAudio->time(), into, 1e-4) << "and does not restart the loop";
    EXPECT_EQ(audio.voicesInUse(), 1);
    // Brings the total to 0.9 s, so the window from 0.6 to 0.8 s lies in the second pass of the
    // 0.5 s clip.
    runRealSeconds(0.6);
    EXPECT_TRUE(player->thisAudio->isPlaying()) << "past the clip's length: it loops";
    EXPECT_GT(level(kWindHz, 0.6, 0.8), 0.2);

    player->Stop();
    EXPECT_FALSE(player->thisAudio->isPlaying());
    EXPECT_EQ(player->thisAudio->clip, nullptr);
    EXPECT_FALSE(player->thisAudio->loop);
    audio.clearCapture();
    runRealSeconds(0.1);
    EXPECT_TRUE(hr::test::allZero(mix()));
    player->Stop();  // nothing playing: nothing happens
    EXPECT_FALSE(player->thisAudio->isPlaying());
}

TEST_F(EffectsPlayer, PauseSilencesTheWindWithoutStoppingItAndResumeBringsItBack) {
    player->playBallInWind();
    runRealSeconds(0.1);
    player->Pause();
    // Drops the wind heard before the mute, so that lastSoundAt() measures what is left after it.
    audio.clearCapture();
    runRealSeconds(0.3);
    EXPECT_TRUE(player->thisAudio->isPlaying()) << "muted, not stopped";
    EXPECT_LT(hr::test::lastSoundAt(mix(), audio.sampleRate(), 0.0f), kOneFrame)
        << "silent after the frame that muted it (OpenAL fades a gain change over one mix "
           "update, so there is no click)";
    player->Resume();
    audio.clearCapture();
    runRealSeconds(0.2);
    EXPECT_GT(level(kWindHz, 0.03, 0.2), 0.2);
}

TEST_F(EffectsPlayer, PlayingWithTheSwitchOffMutesTheWindThatRuns) {
    player->playBallInWind();
    runRealSeconds(0.1);
    setAudio(0);
    // One output carries both, so the volume of 0 set for the countdown also reaches the wind; the
    // countdown's own tone has to be silent too for the check to hold.
    player->playCountDown();  // the switch is applied to the whole output
    audio.clearCapture();
    runRealSeconds(0.2);
    EXPECT_TRUE(player->thisAudio->isPlaying());
    EXPECT_LT(hr::test::lastSoundAt(mix(), audio.sampleRate(), 0.0f), kOneFrame);
}

// One row pairs an operation with the clip field it must play, both as pointers to members, so a
// single test body covers the table through `player->*`.
struct Operation {
    const char* name;
    void (TalSoundController::*play)();
    eng::ClipPtr TalSoundController::*clip;
    friend void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }
};

class EveryOperation : public EffectsPlayer, public ::testing::WithParamInterface<Operation> {};

TEST_P(EveryOperation, PlaysItsClipOnceOnTopAtFullScale) {
    const Operation& op = GetParam();
    (player->*op.play)();
    (player->*op.play)();  // every call plays (a new record twice is heard twice)
    // Read after both calls, so it describes the second start. No time has run, hence both sounds
    // still count as playing.
    const eng::AudioStart& started = player->thisAudio->lastStart();
    EXPECT_EQ(started.clip, player->*op.clip);
    EXPECT_TRUE(started.oneShot);
    EXPECT_EQ(started.volumeScale, 1.0f);
    EXPECT_EQ(started.volume, 1.0f);
    EXPECT_EQ(player->thisAudio->startCount(), 2u);
    EXPECT_EQ(player->thisAudio->oneShotsPlaying(), 2);
    EXPECT_FALSE(player->thisAudio->isPlaying()) << "the output's own clip is left alone";
}

// A new one-shot needs a row here and a tone in the fixture, since a null clip starts nothing. The
// wind has no row because it loops on the output's own clip instead.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryOperation,
    ::testing::Values(
        Operation{"ReadyGo", &TalSoundController::playReadyGo, &TalSoundController::readyGo},
        Operation{"CountDown", &TalSoundController::playCountDown, &TalSoundController::countDown},
        Operation{"Goal", &TalSoundController::playGoal, &TalSoundController::goal},
        Operation{"GameOver", &TalSoundController::playGameOver, &TalSoundController::gameOver},
        Operation{"Button", &TalSoundController::playButton, &TalSoundController::button},
        Operation{"GetCoins", &TalSoundController::playGetCoins, &TalSoundController::getCoins},
        Operation{"ClearGoal", &TalSoundController::playClearGoal, &TalSoundController::goalClear},
        Operation{"ClearSpecialGoal", &TalSoundController::playClearSpecialGoal,
                  &TalSoundController::goalClearSpecial},
        Operation{"NewRecord", &TalSoundController::playNewRecord, &TalSoundController::newRecord}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EffectsPlayer, MissingClipsAndEmptySetsNeverCrashAndWarnOnce) {
    eng::LogCapture log;
    player->getCoins = nullptr;
    player->playGetCoins();
    player->playGetCoins();
    player->ballInWind = nullptr;
    player->playBallInWind();
    // Two calls without a clip give one warning. The second search text is not part of the first,
    // so the two kinds are counted apart.
    EXPECT_EQ(log.count("playOneShot() with no clip", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("play() with no clip", eng::LogLevel::Warning), 1);
    EXPECT_EQ(audio.voicesInUse(), 0);

    // A ball plays from the sets on its own output: an empty set gives no clip.
    auto& ball = engine.createObject("ball").addComponent<eng::AudioSource>();
    hoop::ClipSet none;
    ball.playOneShot(hoop::randomClip(none, engine.random()), 2.0f);
    ball.playOneShot(hoop::clipAt(player->ballWoofs, 1));
    EXPECT_EQ(ball.oneShotsPlaying(), 0);
    EXPECT_EQ(log.count("playOneShot() with no clip", eng::LogLevel::Warning), 2)
        << "once more, for the ball's own output";
}

TEST_F(EffectsPlayer, RandomClipsComeFromTheSetUniformly) {
    hoop::ClipSet set{hr::test::toneClip("a", 100, 0.1), hr::test::toneClip("b", 200, 0.1),
                      hr::test::toneClip("c", 300, 0.1)};
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const eng::ClipPtr& c = hoop::randomClip(set, engine.random());
        for (int k = 0; k < 3; ++k)
            seen[k] += c == set[static_cast<size_t>(k)];
    }
    // Each clip is expected 1000 times in 3000 draws with a standard deviation of about 26, so 850
    // leaves almost six deviations of room for chance.
    for (int n : seen)
        EXPECT_GT(n, 850);
    EXPECT_EQ(hoop::clipAt(set, 1), set[1]);
    EXPECT_EQ(hoop::clipAt(set, 3), nullptr);
}

TEST(EffectsPlayerSetup, WithoutAnOutputOnItsObjectItAddsOne) {
    eng::Engine engine;
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    // Capturing starts before the component is added, because the message is logged while it sets
    // itself up.
    eng::LogCapture log;
    auto& player = engine.createObject("bare").addComponent<TalSoundController>();
    ASSERT_NE(player.thisAudio, nullptr);
    EXPECT_EQ(player.thisAudio, player.object().getComponent<eng::AudioSource>());
    EXPECT_TRUE(log.contains("no audio source on the object"));
    player.button = hr::test::toneClip("b", 440, 0.1);
    player.playButton();
    EXPECT_EQ(player.thisAudio->oneShotsPlaying(), 1);
}

}  // namespace
