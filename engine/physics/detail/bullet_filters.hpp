#pragma once
// Internal: which collider pairs Bullet looks at, and which of them count as contacts.
//
// Bullet's defaults drop pairs we need (a kinematic ball and a static trigger are both
// "static" to its broadphase, and its dispatcher skips pairs where neither side is
// awake), so the world installs these instead:
//   - a pair with a trigger in it is always examined (whatever the bodies are),
//   - a solid pair is examined when at least one side is a dynamic body,
//   - never two colliders of one body (same object, or a collider on a child of the
//     body's object).
#include <cstdint>

#include "engine/physics/detail/bindings.hpp"

namespace eng::detail {

enum class PairKind { None, Trigger, Solid };

// What a pair of registered colliders is right now.
PairKind classify(const Collider& a, const Collider& b);
// True when both colliders belong to the same body (or the same object).
bool sameAssembly(const Collider& a, const Collider& b);

class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;
};

// A static collider that followed its transform this step wakes the sleeping bodies it
// meets (a sliding basket must not pass through a ball that fell asleep on its path).
class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const std::uint64_t& currentStep)
        : btCollisionDispatcher(config), currentStep_(currentStep) {}
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;

private:
    const std::uint64_t& currentStep_;
};

// Friction and bounciness of two colliders are averaged.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b);
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b);

}  // namespace eng::detail
