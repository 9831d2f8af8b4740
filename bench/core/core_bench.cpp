// Engine core budgets: a headless frame of a busy scene, and a cached resource lookup.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/tween/transform_tweens.hpp"

namespace {

// Trivial per-frame work of the kind a game component does.
struct Drifter : eng::Component {
    float speed = 0.01f;
    // Scaling by deltaTime makes speed units per second, so the drift does not depend on the frame
    // length.
    void Update() override {
        eng::Vec3 p = transform().localPosition();
        p.x += speed * engine().time().deltaTime();
        transform().setLocalPosition(p);
    }
};
struct Counter : eng::Component {
    int frames = 0;
    void Update() override { ++frames; }
    void FixedUpdate() override { ++frames; }
};
struct Follower : eng::Component {
    eng::Ref<eng::Object> target;
    void LateUpdate() override {
        // Writes the whole world position, so a follower with a target loses whatever x its own
        // Drifter added; an empty target leaves the object where it is.
        if (target) transform().setPosition(target->transform().position() + eng::Vec3{0, 1, 0});
    }
};

// Endless by design, so it never leaves the scheduler during the run. It holds a reference to
// ticks, which must stay alive whenever the routine is resumed.
eng::Routine Ticker(int& ticks) {
    for (;;) {
        co_await eng::WaitSeconds(0.25f);
        ++ticks;
    }
}

// 200 objects x 3 components, a few routines and a long tween, stepped frame by frame.
void BM_HeadlessFrame200Objects(benchmark::State& state) {
    eng::Engine engine;
    int ticks = 0;
    eng::Object* previous = nullptr;
    for (int i = 0; i < 200; ++i) {
        eng::Object& o = engine.createObject("obj" + std::to_string(i));
        o.addComponent<Drifter>();
        o.addComponent<Counter>();
        // Links the objects into a chain: obj0 gets null and follows nothing, obj1 follows obj0,
        // and so on up to obj199.
        o.addComponent<Follower>().target = previous;
        previous = &o;
        // Starts ten routines, on obj0, obj20 and so on up to obj180.
        if (i % 20 == 0) o.getComponent<Counter>()->StartRoutine(Ticker(ticks));
    }
    // At 100 units over a million seconds the tween stays active for the whole measurement.
    eng::tween::moveLocal(engine.find("obj0")->transform(), {100, 0, 0}, 1e6f)
        .setEase(eng::Ease::Linear);
    for (int i = 0; i < 120; ++i)
        engine.frame();  // warm up: starts, vector growth

    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        engine.frame();
    // The right side of an assignment is evaluated first, so the count is read before inserting
    // the key can allocate.
    state.counters["allocs/frame"] = allocs.perIteration(state);
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_HeadlessFrame200Objects);

struct Swatch : eng::Resource {
    int value = 7;
};

void BM_ResourceLookupCached(benchmark::State& state) {
    eng::Resources res;
    for (int i = 0; i < 60; ++i)
        res.add("_Grounds/Materials/ground" + std::to_string(i), std::make_shared<Swatch>());
    // Built before counting starts, and within ground0 to ground59, so the lookup hits.
    std::string name = "ground42";
    (void)res.find<Swatch>("_Grounds/Materials/", name);
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(res.find<Swatch>("_Grounds/Materials/", name));
    state.counters["allocs/lookup"] = allocs.perIteration(state);
}
BENCHMARK(BM_ResourceLookupCached);

void BM_ResourceLookupFullPath(benchmark::State& state) {
    eng::Resources res;
    res.add("Ball/classic", std::make_shared<Swatch>());
    // No lookup comes before this, so the first one is counted too.
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(res.find<Swatch>("Ball/classic"));
    state.counters["allocs/lookup"] = allocs.perIteration(state);
}
BENCHMARK(BM_ResourceLookupFullPath);

}  // namespace
