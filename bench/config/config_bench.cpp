// Configuration service budgets: the court looks asked for every frame of a game
// (GetGroundMaterials + GetGameBackground: two ball-table lookups, three resource
// lookups by path; target <= 1 us and no heap allocation), and the one-off start-up.
//
// Measured (bench preset, g++ 12 -O2, a shared and noisy 15-core box; two runs):
//   BM_CourtLooksPerFrame              340-350 ns, 0 allocations per frame
//   BM_CourtLooksPerFrameBadBallInUse  355-460 ns, 0 allocations per frame
//   BM_BallMaterial                    24-42 ns, 0 allocations
//   BM_ConfigStartUp                   90-131 ms (painting the twenty ball textures)

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/config/game_config_setup.hpp"
#include "game/config/tal_game_config.hpp"

namespace {

eng::EngineConfig benchConfig() {
    eng::EngineConfig c;
    c.assetsDir = HR_BENCH_ASSETS_DIR;
    return c;
}

void courtLooksPerFrame(benchmark::State& state, int ballInUse) {
    eng::Engine engine(benchConfig());
    hoop::TalGameConfig& config = hoop::addGameConfig(engine.createObject("Persistent"));
    config.UsingBall(ballInUse);
    eng::log::setStderrLevel(eng::LogLevel::Error);  // the fallback warns once per run
    // Warm up: the first calls generate the floor, trim and backdrop.
    benchmark::DoNotOptimize(config.GetGroundMaterials());
    benchmark::DoNotOptimize(config.GetGameBackground());

    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        auto& ground = config.GetGroundMaterials();
        auto& backdrop = config.GetGameBackground();
        benchmark::DoNotOptimize(ground[0].get());
        benchmark::DoNotOptimize(backdrop.get());
    }
    state.counters["allocs/frame"] = allocs.perIteration(state);
    if (!config.groundMaterials[0] || !config.spriteImage) state.SkipWithError("looks missing");
}

void BM_CourtLooksPerFrame(benchmark::State& state) {
    courtLooksPerFrame(state, 12);
}
BENCHMARK(BM_CourtLooksPerFrame);

// A damaged save (no such ball): the looks fall back to ball 1's every frame.
void BM_CourtLooksPerFrameBadBallInUse(benchmark::State& state) {
    courtLooksPerFrame(state, 99);
}
BENCHMARK(BM_CourtLooksPerFrameBadBallInUse);

void BM_BallMaterial(benchmark::State& state) {
    eng::Engine engine(benchConfig());
    hoop::TalGameConfig& config = hoop::addGameConfig(engine.createObject("Persistent"));
    config.UsingBall(20);
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(config.GetBallMaterial().get());
    state.counters["allocs/call"] = allocs.perIteration(state);
}
BENCHMARK(BM_BallMaterial);

// Start-up: tables read, looks registered, the twenty ball textures painted.
void BM_ConfigStartUp(benchmark::State& state) {
    for (auto _ : state) {
        eng::Engine engine(benchConfig());
        benchmark::DoNotOptimize(&hoop::addGameConfig(engine.createObject("Persistent")));
    }
}
BENCHMARK(BM_ConfigStartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
