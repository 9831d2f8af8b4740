// Audio sources and the voice pool. Each case runs on the null device and on the loopback
// device: game logic must see the same states and times whether or not sound is mixed.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::AudioMode;

// The device, whether the clips are streamed (made in chunks as they play) or whole, and
// who mixes a loopback: game logic must see the same states and times either way.
struct SourceCase {
    // The three fields together pick one run of the whole suite. A test body reads the same for
    // each combination, so an expectation that holds on one device only has no place in it.
    AudioMode mode;
    bool streamed;
    // Defaulted so that a case which does not care who mixes can leave it out, as the two
    // null-device cases do.
    eng::AudioMixer mixer = eng::AudioMixer::Engine;
};
// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter of a
// failing case. Without it the struct would be printed as raw bytes.
void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << eng::audioModeName(c.mode) << (c.streamed ? ", streamed clips" : ", whole clips")
        << (c.mixer == eng::AudioMixer::OpenAL ? ", OpenAL" : "");
}

// Frames are 1/60 s; a check one frame after a sound's end is late enough on any device.
constexpr double kFrame = 1.0 / 60.0;

// Each test gets a fresh fixture, and with it its own engine, voice pool and clips, so voice
// counts start from zero. The base class supplies the engine and the stepping; the parameter
// decides the device and the kind of clip.
class AudioSources : public hr::test::SceneTest, public ::testing::WithParamInterface<SourceCase> {
protected:
    AudioSources() {
        eng::AudioConfig config;
        // Small enough for a test to fill: one looping clip and three one-shots, or four looping
        // clips. The pool tests and the "all 4 voices" warning text depend on this number.
        config.voices = 4;
        config.mixer = GetParam().mixer;
        audio = &engine.addSystem<eng::AudioSystem>(GetParam().mode, config);
        if (GetParam().streamed) {
            // The default member initializers have run before this body, so both tones and the log
            // exist by now. Swapping the clips here lets the tests name quarter and blip without
            // knowing whether they are streamed.
            quarter = hr::test::streamedCopy(quarter, log);
            blip = hr::test::streamedCopy(blip, log);
        }
    }
    // Runs after every test body, while the log member is still alive, so each test also checks
    // this rule without saying so.
    ~AudioSources() override {
        // The null device keeps time for a streamed clip without ever making a frame.
        if (GetParam().streamed && GetParam().mode == AudioMode::Null) {
            // Both streamed copies report to the one log, so a single zero covers quarter and blip
            // alike.
            EXPECT_EQ(log->opened, 0);
            EXPECT_EQ(log->framesRead, 0u);
        }
    }

    eng::AudioSource& newSource(const char* name = "speaker") {
        return engine.createObject(name).addComponent<eng::AudioSource>();
    }

    eng::AudioSystem* audio = nullptr;
    // The times in the tests follow from these two lengths: 0.25 s is 15 frames of 1/60 s and 0.1
    // s is 6. Changing either means working out the waits and expected positions again.
    eng::ClipPtr quarter = hr::test::toneClip("quarter", 440, 0.25);
    eng::ClipPtr blip = hr::test::toneClip("blip", 880, 0.1);
    std::shared_ptr<hr::test::StreamLog> log = std::make_shared<hr::test::StreamLog>();
};

TEST_P(AudioSources, RunsOnTheRequestedDevice) {
    // A device that cannot be opened falls back to the null one. Without this check a loopback
    // case could slip to the null device and the other tests might still pass with nothing mixed.
    EXPECT_EQ(audio->mode(), GetParam().mode);
}

TEST_P(AudioSources, ClipPlaysToItsEndThenStops) {
    auto& s = newSource();
    s.clip = quarter;
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    runRealSeconds(0.2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2, 0.01);
    // 0.2 s have been played, so 0.05 s remain; the extra frame takes the total to about 0.267 s,
    // just past the end.
    runRealSeconds(0.05 + kFrame);
    EXPECT_FALSE(s.isPlaying());
    // A finished clip reads as position 0, not as its length, so time() alone cannot tell an ended
    // clip from one that has not started.
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(audio->voicesInUse(), 0) << "the voice went back to the pool";
}

TEST_P(AudioSources, LoopingClipWrapsUntilStopped) {
    auto& s = newSource();
    s.clip = quarter;
    s.loop = true;
    s.play();
    runRealSeconds(0.6);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.1, 0.01) << "0.6 s into a 0.25 s loop";
    s.loop = false;  // takes effect at the end of the frame: the current pass is the last
    // The third pass stood at 0.1 s when loop was cleared, so 0.15 s of it were left. The new
    // setting arrives one frame later, well before the wrap, and 0.2 s run past the end.
    runRealSeconds(0.2);
    EXPECT_FALSE(s.isPlaying());

    s.loop = true;
    s.play();
    runRealSeconds(1.0);
    // Four whole passes have gone by with loop still set, so only stop() can end this. Its effect
    // is checked with no frame in between: the voice is free at once.
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio->voicesInUse(), 0);
}

TEST_P(AudioSources, PitchScalesHowLongAClipLasts) {
    // At pitch 0.5 the clip lasts 30 frames, at 0.85 about 17.6 and at 2.0 it lasts 7.5. The loop
    // therefore checks after 29, 16 and 6 frames, and three frames later at 32, 19 and 9, so each
    // check falls clearly on one side of the end.
    const float pitches[] = {0.5f, 0.85f, 2.0f};
    for (float pitch : pitches) {
        SCOPED_TRACE(pitch);
        auto& s = newSource();
        s.clip = quarter;
        s.pitch = pitch;
        s.play();
        // The last whole frame before the clip's end at this pitch, less one.
        int frames = static_cast<int>(0.25 / pitch / kFrame) - 1;
        step(frames);
        EXPECT_TRUE(s.isPlaying());
        // The position is counted in clip time, not in real time: 6 frames at pitch 2 are 0.1 s of
        // play but 0.2 s of clip.
        EXPECT_NEAR(s.time(), frames * kFrame * pitch, 0.005);
        step(3);
        EXPECT_FALSE(s.isPlaying());
    }
}

TEST_P(AudioSources, PauseHoldsThePlaceAndUnpauseGoesOn) {
    auto& s = newSource();
    s.clip = quarter;
    s.play();
    runRealSeconds(0.1);
    s.pause();
    EXPECT_FALSE(s.isPlaying()) << "a paused source is not playing";
    EXPECT_TRUE(s.isPaused());
    // Read back instead of assumed to be 0.1, so the check after the pause can be far tighter than
    // the check on how far play had got.
    float held = s.time();
    // Twice the clip's length: if the clip went on counting while paused, it would be long over by
    // the time it is unpaused.
    runRealSeconds(0.5);
    EXPECT_NEAR(s.time(), held, 1e-6);
    EXPECT_FALSE(s.isPlaying());

    s.unpause();
    EXPECT_TRUE(s.isPlaying());
    runRealSeconds(0.1);
    EXPECT_NEAR(s.time(), held + 0.1, 0.01);
    runRealSeconds(0.05 + kFrame);
    EXPECT_FALSE(s.isPlaying()) << "0.1 + 0.1 + 0.05 s of play ends a 0.25 s clip";
}

TEST_P(AudioSources, PlayRestartsAPausedOrPlayingClipFromItsBeginning) {
    auto& s = newSource();
    s.clip = quarter;
    s.play();
    runRealSeconds(0.15);
    // Called while the clip still plays and checked before any frame runs, so the restart has to
    // happen inside play() itself.
    s.play();
    EXPECT_LT(s.time(), 0.001f);
    runRealSeconds(0.1);
    s.pause();
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), 0.001f);
    // Three calls to play() and still one voice: a restart takes the place of the source's own
    // clip and does not add a second copy of it.
    EXPECT_EQ(audio->voicesInUse(), 1);
}

TEST_P(AudioSources, SeekingMovesTheClipInFlight) {
    auto& s = newSource();
    s.clip = quarter;
    s.setTime(0.1f);  // nothing in flight: no effect
    EXPECT_EQ(s.time(), 0.0f);
    s.play();
    s.setTime(0.2f);
    EXPECT_NEAR(s.time(), 0.2, 0.001);
    // NaN is taken as the beginning of the clip. The check would also catch a NaN position, since
    // NaN is not less than anything.
    s.setTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_LT(s.time(), 0.001f);
    s.loop = true;
    // The loop flag reaches the sound in flight at the end of a frame. Without this step the seek
    // below would still act on a clip that does not loop, and 0.3 s would not wrap to 0.3 - 0.25 =
    // 0.05 s.
    step();
    s.setTime(0.3f);  // wraps in a loop
    EXPECT_NEAR(s.time(), 0.05, 0.001);
}

TEST_P(AudioSources, OneShotsOverlapTheClipAndEachOther) {
    auto& s = newSource();
    s.clip = quarter;
    s.loop = true;
    s.play();
    s.playOneShot(blip);
    step();
    s.playOneShot(blip, 0.5f);
    EXPECT_EQ(s.oneShotsPlaying(), 2) << "the second did not cut the first off";
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.clip, quarter) << "a one-shot leaves the source's clip alone";
    EXPECT_EQ(s.lastStart().clip, blip);
    EXPECT_FLOAT_EQ(s.lastStart().volumeScale, 0.5f);
    EXPECT_TRUE(s.lastStart().oneShot);
    // Counted from the second blip, which began a frame after the first, so the wait outlasts
    // both.
    runRealSeconds(0.1 + kFrame);
    EXPECT_EQ(s.oneShotsPlaying(), 0) << "one-shots end by themselves";
    EXPECT_TRUE(s.isPlaying());
}

TEST_P(AudioSources, StopEndsTheClipAndTheOneShots) {
    auto& s = newSource();
    s.clip = quarter;
    s.play();
    s.playOneShot(blip);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_EQ(audio->voicesInUse(), 0);
    s.stop();  // nothing in flight: harmless
}

TEST_P(AudioSources, PauseHoldsOneShotsTooAndAOneShotLetsThemGoOn) {
    auto& s = newSource();
    s.playOneShot(blip);
    s.pause();
    EXPECT_TRUE(s.isPaused());
    runRealSeconds(0.5);
    EXPECT_EQ(s.oneShotsPlaying(), 1) << "held, not ended";
    // Starting a one-shot lifts the pause for the whole source. The first blip was held at its
    // very beginning, so both have their full 0.1 s to go from here.
    s.playOneShot(blip);
    EXPECT_FALSE(s.isPaused());
    runRealSeconds(0.1 + kFrame);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
}

TEST_P(AudioSources, VolumeAndPitchReachSoundsInFlightAtTheEndOfTheFrame) {
    auto& s = newSource();
    s.volume = 0.5f;
    s.playOneShot(quarter, 2.0f);
    // The gain is already right when the sound starts, before any frame has run. Only later
    // changes to volume or pitch wait for the end of the frame.
    EXPECT_FLOAT_EQ(audio->voice(0).gain, 1.0f) << "volume 0.5 times scale 2";
    s.volume = 0.25f;
    s.pitch = 1.5f;
    step();
    // The scale of 2 stays with the sound, so the new volume gives 0.25 x 2 = 0.5.
    EXPECT_FLOAT_EQ(audio->voice(0).gain, 0.5f);
    EXPECT_FLOAT_EQ(audio->voice(0).pitch, 1.5f);
}

TEST_P(AudioSources, OutOfRangeSettingsAreClamped) {
    auto& s = newSource();
    // The first three fields go in; the last two are what the voice must then show.
    struct Case {
        float volume, pitch, scale;
        float gain, usedPitch;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Volume 2 gives a gain of 1 and volume -1 or scale -3 a gain of 0; pitch 100 becomes 8 and
    // pitch 0 becomes 0.05. A NaN volume or scale silences the sound, while a NaN or infinite
    // pitch falls back to 1, not to the nearest limit.
    const Case cases[] = {{2.0f, 100.0f, 1.0f, 1.0f, 8.0f},
                          {-1.0f, 0.0f, 1.0f, 0.0f, 0.05f},
                          {nan, nan, 1.0f, 0.0f, 1.0f},
                          {1.0f, inf, nan, 0.0f, 1.0f},
                          {1.0f, 1.0f, -3.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        // Ends the sound of the previous case, so that the next one lands on voice 0 again, the
        // voice read below.
        s.stop();
        s.volume = c.volume;
        s.pitch = c.pitch;
        s.playOneShot(quarter, c.scale);
        EXPECT_FLOAT_EQ(audio->voice(0).gain, c.gain) << c.volume << " x " << c.scale;
        EXPECT_FLOAT_EQ(audio->voice(0).pitch, c.usedPitch) << c.pitch;
    }
}

TEST_P(AudioSources, FullPoolStealsTheOldestOneShot) {
    auto& music = newSource("music");
    music.clip = quarter;
    music.loop = true;
    music.play();
    auto& fx = newSource("fx");
    for (int i = 0; i < 3; ++i) {
        fx.playOneShot(blip);
        // The step gives each blip a different age, so "oldest" has one answer. Three frames pass
        // in all, half of a blip's six, so all three still hold their voices when the pool is
        // counted.
        step();
    }
    ASSERT_EQ(audio->voicesInUse(), 4);
    fx.playOneShot(quarter);  // pool full
    EXPECT_EQ(audio->voicesInUse(), 4);
    EXPECT_EQ(fx.oneShotsPlaying(), 3);
    EXPECT_TRUE(music.isPlaying()) << "a source's own clip is never stolen";
    int quarters = 0, blips = 0;
    for (int i = 0; i < 4; ++i) {
        auto v = audio->voice(i);
        // The music plays the same quarter clip, so without the oneShot test it would be counted
        // too and the total would be 2.
        if (v.oneShot && v.clip == quarter.get()) ++quarters;
        if (v.oneShot && v.clip == blip.get()) ++blips;
    }
    EXPECT_EQ(quarters, 1);
    EXPECT_EQ(blips, 2) << "the first blip, the oldest, gave up its voice";
}

TEST_P(AudioSources, ClipsThatWouldStealAnotherSourcesClipAreDropped) {
    std::vector<eng::AudioSource*> sources;
    for (int i = 0; i < 4; ++i) {
        auto& s = newSource();
        s.clip = quarter;
        s.loop = true;
        s.play();
        sources.push_back(&s);
    }
    // Hides the fixture's stream log of the same name; from here to the end of the test, log means
    // the captured messages.
    eng::LogCapture log;
    auto& late = newSource("late");
    late.clip = blip;
    late.play();
    // Here even a one-shot finds nothing to steal, as all four voices hold other sources' own
    // clips. Both refusals share one warning.
    late.playOneShot(blip);
    EXPECT_FALSE(late.isPlaying());
    EXPECT_EQ(late.oneShotsPlaying(), 0);
    for (auto* s : sources)
        EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(log.count("all 4 voices", eng::LogLevel::Warning), 1) << "said once";
}

TEST_P(AudioSources, DisablingOrDestroyingASourceStopsItsSounds) {
    auto& a = newSource("a");
    a.clip = quarter;
    a.loop = true;
    a.play();
    a.playOneShot(blip);
    a.object().setActive(false);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_EQ(audio->voicesInUse(), 0);

    auto& b = newSource("b");
    b.clip = quarter;
    b.loop = true;
    b.play();
    engine.destroy(&b.object());
    // Destroying is checked after a frame, unlike the deactivation above, which must silence the
    // source at once. The clip loops, so its voice cannot have come free by running out.
    step();
    EXPECT_EQ(audio->voicesInUse(), 0);
}

TEST_P(AudioSources, MissingClipsAndInactiveSourcesWarnOnceAndPlayNothing) {
    eng::LogCapture log;
    auto& s = newSource("quiet");
    s.play();
    s.play();
    s.playOneShot(nullptr);
    s.playOneShot(nullptr, 2);
    EXPECT_EQ(log.count("play() with no clip", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("playOneShot() with no clip", eng::LogLevel::Warning), 1);
    EXPECT_EQ(audio->voicesInUse(), 0);

    s.clip = quarter;
    s.setEnabled(false);
    s.play();
    s.playOneShot(blip);
    // play() and playOneShot() share this warning, whereas the two missing-clip warnings above are
    // counted separately.
    EXPECT_EQ(log.count("while disabled or inactive", eng::LogLevel::Warning), 1);
    EXPECT_EQ(audio->voicesInUse(), 0);

    auto empty = eng::AudioClip::fromInt16("empty", 1, 44100, {});
    s.setEnabled(true);
    s.clip = empty;
    s.play();
    EXPECT_FALSE(s.isPlaying()) << "an empty clip is over as soon as it starts";
    EXPECT_EQ(s.lastStart().clip, empty);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, AudioSources,
    ::testing::Values(SourceCase{AudioMode::Null, false}, SourceCase{AudioMode::Loopback, false},
                      SourceCase{AudioMode::Null, true}, SourceCase{AudioMode::Loopback, true},
                      SourceCase{AudioMode::Loopback, false, eng::AudioMixer::OpenAL},
                      SourceCase{AudioMode::Loopback, true, eng::AudioMixer::OpenAL}),
    [](const auto& p) {
        // GoogleTest allows only letters, digits and underscores here and needs each name to be
        // unique, so the text from PrintTo, with its commas and spaces, would not do. The suffixes
        // keep apart the cases that run on the same device.
        return std::string(eng::audioModeName(p.param.mode)) +
               (p.param.streamed ? "_streamed" : "") +
               (p.param.mixer == eng::AudioMixer::OpenAL ? "_openal" : "");
    });

TEST(AudioWithoutASystem, SourcesWarnOnceAndStaySilent) {
    eng::Engine engine;
    auto& s = engine.createObject("lonely").addComponent<eng::AudioSource>();
    eng::LogCapture log;
    s.clip = hr::test::toneClip("t", 440, 0.1);
    s.play();
    // A second sound after the first was refused: the missing system is still reported only once.
    s.playOneShot(s.clip);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_EQ(log.count("no AudioSystem", eng::LogLevel::Warning), 1);
}

TEST(AudioDevices, AnUnopenableDeviceFallsBackToSilenceWithOneLine) {
    eng::Engine engine;
    eng::LogCapture log;
    eng::AudioConfig config;
    config.deviceName = "no such sound card";
    auto& audio = engine.addSystem<eng::AudioSystem>(AudioMode::Device, config);
    EXPECT_EQ(audio.requestedMode(), AudioMode::Device);
    EXPECT_EQ(audio.mode(), AudioMode::Null);
    // Counts messages of level Info and above, so a second line about the failed device would fail
    // the test whatever its severity.
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Info), 1);
    EXPECT_TRUE(log.contains("the game runs silent"));

    // Play goes on as on any device.
    auto& s = engine.createObject("speaker").addComponent<eng::AudioSource>();
    s.clip = hr::test::toneClip("t", 440, 0.1);
    s.play();
    EXPECT_TRUE(s.isPlaying());
    // Eight frames of 1/60 s are 0.133 s, enough for the 0.1 s clip to end although nothing is
    // heard.
    engine.runFrames(8);
    EXPECT_FALSE(s.isPlaying());
}

// The device opened on a worker during start-up is the one a system opened in place gets.
struct OpeningCase {
    const char* name;
    const char* device;
};

class AudioDeviceOpened : public ::testing::TestWithParam<OpeningCase> {};

// Opens the device in place first and takes the result as the yardstick, so the test need not know
// whether the machine has a sound card. The first engine is gone before the second opening begins,
// so the two do not hold the device at once.
TEST_P(AudioDeviceOpened, AheadPlaysOnWhatOpeningInPlaceGives) {
    eng::AudioConfig config;
    config.deviceName = GetParam().device;
    config.voices = 8;
    std::string placeName;
    AudioMode placeMode{};
    {
        eng::Engine engine;
        auto& audio = engine.addSystem<eng::AudioSystem>(AudioMode::Device, config);
        placeName = audio.deviceName();
        placeMode = audio.mode();
    }
    eng::Engine engine;
    eng::AudioDeviceOpening opening(config);
    // Capturing starts after the opening has been launched, so the one line expected below must be
    // logged from here on, once the system takes the device over.
    eng::LogCapture log;
    auto& audio = engine.addSystem<eng::AudioSystem>(opening);
    EXPECT_EQ(audio.requestedMode(), AudioMode::Device);
    EXPECT_EQ(audio.mode(), placeMode);
    EXPECT_EQ(audio.deviceName(), placeName);
    EXPECT_EQ(audio.voiceCount(), 8);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Info), 1) << "one line, as in place";
    auto& s = engine.createObject("speaker").addComponent<eng::AudioSource>();
    s.clip = hr::test::toneClip("t", 440, 0.1);
    s.play();
    EXPECT_TRUE(s.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioDeviceOpened,
                         ::testing::Values(OpeningCase{"TheDefaultOutput", ""},
                                           OpeningCase{"AnUnopenableOne", "no such sound card"}),
                         hr::test::CaseName{});

}  // namespace
