// Heap allocations per steady frame on the window path, in each scene: the app's own
// windowed loop (runWindowedLoop: the window's input, the engine frame, the GL renderer,
// the present, the frame-time recorder) on SDL's offscreen driver, the sandbox ad network
// running with its banner, the pictures painted and drawn ahead as the app does. Each
// scene runs until it has settled, then 240 frames are counted. Target: 0 everywhere.
//
//   SDL_VIDEODRIVER=offscreen ./build/bench/bench/render/bench_window_path
//   HR_ALLOC_TRACE=1 ...       # prints the stack of each allocation counted
//
// Allocations are counted in every thread of the process; the sound runs on the null
// device (no workers), so what is counted is the frame's own.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/options.hpp"
#include "app/outside_parties.hpp"
#include "app/window_run.hpp"
#include "bench/support/alloc_counter.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/paint_ahead.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/start_scene.hpp"

namespace {

constexpr int kSettleFrames = 180;
constexpr int kMeasuredFrames = 240;

const char* const kScenes[] = {hoop::kStartScene, hoop::kBallScene, hoop::kGameScene};

void BM_WindowPathSteadyFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::string scene = kScenes[state.range(0)];
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("hr-window-path-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);

    hoop::app::AppOptions options;
    options.vsync = false;  // unpaced: the frames as fast as they go
    options.ads = "fill=1,latency=0.05,video=5,autoclose=1";
    options.frameTimes = (data / "frames.txt").string();
    std::string error;
    auto window = hoop::app::openGameWindow(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        eng::EngineConfig config;
        config.assetsDir = HR_ASSETS_DIR;
        config.seed = 7;
        eng::log::setStderrLevel(eng::LogLevel::Warning);
        eng::Engine engine(config);
        engine.setPrefs(eng::openPrefStore(data));
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        if (!hoop::app::attachWindow(engine, *window, options)) {
            state.SkipWithError("no renderer");
            return;
        }
        hoop::registerScenes(engine);
        auto parties = hoop::app::OutsideParties::start(options, engine, true, std::cerr);
        hoop::startInScene(engine, scene);
        hoop::paintAheadForDisplay(engine);
        const auto suspension = hoop::app::suspensionOf(*parties);

        // Settle: the scene's own start (the game's countdown), the pictures drawn ahead,
        // the banner loaded.
        auto settled = [&] {
            if (scene == hoop::kGameScene) {
                auto* g = hoop::TalGameController::data;
                if (!g || g->gameStatus != hoop::GameStatus::Status_Normal) return false;
                g->timeLeft = 40;  // a stage that does not end while we count
            }
            return engine.time().frameCount() > static_cast<std::uint64_t>(kSettleFrames);
        };
        hoop::app::runWindowedLoop(engine, *window, options, 2000, suspension, settled);

        // The count covers exactly the measured iterations of the loop: `stop` is asked
        // at the top of each one.
        std::uint64_t before = 0, after = 0;
        int seen = 0;
        for (auto _ : state) {
            seen = 0;
            hoop::app::runWindowedLoop(engine, *window, options, -1, suspension, [&] {
                if (auto* g = hoop::TalGameController::data) g->timeLeft = 40;
                if (seen == 0) before = hr::bench::allocationCount();
                hr::bench::traceAllocations(seen < kMeasuredFrames);
                if (seen == kMeasuredFrames) {
                    after = hr::bench::allocationCount();
                    return true;
                }
                ++seen;
                return false;
            });
        }
        hr::bench::traceAllocations(false);
        state.counters["allocs/frame"] =
            static_cast<double>(after - before) / static_cast<double>(kMeasuredFrames);
        state.counters["allocs"] = static_cast<double>(after - before);
        state.SetLabel(scene + " (" + engine.activeSceneName() + ")");
    }
    window.reset();
    std::filesystem::remove_all(data);
}

BENCHMARK(BM_WindowPathSteadyFrame)
    ->ArgName("scene")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
