// What the synthesized sounds cost: every effect (made on a start-up worker for a sound
// device, on first play otherwise), and each music track.
#include <benchmark/benchmark.h>

#include "game/sound/sound_bank.hpp"
#include "game/sound/synth/music.hpp"

namespace {

void BM_SynthesizeEveryEffect(benchmark::State& state) {
    size_t clips = 0;
    for (auto _ : state) {
        hoop::SoundBank bank;
        const auto all = bank.effects();
        for (const auto& c : all)
            c->load();
        clips = all.size();
        benchmark::DoNotOptimize(bank);
    }
    state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_SynthesizeEveryEffect)->Unit(benchmark::kMillisecond);

void BM_SynthesizeMenuTrack(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(hoop::synth::menuTrack());
    state.counters["seconds"] = static_cast<double>(hoop::synth::menuTrackFrames()) / 44100;
}
BENCHMARK(BM_SynthesizeMenuTrack)->Unit(benchmark::kMillisecond);

void BM_SynthesizeGameTrack(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(hoop::synth::gameTrack());
    state.counters["seconds"] = static_cast<double>(hoop::synth::gameTrackFrames()) / 44100;
}
BENCHMARK(BM_SynthesizeGameTrack)->Unit(benchmark::kMillisecond);

}  // namespace
