// The engine's own mixer, driven directly: what each frame of the mix holds for clips of
// either format and channel count, at the mix's rate and at another, looping or not;
// a device-side stream that starves plays silence and goes on where it was; and a device
// on SDL's (dummy) output plays a clip to its end on SDL's thread, and one SDL cannot
// open leaves SDL's driver running.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/software_mixer.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::ClipPtr;
using eng::audio_detail::SoftwareMixer;

constexpr float kMono = 0.70710678f;

// Frames that all differ, in 16 bits (exact as floats over 32768) or as floats.
std::vector<std::int16_t> ramp16(size_t samples) {
    std::vector<std::int16_t> s(samples);
    for (size_t i = 0; i < samples; ++i)
        s[i] = static_cast<std::int16_t>((static_cast<int>(i * 3571) % 20000) - 10000);
    return s;
}

struct ClipCase {
    const char* name;
    int channels;
    bool floats;
    int clipRate;  // the mix runs at 44100
    float gain;
    bool loop;
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

ClipPtr makeClip(const ClipCase& c, size_t frames) {
    auto s = ramp16(frames * static_cast<size_t>(c.channels));
    if (!c.floats) return eng::AudioClip::fromInt16(c.name, c.channels, c.clipRate, s);
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        f[i] = static_cast<float>(s[i]) / 32768.0f * 1.5f;  // floats may pass 1
    return eng::AudioClip::fromFloat(c.name, c.channels, c.clipRate, std::move(f));
}

// The clip's sample as a float, whichever format holds it.
float sampleOf(const ClipPtr& clip, size_t frame, int channel) {
    size_t i = frame * static_cast<size_t>(clip->channels()) +
               static_cast<size_t>(clip->channels() == 2 ? channel : 0);
    if (clip->format() == eng::SampleFormat::Int16)
        return static_cast<float>(clip->samples16()[i]) / 32768.0f;
    return clip->samplesFloat()[i];
}

class MixedClip : public testing::TestWithParam<ClipCase> {};

TEST_P(MixedClip, HoldsTheClipsFramesAtItsGainAndSide) {
    const ClipCase& c = GetParam();
    constexpr size_t kFrames = 300;
    ClipPtr clip = makeClip(c, kFrames);
    SoftwareMixer mixer("test", 2, 44100, true);
    ASSERT_TRUE(mixer.start(1, clip, c.loop, c.gain, 1.0f));
    // Clip frames per mix frame: 1, or 1/2 for a clip at half the rate.
    const size_t per = static_cast<size_t>(44100 / c.clipRate);
    const size_t heard = kFrames * per;
    std::vector<float> out(2 * (heard + 200), 99.0f);
    mixer.render(out);
    const float side = c.channels == 2 ? 1.0f : kMono;
    for (size_t i = 0; i < heard; ++i)
        for (int ch = 0; ch < 2; ++ch) {
            // A mix frame between two clip frames is their mean; after the last one comes
            // the first again (looping) or silence.
            size_t k = i / per;
            float a = sampleOf(clip, k, ch);
            float b = k + 1 < kFrames ? sampleOf(clip, k + 1, ch)
                                      : (c.loop ? sampleOf(clip, 0, ch) : 0.0f);
            float want = i % per == 0 ? a : 0.5f * (a + b);
            ASSERT_NEAR(out[2 * i + static_cast<size_t>(ch)], c.gain * side * want, 1e-6f)
                << "frame " << i << " channel " << ch;
        }
    for (size_t i = heard; i < heard + 200; ++i) {
        float l = out[2 * i], r = out[2 * i + 1];
        if (c.loop) {
            // Round again from the clip's start.
            ASSERT_NEAR(l, out[2 * (i - heard)], 1e-6f) << "frame " << i;
            ASSERT_NEAR(r, out[2 * (i - heard) + 1], 1e-6f) << "frame " << i;
        } else {
            ASSERT_EQ(l, 0.0f) << "frame " << i;
            ASSERT_EQ(r, 0.0f) << "frame " << i;
        }
    }
    EXPECT_EQ(mixer.finished(1), !c.loop);
    EXPECT_FALSE(mixer.finished(0)) << "a voice with nothing on it is not over";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, MixedClip,
    testing::Values(ClipCase{"Mono16", 1, false, 44100, 1.0f, false},
                    ClipCase{"Stereo16", 2, false, 44100, 1.0f, false},
                    ClipCase{"MonoFloatLouder", 1, true, 44100, 2.5f, false},
                    ClipCase{"StereoFloatQuieter", 2, true, 44100, 0.25f, false},
                    ClipCase{"MonoLooping", 1, false, 44100, 1.0f, true},
                    ClipCase{"StereoAtHalfRate", 2, false, 22050, 1.0f, false},
                    ClipCase{"MonoAtHalfRateLooping", 1, false, 22050, 0.5f, true}),
    hr::test::CaseName{});

TEST(SoftwareMixer, PitchPositionPauseAndSeekMoveThroughTheClip) {
    ClipPtr clip = makeClip({"c", 1, false, 44100, 1, false}, 44100);
    SoftwareMixer mixer("test", 1, 44100, true);
    ASSERT_TRUE(mixer.start(0, clip, false, 1.0f, 2.0f));
    std::vector<float> out(2 * 4410);
    mixer.render(out);
    EXPECT_NEAR(mixer.position(0), 0.2, 1e-6) << "pitch 2: 0.1 s of mix is 0.2 s of clip";
    mixer.pause(0);
    mixer.render(out);
    EXPECT_TRUE(hr::test::allZero(out)) << "a paused voice is silent";
    EXPECT_NEAR(mixer.position(0), 0.2, 1e-6) << "and holds its place";
    mixer.resume(0);
    mixer.setPitch(0, 1.0f);
    mixer.seek(0, 0.5);
    mixer.render(std::span(out).first(2));
    EXPECT_NEAR(out[0], kMono * sampleOf(clip, 22050, 0), 1e-6f) << "plays on from the seek";
    mixer.seek(0, 0.99);
    mixer.render(out);
    EXPECT_TRUE(mixer.finished(0));
    mixer.stop(0);
    EXPECT_FALSE(mixer.finished(0));
    EXPECT_EQ(mixer.position(0), 0.0);
}

// A stream whose frames come only once the test lets them: a worker that is late.
class GatedStream final : public eng::PcmStream {
public:
    GatedStream(std::shared_ptr<std::atomic<bool>> open, std::vector<std::int16_t> samples)
        : open_(std::move(open)), samples_(std::move(samples)) {}
    bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop) override {
        while (!open_->load()) {
            if (stop.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (std::int16_t& s : out) {
            s = samples_[at_];
            at_ = (at_ + 1) % samples_.size();
        }
        return true;
    }
    void seek(size_t frame) override { at_ = frame % samples_.size(); }

private:
    std::shared_ptr<std::atomic<bool>> open_;
    std::vector<std::int16_t> samples_;
    size_t at_ = 0;
};

TEST(SoftwareMixer, ADeviceStreamThatStarvesIsSilentThenGoesOnWhereItWas) {
    constexpr size_t kFrames = 20000;
    const std::vector<std::int16_t> samples = ramp16(kFrames);
    auto open = std::make_shared<std::atomic<bool>>(false);
    ClipPtr clip = eng::AudioClip::streamed("late", 1, 44100, kFrames, [open, samples] {
        return std::make_unique<GatedStream>(open, samples);
    });
    ASSERT_TRUE(clip);
    SoftwareMixer device("device", 1, 44100, false);
    ASSERT_TRUE(device.start(0, clip, false, 1.0f, 1.0f));
    std::vector<float> out(2 * 512);
    for (int i = 0; i < 3; ++i) {
        device.render(out);
        EXPECT_TRUE(hr::test::allZero(out)) << "nothing made yet: a gap, not a wait";
    }
    EXPECT_EQ(device.position(0), 0.0);
    EXPECT_FALSE(device.finished(0)) << "starved, not over";
    open->store(true);
    // The worker catches up; the first frames heard are the clip's first.
    bool heard = false;
    for (int i = 0; i < 2000 && !heard; ++i) {
        device.render(std::span(out).first(2));
        heard = out[0] != 0.0f;
        if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(heard) << "the stream never came through";
    EXPECT_NEAR(out[0], kMono * static_cast<float>(samples[0]) / 32768.0f, 1e-6f);
    device.render(std::span(out).first(2));
    EXPECT_NEAR(out[0], kMono * static_cast<float>(samples[1]) / 32768.0f, 1e-6f);
}

TEST(SoftwareMixer, PlaysOnSdlsOutputToTheClipsEnd) {
    // SDL's dummy output: no sound card needed, and it asks for the mix in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::Engine engine;
    eng::AudioConfig config;
    config.voices = 4;
    auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Device, config);
    ASSERT_EQ(audio.mode(), eng::AudioMode::Device);
    EXPECT_NE(audio.deviceName().find("SDL dummy"), std::string::npos) << audio.deviceName();
    auto& s = engine.createObject("speaker").addComponent<eng::AudioSource>();
    s.clip = hr::test::toneClip("t", 440, 0.15);
    s.play();
    engine.runFrames(1);
    ASSERT_TRUE(s.isPlaying());
    // Generous: the machine may be loaded; the clip lasts 0.15 s of real time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    double furthest = 0;
    while (s.isPlaying() && std::chrono::steady_clock::now() < until) {
        furthest = std::max(furthest, static_cast<double>(s.time()));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.runFrames(1);
    }
    EXPECT_FALSE(s.isPlaying()) << "SDL's thread mixed it to its end";
    EXPECT_GT(furthest, 0.0) << "its position moved on the way";
}

// A named output SDL does not have: the engine falls back past it, and SDL's driver is
// left running for the rest of the process (stopping ALSA's would wait for its hotplug
// thread), still able to open the default output.
TEST(SoftwareMixer, AnOutputSdlCannotOpenLeavesItsDriverRunning) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        eng::Engine engine;
        eng::AudioConfig config;
        config.voices = 2;
        config.deviceName = "no such output";
        auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Device, config);
        EXPECT_EQ(audio.deviceName().find("SDL"), std::string::npos)
            << "SDL opened an output it does not have: " << audio.deviceName();
    }
    ASSERT_NE(SDL_GetCurrentAudioDriver(), nullptr) << "the driver was stopped";
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    eng::Engine engine;
    eng::AudioConfig config;
    config.voices = 2;
    auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Device, config);
    EXPECT_NE(audio.deviceName().find("SDL dummy"), std::string::npos) << audio.deviceName();
}

}  // namespace
