#pragma once
// Internal: the Bullet objects behind one PhysicsWorld, built in dependency order and
// torn down in reverse.
#include <algorithm>
#include <cmath>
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

// Sweep and prune suits a court: a few dozen objects that mostly stand still (or slide
// a little each step) and a handful of balls, each passing a few box edges a step. It
// finds a moving ball's new pairs from the edges it crosses; Bullet's default tree
// broadphase searched the whole tree for every ball every step (6 % of a game).
inline btVector3 broadphaseCorner(float halfExtent) {
    const btScalar h = std::isfinite(halfExtent) && halfExtent > 1 ? halfExtent : 100;
    return btVector3(h, h, h);
}

struct WorldImpl {
    WorldImpl(float broadphaseHalfExtent, int maxObjects)
        : config(collisionInfo()),
          dispatcher(&config, currentStep),
          capacity(std::clamp(maxObjects, 1, 65000)),
          // Handle 0 is the sweep's sentinel.
          broadphase(-broadphaseCorner(broadphaseHalfExtent),
                     broadphaseCorner(broadphaseHalfExtent),
                     static_cast<unsigned short>(capacity + 1)),
          world(&dispatcher, &broadphase, &solver, &config) {}

    // Whether the broadphase can take `count` more objects.
    bool roomFor(int count) const { return broadphase.getNumHandles() + count <= capacity; }

    std::uint64_t currentStep = 1;  // the step being run, or the next one between steps
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    int capacity;  // collision objects the broadphase holds
    btAxisSweep3 broadphase;
    PairFilter filter;
    ContactSolver solver;
    DynamicsWorld world;
    ContactTracker contacts;
};

}  // namespace eng::detail
