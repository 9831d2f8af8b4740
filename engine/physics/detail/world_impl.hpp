#pragma once
// Internal: the Bullet objects behind one PhysicsWorld, built in dependency order and
// torn down in reverse.
#include <cstdint>

#include "engine/physics/contact_tracker.hpp"
#include "engine/physics/detail/bindings.hpp"
#include "engine/physics/detail/bullet_filters.hpp"
#include "engine/physics/detail/contact_solver.hpp"

namespace eng::detail {

inline btDefaultCollisionConstructionInfo collisionInfo() {
    btDefaultCollisionConstructionInfo info;
    // A court holds a few dozen colliders and at most six balls: a few dozen pairs
    // touch at once. Small pools, allocated (and touched) once; a pair past them would
    // come from the heap.
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct WorldImpl {
    WorldImpl()
        : config(collisionInfo()),
          dispatcher(&config, currentStep),
          world(&dispatcher, &broadphase, &solver, &config) {}

    std::uint64_t currentStep = 1;  // the step being run, or the next one between steps
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    PairFilter filter;
    ContactSolver solver;
    DynamicsWorld world;
    ContactTracker contacts;
};

}  // namespace eng::detail
