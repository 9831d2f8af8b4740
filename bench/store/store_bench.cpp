// The ball store headless: one frame while a finger drags a page back and forth (the
// scroll view, the page view, the marks, the coin bar, the turning preview, the event
// system), and the first frame after the scene load, pictures to paint included (the
// process's picture cache is emptied first, so every load paints as a first opening
// does).
//
// Budgets: a dragging frame 30 us with 0 allocations; the first frame after the load
// 30 ms. Compare figures only within one run.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/art/store_picture.hpp"
#include "game/config/table_check.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"
#include "game/store/page_view.hpp"
#include "game/store/store_page_manager.hpp"
#include "game/store/store_pictures.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A finger held on the grid, swinging left and right by half a page, every frame.
class DraggingFinger final : public eng::InputSource {
public:
    eng::Vec2 centre{};
    bool held = false;
    int frame = 0;
    void poll(eng::InputFrame& f) override {
        f.pointerDown = held && !f.pointerHeld;
        f.pointerUp = !held && f.pointerHeld;
        f.pointerHeld = held;
        const float swing = 300 * std::sin(static_cast<float>(frame++) * 0.05f);
        f.pointerPosition = centre + eng::Vec2{swing, 0};
    }
};

eng::EngineConfig benchConfig() {
    eng::EngineConfig c;
    c.assetsDir = HR_BENCH_ASSETS_DIR;
    return c;
}

struct Store {
    eng::Engine engine{benchConfig()};
    DraggingFinger finger;
    Store() {
        eng::log::setStderrLevel(eng::LogLevel::Warning);
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        if (auto fault = hoop::validateTables(engine.resources())) {
            std::fprintf(stderr, "store_bench: %s\n", fault->c_str());
            std::exit(1);
        }
        hoop::registerScenes(engine);
        eng::Engine::BuildScope scope(engine);
        hoop::buildPersistentServices(engine);
    }
    bool open() { return engine.loadSceneNow(hoop::kBallScene); }
};

double percentile(std::vector<double>& v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_StoreFrameWhileDragging(benchmark::State& state) {
    Store s;
    if (!s.open()) {
        state.SkipWithError("no store scene");
        return;
    }
    s.engine.input().setSource(&s.finger);
    s.engine.runFrames(2);
    if (auto* pictures = s.engine.findComponent<hoop::StorePictures>()) pictures->finishAll();
    s.engine.runFrames(60);  // past the view's start delay
    auto* view = hoop::StorePageManager::s_instance->pageView.get();
    s.finger.centre = view->object().getComponent<eng::RectTransform>()->worldRect().center();
    s.finger.held = true;
    s.engine.runFrames(30);  // the drag has begun; let every buffer reach its size
    if (!view->isDrag) {
        state.SkipWithError("the finger did not start a drag");
        return;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.engine.frame();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const benchmark::Counter frameAllocs = allocs.perIteration(state);
    state.counters["median_us"] = percentile(times, 0.5);
    state.counters["p99_us"] = percentile(times, 0.99);
    state.counters["allocs/frame"] = frameAllocs;
}
BENCHMARK(BM_StoreFrameWhileDragging)->Iterations(20000);

void BM_StoreFirstFrameAfterLoad(benchmark::State& state) {
    std::optional<Store> s;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset();
        hoop::art::forgetStorePictures();
        s.emplace();  // a fresh engine: none of its resources looked up yet
        state.ResumeTiming();
        auto t0 = Clock::now();
        s->open();
        s->engine.frame();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["max_ms"] = percentile(times, 1.0);
}
BENCHMARK(BM_StoreFirstFrameAfterLoad)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
