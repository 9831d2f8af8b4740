// Mixing cost on the loopback device at 48 kHz: the time to render one second of audio
// with N looping voices (budget: 16 voices in 20 ms, 2 % of a core), and the audio
// system's share of a frame with sounds starting, stealing and ending all the time.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "game/sound/sound_bank.hpp"

namespace {

// A spread of the game's own clips: mono 44.1 kHz, so every voice is also resampled.
std::vector<eng::ClipPtr> gameClips() {
    std::vector<eng::ClipPtr> clips = hoop::SoundBank::shared().effects();
    return clips;
}

void BM_MixOneSecond(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    eng::Engine engine;
    eng::AudioConfig config;
    config.voices = 32;
    config.loopbackSampleRate = 48000;
    config.loopbackRendersEachFrame = false;
    auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback, config);
    if (audio.mode() != eng::AudioMode::Loopback) {
        state.SkipWithError("no loopback device");
        return;
    }
    std::vector<eng::ClipPtr> clips = gameClips();
    for (int i = 0; i < voices; ++i) {
        auto& s = engine.createObject("voice").addComponent<eng::AudioSource>();
        s.clip = clips[static_cast<size_t>(i) % clips.size()];
        s.loop = true;
        s.volume = 0.5f;
        s.pitch = 0.9f + 0.02f * static_cast<float>(i % 10);  // off-rate: the resampler works
        s.play();
    }
    if (audio.voicesInUse() != voices) {
        state.SkipWithError("not every voice started");
        return;
    }
    // Rendered the way a device asks for it: 1024-frame periods.
    std::vector<float> period(2 * 1024);
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        for (int rendered = 0; rendered < 48000; rendered += 1024)
            audio.render(period);
        benchmark::DoNotOptimize(period.data());
    }
    state.counters["allocs/iter"] = allocs.perIteration(state);
    state.counters["voices"] = voices;
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

// Whole frames (1/60 s) on the loopback device rendering each frame's share: a looping
// music track, a looping wind, and a one-shot every few frames on rotating sources, so
// voices are stolen and released in steady state.
void BM_AudioFrame(benchmark::State& state) {
    eng::Engine engine;
    eng::AudioConfig config;
    config.voices = 16;
    auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback, config);
    const hoop::SoundBank& bank = hoop::SoundBank::shared();
    auto& music = engine.createObject("music").addComponent<eng::AudioSource>();
    music.clip = bank.gameTrack();
    music.loop = true;
    music.play();
    auto& wind = engine.createObject("wind").addComponent<eng::AudioSource>();
    wind.clip = bank.windLoop();
    wind.loop = true;
    wind.play();
    std::vector<eng::AudioSource*> balls;
    for (int i = 0; i < 6; ++i)
        balls.push_back(&engine.createObject("ball").addComponent<eng::AudioSource>());
    std::vector<eng::ClipPtr> clips = gameClips();
    for (const eng::ClipPtr& c : clips)
        audio.preload(c);
    engine.runFrames(120);  // warm: every clip uploaded, the pool full

    size_t frame = 0;
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        if (frame % 3 == 0) {
            eng::AudioSource* ball = balls[frame % balls.size()];
            ball->pitch = 0.85f + 0.05f * static_cast<float>(frame % 6);
            ball->playOneShot(clips[frame % clips.size()], 1.5f);
        }
        engine.frame();
        ++frame;
    }
    state.counters["allocs/frame"] = allocs.perIteration(state);
    state.counters["voices"] = audio.voicesInUse();
}
BENCHMARK(BM_AudioFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
