// What the loopback device actually mixes: silence at volume 0, overlap, pitch, pause.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hr::test::rms;
using hr::test::toneAmplitude;

eng::AudioConfig mixedBy(eng::AudioMixer mixer) {
    eng::AudioConfig config;
    config.mixer = mixer;
    return config;
}

// Each check holds for both mixers: the engine's own and OpenAL Soft's.
class LoopbackMix : public hr::test::SceneTest,
                    public ::testing::WithParamInterface<eng::AudioMixer> {
protected:
    // Capture starts before any test plays a sound, so times given to the measuring helpers count
    // from the start of the test, or from the latest clearCapture().
    LoopbackMix()
        : audio(engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback, mixedBy(GetParam()))) {
        audio.startCapture(3.0);
        source = &engine.createObject("speaker").addComponent<eng::AudioSource>();
    }

    std::span<const float> mix() const { return audio.captured(); }
    int rate() const { return audio.sampleRate(); }

    eng::AudioSystem& audio;
    eng::AudioSource* source = nullptr;
    // Two well separated frequencies, so each tone's level can be measured while both sound.
    eng::ClipPtr low = hr::test::toneClip("low", 440, 0.5, 0.5);
    eng::ClipPtr high = hr::test::toneClip("high", 1250, 0.5, 0.5);
};

TEST_P(LoopbackMix, RendersEachFramesShareOfRealTime) {
    ASSERT_EQ(audio.mode(), eng::AudioMode::Loopback);
    EXPECT_EQ(rate(), 48000);
    step(60);
    // Each step adds 48000 / 60 = 800 frames, and 60 steps must add up exactly.
    EXPECT_EQ(audio.capturedFrames(), 48000u) << "60 frames of 1/60 s";
    EXPECT_TRUE(hr::test::allZero(mix())) << "nothing played, nothing heard";
}

TEST_P(LoopbackMix, VolumeZeroIsExactlySilentAndOneIsHeard) {
    source->volume = 0;
    source->playOneShot(low);
    runRealSeconds(0.3);
    EXPECT_EQ(source->oneShotsPlaying(), 1) << "the sound runs";
    EXPECT_TRUE(hr::test::allZero(mix())) << "but nothing is heard";

    // Drops the silent stretch, so the window below is timed from the volume change. By then 0.3 s
    // of the 0.5 s tone are gone, leaving enough for another 0.1 s.
    audio.clearCapture();
    source->volume = 1;  // the one in flight is heard again from the end of this frame
    runRealSeconds(0.1);
    // A frame lasts about 0.017 s, so starting at 0.02 skips the one in which the old volume still
    // holds.
    EXPECT_GT(toneAmplitude(mix(), rate(), 440, 0.02, 0.1), 0.2);
}

TEST_P(LoopbackMix, TwoOneShotsSoundTogether) {
    source->playOneShot(low);
    runRealSeconds(0.1);
    // The low tone runs until 0.5 s, so a start at 0.1 s makes the two overlap.
    source->playOneShot(high);
    runRealSeconds(0.2);
    // Both tones in the window after the second began, while the first still sounds.
    double lowLevel = toneAmplitude(mix(), rate(), 440, 0.15, 0.3);
    double highLevel = toneAmplitude(mix(), rate(), 1250, 0.15, 0.3);
    EXPECT_GT(lowLevel, 0.2);
    EXPECT_GT(highLevel, 0.2);
    // And only the first before it.
    EXPECT_LT(toneAmplitude(mix(), rate(), 1250, 0.01, 0.09), 0.01);
}

TEST_P(LoopbackMix, LowerPitchLengthensTheSound) {
    source->pitch = 0.85f;
    source->playOneShot(low);
    // Longer than the stretched sound, 0.5 / 0.85 = about 0.588 s, so its end falls inside the
    // capture.
    runRealSeconds(1.0);
    EXPECT_NEAR(hr::test::lastSoundAt(mix(), rate()), 0.5 / 0.85, 0.01);
    // 440 Hz played at 0.85 is heard at 374 Hz.
    EXPECT_GT(toneAmplitude(mix(), rate(), 374, 0.1, 0.5), 0.2);
    // The original tone must be gone: pitch changes speed and frequency together.
    EXPECT_LT(toneAmplitude(mix(), rate(), 440, 0.1, 0.5), 0.05);
}

TEST_P(LoopbackMix, PausedSourceIsSilentAndGoesOnWhereItStopped) {
    // The ramp grows louder as it plays, so loudness tells the position in the clip.
    auto ramp = hr::test::rampClip("ramp", 1.0, 0.1, 0.9);
    source->clip = ramp;
    source->play();
    runRealSeconds(0.5);
    double before = rms(mix(), rate(), 0.45, 0.5);
    source->pause();
    // Cleared after the pause, as the sound captured so far would spoil the check for exact
    // silence.
    audio.clearCapture();
    runRealSeconds(0.3);
    EXPECT_TRUE(hr::test::allZero(mix()));
    source->unpause();
    audio.clearCapture();
    runRealSeconds(0.1);
    // The ramp is at about 0.48 around 0.475 s and 0.52 around 0.525 s, some 8% apart and within
    // the 10% allowed. A restart would give about 0.12 and fail.
    EXPECT_NEAR(rms(mix(), rate(), 0.0, 0.05), before, before * 0.1)
        << "as loud as where it was held, not the quiet beginning";
}

TEST_P(LoopbackMix, LoopingClipSoundsPastItsLength) {
    source->clip = low;
    source->loop = true;
    source->play();
    runRealSeconds(1.6);
    // With a 0.5 s clip this window lies inside the third pass, 1.0 to 1.5 s.
    EXPECT_GT(toneAmplitude(mix(), rate(), 440, 1.2, 1.4), 0.2);
    source->stop();
    audio.clearCapture();
    runRealSeconds(0.1);
    EXPECT_TRUE(hr::test::allZero(mix()));
}

TEST_P(LoopbackMix, OneShotScaleAboveOneIsLouder) {
    source->volume = 1;
    source->playOneShot(low, 3.0f);
    runRealSeconds(0.2);
    double loud = toneAmplitude(mix(), rate(), 440, 0.05, 0.2);
    audio.clearCapture();
    // The loud one-shot still has 0.3 s to run and would otherwise add to the plain one.
    source->stop();
    source->playOneShot(low, 1.0f);
    runRealSeconds(0.2);
    double plain = toneAmplitude(mix(), rate(), 440, 0.05, 0.2);
    // Comparing the two levels cancels whatever gain the mixer applies to both.
    EXPECT_NEAR(loud / plain, 3.0, 0.05);
}

TEST_P(LoopbackMix, RenderOnDemandMixesTheVoicesInFlight) {
    eng::Engine quiet;
    eng::AudioConfig config = mixedBy(GetParam());
    // Stepping no longer renders, so the mix has to come from the render() call below.
    config.loopbackRendersEachFrame = false;
    auto& manual = quiet.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback, config);
    auto& s = quiet.createObject("speaker").addComponent<eng::AudioSource>();
    s.clip = low;
    s.loop = true;
    s.play();
    // Room for 4800 stereo frames, 0.1 s at 48000 Hz. The fill of 1.0 holds no 440 Hz tone, so a
    // buffer left untouched would fail the check.
    std::vector<float> out(2 * 4800, 1.0f);
    ASSERT_TRUE(manual.render(out));
    EXPECT_GT(toneAmplitude(out, 48000, 440, 0.0, 0.1), 0.2);

    eng::Engine silent;
    auto& none = silent.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    EXPECT_FALSE(none.render(out)) << "only the loopback device renders";
}

INSTANTIATE_TEST_SUITE_P(Mixers, LoopbackMix,
                         ::testing::Values(eng::AudioMixer::Engine, eng::AudioMixer::OpenAL),
                         [](const auto& p) {
                             // Any value other than Engine is named OpenAL here, so a third mixer
                             // needs its own name, as test names must be unique.
                             return p.param == eng::AudioMixer::Engine ? "Engine" : "OpenAL";
                         });

}  // namespace
