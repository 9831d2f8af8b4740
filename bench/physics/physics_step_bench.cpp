// One fixed physics step of a game scene: six balls in flight toward the basket, the
// court's ~20 static shapes (walls, floor, board, pole, ring, trigger volumes) and the
// 12 × 12 net. Every step is timed on its own; the median and the 99th percentile are
// reported as counters next to the heap allocations per step (ours through operator new
// and Bullet's through its own allocator hook).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderers.hpp"

namespace {

using eng::Vec3;

std::atomic<std::uint64_t> g_bulletAllocations{0};

void* countingAlloc(size_t n) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void countingFree(void* p) {
    std::free(p);
}

// What a ball's game component does on contact: look at the other object's tag.
class TagReader : public eng::Component {
public:
    int ringHits = 0, triggers = 0;
    void OnCollisionEnter(const eng::Collision& c) override {
        ringHits += c.object->compareTag("ring");
    }
    void OnTriggerEnter(eng::Collider& other) override {
        triggers += other.object().name() == "trigger2";
    }
};

struct Court {
    eng::Engine engine;
    eng::PhysicsWorld& world;
    std::vector<eng::Object*> balls;
    int staticShapes = 0;

    Court() : world(engine.addSystem<eng::PhysicsWorld>()) {
        auto box = [&](const char* name, Vec3 at, Vec3 size, bool trigger = false,
                       eng::Object* parent = nullptr) {
            auto& o = engine.createObject(name, parent);
            o.transform().setLocalPosition(at);
            o.addComponent<eng::BoxCollider>(size).setTrigger(trigger);
            ++staticShapes;
            return &o;
        };
        box("floor", {0, -0.5f, 4}, {6, 1, 14});
        box("wall_front", {0, 1, -1}, {6, 4, 0.2f});
        box("wall_back", {0, 3, 11}, {6, 8, 0.2f});
        box("wall_left", {-3, 3, 4}, {0.2f, 8, 14});
        box("wall_right", {3, 3, 4}, {0.2f, 8, 14});
        box("wall_top", {0, 7, 4}, {6, 0.2f, 14});
        box("ramp_left", {-2.5f, 0.1f, 4}, {1, 0.2f, 14});
        box("ramp_right", {2.5f, 0.1f, 4}, {1, 0.2f, 14});
        box("rack", {0, 0.05f, 0.6f}, {2, 0.1f, 1.6f});
        box("PlayZone", {0, 1.5f, 4}, {5.6f, 3, 13}, true);
        box("deadZone_left", {-2.8f, 1, 6}, {0.4f, 2, 8}, true);
        box("deadZone_right", {2.8f, 1, 6}, {0.4f, 2, 8}, true);

        // The basket: board, pole, ring, net and its two trigger volumes.
        auto& basket = engine.createObject("basket");
        basket.transform().setPosition({0, 0, 8});
        box("board", {0, 3.6f, 0.55f}, {1.8f, 1.1f, 0.05f}, false, &basket)->setTag("board");
        box("pole_base", {0, 0.25f, 1.3f}, {0.6f, 0.5f, 0.6f}, false, &basket)->setTag("pole");
        auto& pole = engine.createObject("pole", &basket);
        pole.transform().setLocalPosition({0, 1.8f, 1.3f});
        pole.setTag("pole");
        pole.addComponent<eng::CapsuleCollider>().setRadius(0.08f);
        pole.getComponent<eng::CapsuleCollider>()->setHeight(3.6f);
        ++staticShapes;
        auto& ring = engine.createObject("ring", &basket);
        ring.transform().setLocalPosition({0, 3.1f, 0});
        ring.setTag("ring");
        auto& torus = ring.addComponent<eng::TorusCollider>();
        torus.setMajorRadius(0.25f);
        torus.setTubeRadius(0.02f);
        torus.setSegments(16);
        torus.setMaterial({0.6f, 0.4f});
        ++staticShapes;
        box("trigger1", {0, 3.2f, 0}, {0.3f, 0.1f, 0.3f}, true, &basket);
        box("trigger2", {0, 2.85f, 0}, {0.25f, 0.15f, 0.25f}, true, &basket);
        box("scoreboard", {0, 5.2f, 0.6f}, {1.2f, 0.5f, 0.1f}, false, &basket);

        auto& net = engine.createObject("net", &basket);
        net.transform().setLocalPosition({0, 3.1f, 0});
        net.addComponent<eng::MeshRenderer>();
        auto& cloth = net.addComponent<eng::Cloth>();
        cloth.buildTube({12, 12, 0.25f, 0.15f, 0.45f});

        std::vector<eng::ClothSphereColliderPair> pairs;
        for (int i = 0; i < 6; ++i) {
            auto& b = engine.createObject("ball");
            b.setTag("Basketball");
            b.setLayer(8);
            b.addComponent<eng::SphereCollider>(0.12f).setMaterial({0.7f, 0.5f});
            b.addComponent<eng::Rigidbody>().setMass(0.6f);
            b.addComponent<TagReader>();
            balls.push_back(&b);
            if (i < 5) pairs.push_back({b.getComponent<eng::SphereCollider>(), nullptr});
        }
        cloth.setSphereColliders(pairs);
        for (size_t i = 0; i < balls.size(); ++i)
            throwBall(i);
    }

    // Ball i from its rack slot at the ring: some through the middle, some at the
    // tube, one at the board.
    void throwBall(size_t i) {
        const Vec3 slots[] = {{-0.6f, 1, 0},    {0, 1, 0},       {0.6f, 1, 0},
                              {-0.3f, 1, 0.6f}, {0.3f, 1, 0.6f}, {0, 1, 1.2f}};
        const float aimX[] = {-0.25f, 0, 0.22f, 0.05f, -0.1f, 0};
        const float aimZ[] = {0, 0, 0, 0.2f, -0.24f, 0.45f};
        eng::Object& b = *balls[i];
        b.transform().setPosition(slots[i]);
        auto& body = *b.getComponent<eng::Rigidbody>();
        Vec3 to = Vec3{aimX[i], 3.3f, 8 + aimZ[i]} - slots[i];
        // About 1.1 s of flight, arriving from above.
        const float t = 1.1f, g = 9.81f;
        body.setVelocity({to.x / t, (to.y + 0.5f * g * t * t) / t, to.z / t});
        body.setAngularVelocity({-6, 0, 0});
    }
};

// A player throws one ball after another: each of the six is re-thrown when its
// flight (launch, the basket, the fall under it) is over, the six a sixth of a flight
// apart, so all six are always in the air and they reach the basket one at a time.
constexpr int kFlightSteps = 78;

void advanceFlights(Court& court, int step) {
    for (size_t i = 0; i < court.balls.size(); ++i)
        if ((step + static_cast<int>(i) * (kFlightSteps / 6)) % kFlightSteps == 0)
            court.throwBall(i);
}

void BM_PhysicsStepSixBallsInFlight(benchmark::State& state) {
    btAlignedAllocSetCustom(countingAlloc, countingFree);
    Court court;
    if (state.range(0) == 0) court.engine.find("net")->setActive(false);
    // Warm up: pools, pair caches and vectors reach their working size.
    int step = 0;
    for (; step < 4 * kFlightSteps; ++step) {
        advanceFlights(court, step);
        court.world.fixedStep(0.02f);
    }
    std::vector<double> samples;
    samples.reserve(1 << 20);
    std::uint64_t ourAllocs = 0, bulletAllocs = 0;
    for (auto _ : state) {
        advanceFlights(court, step++);  // not timed: throws between steps
        hr::bench::AllocCounter allocs;
        std::uint64_t bulletBefore = g_bulletAllocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        court.world.fixedStep(0.02f);
        auto t1 = std::chrono::steady_clock::now();
        ourAllocs += allocs.count();
        bulletAllocs += g_bulletAllocations.load(std::memory_order_relaxed) - bulletBefore;
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(seconds);
        if (samples.size() < samples.capacity()) samples.push_back(seconds);
    }
    std::sort(samples.begin(), samples.end());
    auto percentile = [&](double p) {
        return samples.empty()
                   ? 0.0
                   : samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))];
    };
    const double n = static_cast<double>(state.iterations() ? state.iterations() : 1);
    state.counters["median_us"] = percentile(0.5) * 1e6;
    state.counters["p99_us"] = percentile(0.99) * 1e6;
    state.counters["allocs/step"] = static_cast<double>(ourAllocs) / n;
    state.counters["bullet_allocs/step"] = static_cast<double>(bulletAllocs) / n;
    state.counters["static_shapes"] = court.staticShapes;
    int hits = 0, baskets = 0;
    for (auto* b : court.balls) {
        hits += b->getComponent<TagReader>()->ringHits;
        baskets += b->getComponent<TagReader>()->triggers;
    }
    const double flights = n * 6 / kFlightSteps;
    state.counters["ring_hits/flight"] = hits / flights;
    state.counters["trigger2/flight"] = baskets / flights;
    btAlignedAllocSetCustom(std::malloc, std::free);
}
BENCHMARK(BM_PhysicsStepSixBallsInFlight)
    ->ArgName("net")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// The same court with the balls resting in the rack: the cost of a quiet step.
void BM_PhysicsStepAllAsleep(benchmark::State& state) {
    Court court;
    for (auto* b : court.balls)
        b->getComponent<eng::Rigidbody>()->setVelocity({0, 0, 0});
    for (int i = 0; i < 400; ++i)
        court.world.fixedStep(0.02f);
    hr::bench::AllocCounter allocs;
    for (auto _ : state)
        court.world.fixedStep(0.02f);
    state.counters["allocs/step"] = allocs.perIteration(state);
    int asleep = 0;
    for (auto* b : court.balls)
        asleep += b->getComponent<eng::Rigidbody>()->isSleeping();
    state.counters["asleep"] = asleep;
}
BENCHMARK(BM_PhysicsStepAllAsleep)->Unit(benchmark::kMicrosecond);

// The net alone: 12 × 12 particles, nothing near it.
void BM_ClothStep(benchmark::State& state) {
    eng::Engine engine;
    engine.addSystem<eng::PhysicsWorld>();
    auto& o = engine.createObject("net");
    auto& cloth = o.addComponent<eng::Cloth>();
    cloth.buildTube({12, 12, 0.25f, 0.15f, 0.45f});
    for (int i = 0; i < 100; ++i)
        cloth.simulate(0.02f, {0, -9.81f, 0});
    for (auto _ : state)
        cloth.simulate(0.02f, {0, -9.81f, 0});
}
BENCHMARK(BM_ClothStep)->Unit(benchmark::kMicrosecond);

}  // namespace
