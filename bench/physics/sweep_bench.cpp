// One ball's predictive sweep through a court's statics: Bullet's own
// (btCollisionWorld::convexSweepTest, a conservative advancement per candidate) against the
// closed form the world uses. The same plain Bullet world, the same paths (at the board,
// at its edge, across the ring's tube, past everything), cycled; time per sweep.
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include "engine/physics/detail/predictive_contacts.hpp"

namespace {

struct Court {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::pair<btVector3, btVector3>> paths;

    Court() {
        box(btVector3(0.9f, 0.6f, 0.025f), btVector3(0, 3.3f, 0.5f));  // board
        box(btVector3(5, 0.5f, 5), btVector3(0, -0.5f, 0));            // floor
        box(btVector3(0.2f, 3, 5), btVector3(5, 3, 0));                // wall
        ring(btVector3(0, 3, 0.2f), 0.23f, 0.01f, 24);
        // A step at 20 units/s, 1/60 s: a third of a unit.
        paths = {{{0.1f, 3.3f, 0.1f}, {0.1f, 3.3f, 0.43f}},     // at the board
                 {{0.3f, 3.95f, 0.1f}, {0.3f, 3.9f, 0.43f}},    // at its top edge
                 {{0.02f, 3.3f, 0.2f}, {0.01f, 2.97f, 0.19f}},  // down through the ring
                 {{0.23f, 3.3f, 0.2f}, {0.23f, 2.97f, 0.2f}},   // on to the ring's tube
                 {{1.5f, 2, 0}, {1.8f, 2.1f, 0}}};              // past everything
    }
    ~Court() {
        for (auto& o : objects)
            world.removeCollisionObject(o.get());
    }
    void add(btCollisionShape* s, const btTransform& at) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(s);
        objects.back()->setWorldTransform(at);
        world.addCollisionObject(objects.back().get());
    }
    void box(btVector3 half, btVector3 at) {
        auto b = std::make_unique<btBoxShape>(half);
        b->setMargin(std::fmin(0.04f, 0.5f * half[half.minAxis()]));
        add(b.get(), btTransform(btQuaternion::getIdentity(), at));
        shapes.push_back(std::move(b));
    }
    void ring(btVector3 at, float major, float tube, int n) {
        const float half = SIMD_PI / float(n);
        const float vertexRadius = 2 * major / (1 + std::cos(half));
        auto part = std::make_unique<btCapsuleShapeZ>(tube, 2 * vertexRadius * std::sin(half));
        auto compound = std::make_unique<btCompoundShape>(true, n);
        for (int i = 0; i < n; ++i) {
            const float phi = (2 * float(i) + 1) * half;
            compound->addChildShape(
                btTransform(btQuaternion(btVector3(0, 1, 0), -phi),
                            btVector3(vertexRadius * std::cos(half) * std::cos(phi), 0,
                                      vertexRadius * std::cos(half) * std::sin(phi))),
                part.get());
        }
        add(compound.get(), btTransform(btQuaternion::getIdentity(), at));
        shapes.push_back(std::move(part));
        shapes.push_back(std::move(compound));
    }
};

constexpr btScalar kSweptRadius = 0.148f;

template <bool kClosedForm>
void BM_BallSweep(benchmark::State& state) {
    Court court;
    btSphereShape cast(kSweptRadius);
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto& [from, to] = court.paths[i++ % court.paths.size()];
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        btCollisionWorld::ClosestConvexResultCallback result(from, to);
        if constexpr (kClosedForm) {
            eng::detail::sweepSphereThroughWorld(court.world, kSweptRadius, a, b, result);
        } else {
            court.world.convexSweepTest(&cast, a, b, result);
        }
        hits += result.hasHit();
        benchmark::DoNotOptimize(result.m_closestHitFraction);
    }
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}

void BM_BallSweepBullet(benchmark::State& state) {
    BM_BallSweep<false>(state);
}
void BM_BallSweepClosedForm(benchmark::State& state) {
    BM_BallSweep<true>(state);
}

BENCHMARK(BM_BallSweepBullet);
BENCHMARK(BM_BallSweepClosedForm);

}  // namespace
