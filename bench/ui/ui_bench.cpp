// The UI event system's frame over 200 widgets with the finger moving: hit-testing,
// enter / exit as it crosses buttons, and dragging the store's paged scroll view.
// Target: <= 20 us per event-system frame and no heap allocation in steady state.
//
// Measured (bench preset, g++ 12 -O3, a shared AMD EPYC host under other load; the
// drag case swings with that load, 8-14 us):
//   BM_EventSystemFrame_ButtonGrid         3.6 us   0 allocs/frame   (200 buttons, 401 graphics)
//   BM_EventSystemFrame_DraggingTheStore   12.8 us  0 allocs/frame   (204 items, 618 graphics)
//   BM_EngineFrame_DraggingTheStore        22.3 us  0 allocs/frame   (the whole engine frame)
#include <cmath>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/ui/ui.hpp"

namespace {

using eng::Vec2;

// A finger held down and moving along a closed path, one point per frame.
class MovingFinger final : public eng::InputSource {
public:
    Vec2 (*path)(int frame) = nullptr;
    int frame = 0;
    void poll(eng::InputFrame& f) override {
        f.pointerDown = frame == 0;
        f.pointerHeld = true;
        f.pointerPosition = path(frame++);
    }
};

// A circle across the grid: crosses a button every few frames.
Vec2 circlePath(int frame) {
    float a = static_cast<float>(frame) * 0.05f;
    return {540 + 380 * std::cos(a), 960 + 700 * std::sin(a)};
}

// Left and right across the middle of the screen: a drag that never ends.
Vec2 swipePath(int frame) {
    float a = static_cast<float>(frame) * 0.03f;
    return {540 + 400 * std::sin(a), 900};
}

struct Scene {
    eng::Engine engine{eng::EngineConfig{}};
    MovingFinger finger;
    eng::UiEventSystem* system = nullptr;
    Scene() {
        engine.input().setSource(&finger);
        system = &eng::ui::ensureEventSystem(engine);
    }
    void warmUp() {
        for (int i = 0; i < 120; ++i)
            engine.frame();
    }
    // What the event system does in one frame, with that frame's input.
    void eventFrame() {
        engine.input().beginFrame();
        system->earlyUpdate();
    }
};

// 200 buttons with labels (400 graphics, 200 raycast targets) in a 10 x 20 grid over a
// background panel.
void buildButtonGrid(Scene& s) {
    auto& canvas = eng::ui::createCanvas(s.engine, "Canvas");
    auto& bg = eng::ui::createImage(canvas, "bg", eng::ui::fill());
    auto& grid = bg.object().addComponent<eng::GridLayoutGroup>();
    grid.cellSize = {100, 90};
    grid.spacing = {6, 6};
    grid.columns = 10;
    grid.childAlignment = eng::TextAnchor::MiddleCenter;
    for (int i = 0; i < 200; ++i) {
        auto& b =
            eng::ui::createButton(bg, "button" + std::to_string(i), {}, nullptr, std::to_string(i));
        b.onClick.add([] {});
    }
}

// The store: a paged scroll view of 34 pages, six items each (an image button with an
// icon and a price label; 204 items, 408 raycast targets), an indicator row of toggles.
void buildStore(Scene& s) {
    auto& canvas = eng::ui::createCanvas(s.engine, "Canvas");
    auto& view = eng::ui::createPagedScrollView(canvas, "view", {.size = {1080, 1400}});
    for (int p = 0; p < 34; ++p) {
        auto& page = eng::ui::createRect(*view.content, "page" + std::to_string(p));
        auto& grid = page.object().addComponent<eng::GridLayoutGroup>();
        grid.cellSize = {300, 400};
        grid.spacing = {30, 40};
        grid.columns = 3;
        grid.childAlignment = eng::TextAnchor::MiddleCenter;
        for (int i = 0; i < 6; ++i) {
            auto& item = eng::ui::createButton(page, "item", {});
            eng::ui::createImage(item, "icon", {.size = {200, 200}});
            eng::ui::createText(
                item, "price", {.anchors = eng::ui::Anchors::bottom(), .position = {0, 40}}, "100");
        }
    }
    auto& marks = eng::ui::createToggleGroup(
        canvas, "marks",
        {.anchors = eng::ui::Anchors::bottom(), .position = {0, 150}, .size = {600, 60}});
    marks.object().addComponent<eng::HorizontalLayoutGroup>().spacing = 20;
    for (int i = 0; i < 4; ++i)
        eng::ui::createToggle(marks, "mark", {.size = {40, 40}}, &marks, i == 0);
}

void reportAllocs(benchmark::State& state, const hr::bench::AllocCounter& allocs) {
    state.counters["allocs/frame"] = allocs.perIteration(state);
}

void BM_EventSystemFrame_ButtonGrid(benchmark::State& state) {
    Scene s;
    s.finger.path = circlePath;
    buildButtonGrid(s);
    s.warmUp();
    hr::bench::AllocCounter allocs;
    int hoverChanges = 0;
    for (auto _ : state) {
        eng::Object* before = s.system->hovered();
        s.eventFrame();
        hoverChanges += s.system->hovered() != before;
    }
    reportAllocs(state, allocs);
    state.counters["graphics"] = static_cast<double>(s.system->graphics().size());
    // The finger really crosses buttons: a new one every few frames.
    state.counters["hoverChanges/frame"] =
        benchmark::Counter(hoverChanges, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EventSystemFrame_ButtonGrid);

void BM_EventSystemFrame_DraggingTheStore(benchmark::State& state) {
    Scene s;
    s.finger.path = swipePath;
    buildStore(s);
    s.warmUp();
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        s.eventFrame();
    reportAllocs(state, allocs);
    state.counters["graphics"] = static_cast<double>(s.system->graphics().size());
    state.counters["dragging"] = s.engine.findComponent<eng::ScrollRect>()->isDragging() ? 1 : 0;
}
BENCHMARK(BM_EventSystemFrame_DraggingTheStore);

// The whole engine frame (with the scroll view's LateUpdate and the layout pass before
// drawing), for scale.
void BM_EngineFrame_DraggingTheStore(benchmark::State& state) {
    Scene s;
    s.finger.path = swipePath;
    buildStore(s);
    s.warmUp();
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        s.engine.frame();
    reportAllocs(state, allocs);
}
BENCHMARK(BM_EngineFrame_DraggingTheStore);

}  // namespace
