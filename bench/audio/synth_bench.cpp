// What the synthesized sounds cost: every effect at start-up (budget: well under 100 ms
// in all), and each music track at its first play.
#include <benchmark/benchmark.h>

#include "game/sound/sound_bank.hpp"
#include "game/sound/synth/music.hpp"

namespace {

void BM_SynthesizeEveryEffect(benchmark::State& state) {
    size_t clips = 0;
    for (auto _ : state) {
        hoop::SoundBank bank;
        clips = bank.effects().size();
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
