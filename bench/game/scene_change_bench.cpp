// A scene change as the player makes it: the play button in the start menu, to the end
// of the game scene's first frame (the old scene torn down, the court, the basket, the
// rack and the panels built, every Awake and Start run). Headless, on the null renderer:
// what is measured is the game's own work, not the GPU upload of a first draw.
//
// The first change of the process paints the court's pictures; every later one must find
// them painted (court_pictures_reused = 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/renderers.hpp"
#include "game/config/table_check.hpp"
#include "game/menus/start_ui_controller.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/start_scene.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The floor's first material's picture, or null.
const void* floorPicture(eng::Engine& engine) {
    eng::Object* floor = engine.find("Floor");
    auto* look = floor ? floor->getComponent<eng::MeshRenderer>() : nullptr;
    if (!look || look->materials.empty() || !look->materials[0]) return nullptr;
    return look->materials[0]->mainTexture.get();
}

void BM_StartMenuToFirstGameFrame(benchmark::State& state) {
    eng::log::setStderrLevel(eng::LogLevel::Warning);
    eng::EngineConfig config;
    config.assetsDir = HR_BENCH_ASSETS_DIR;
    eng::Engine engine(config);
    engine.addSystem<eng::PhysicsWorld>();
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    if (auto fault = hoop::validateTables(engine.resources())) {
        std::fprintf(stderr, "scene_change_bench: %s\n", fault->c_str());
        std::exit(1);
    }
    hoop::registerScenes(engine);
    hoop::startInScene(engine, hoop::kStartScene);
    engine.frame();

    auto change = [&] {
        hoop::StartUIController::s_instance->playBtnCallback();
        engine.frame();  // the load happens at the end of this frame
        engine.frame();  // the game scene's first frame
    };
    auto back = [&] {
        engine.loadSceneNow(hoop::kStartScene);
        engine.frame();
    };

    // The first change of the process paints the court.
    const auto cold0 = Clock::now();
    change();
    const double coldMs = std::chrono::duration<double, std::milli>(Clock::now() - cold0).count();
    const void* firstPicture = floorPicture(engine);
    back();

    std::vector<double> ms;
    bool reused = firstPicture != nullptr;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        change();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        state.PauseTiming();
        reused = reused && floorPicture(engine) == firstPicture;
        if (engine.activeSceneName() != hoop::kGameScene) state.SkipWithError("not in the game");
        back();
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
    };
    state.counters["median_ms"] = pct(0.5);
    state.counters["p99_ms"] = pct(0.99);
    state.counters["first_ms"] = coldMs;
    state.counters["court_pictures_reused"] = reused ? 1 : 0;
}
BENCHMARK(BM_StartMenuToFirstGameFrame)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
