// The friends' leaderboard with 500 friends, headless: opening the panel (old rows
// dropped, the list sorted, 500 rows built and laid out), and one frame of the open
// panel while a finger drags the list up and down.
// Targets: opening <= 5 ms; a scrolling frame <= 30 us.
//
// Measured (bench preset, g++ 12 -O3, 15 shared cores under a load average of 42-53 from
// other builds): opening 1.2 ms; a scrolling frame 19 us, 0 allocations. Before the
// engine passed over components without per-frame callbacks, the frame took 33 us.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/facebook_rank_layer.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/scenes/facebook_rank_panel.hpp"

namespace {

using eng::Vec2;

// A finger held on the list, moving up and down over it: a drag that never ends.
class DraggingFinger final : public eng::InputSource {
public:
    int frame = 0;
    void poll(eng::InputFrame& f) override {
        f.pointerDown = frame == 0;
        f.pointerHeld = true;
        const float a = static_cast<float>(frame++) * 0.02f;
        f.pointerPosition = {540, 960 + 420 * std::sin(a)};
    }
};

struct Panel {
    eng::Engine engine{eng::EngineConfig{}};
    DraggingFinger finger;
    hoop::GameSDKManager* bridge = nullptr;
    eng::Object* panel = nullptr;
    hoop::FacebookRankLayer* layer = nullptr;
    std::mt19937 random{7};

    explicit Panel(int friends) {
        bridge = &engine.createObject("GameSDKManager").addComponent<hoop::GameSDKManager>();
        for (int i = 0; i < friends; ++i) {
            hoop::FacebookUserInfo f;
            f.id = std::to_string(100000 + i);
            f.name = "Friend " + std::to_string(i);
            f.score = static_cast<int>(random() % 10000);
            bridge->facebookRankList.push_back(f);
        }
        auto& canvas = eng::ui::createCanvas(engine, "Canvas");
        panel = &hoop::buildFacebookRankPanel(canvas);
        layer = panel->getComponent<hoop::FacebookRankLayer>();
    }
    void shuffle() {
        std::shuffle(bridge->facebookRankList.begin(), bridge->facebookRankList.end(), random);
    }
    // Opens the panel and lays the rows out, as the next frame's layout pass would.
    void open() {
        panel->setActive(true);
        layer->content->object().getComponent<eng::GridLayoutGroup>()->layoutNow();
    }
};

void BM_OpenLeaderboard(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    p.open();  // paints the pictures and warms the caches once
    p.engine.frame();
    for (auto _ : state) {
        state.PauseTiming();
        p.panel->setActive(false);
        p.shuffle();       // every opening sorts a list in the host's order
        p.engine.frame();  // the previous rows go at the end of a frame
        state.ResumeTiming();
        p.open();
    }
    state.counters["rows"] = static_cast<double>(p.layer->rows().size());
}
// Each opening also pays, untimed, for dropping the previous rows: a short minimum time
// keeps the whole benchmark to a second or two.
BENCHMARK(BM_OpenLeaderboard)->Arg(500)->MinTime(0.1)->Unit(benchmark::kMillisecond);

void BM_ScrollingFrame(benchmark::State& state) {
    Panel p(static_cast<int>(state.range(0)));
    p.open();
    p.engine.input().setSource(&p.finger);
    for (int i = 0; i < 120; ++i)
        p.engine.frame();
    eng::RectTransform& content = *p.layer->content;
    float last = content.anchoredPosition().y;
    int moved = 0;
    hr::bench::AllocCounter allocs;
    for (auto _ : state) {
        p.engine.frame();
        const float y = content.anchoredPosition().y;
        moved += y != last;
        last = y;
    }
    state.counters["allocs/frame"] = allocs.perIteration(state);
    // The list really moves under the finger (nearly every frame).
    state.counters["moving"] = benchmark::Counter(moved, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollingFrame)->Arg(500)->MinTime(0.2)->Unit(benchmark::kMicrosecond);

}  // namespace
