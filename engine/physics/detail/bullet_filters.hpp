#pragma once
// Internal: which collider pairs Bullet looks at, and which of them count as contacts.
//
// Bullet's defaults drop pairs we need (a kinematic ball and a static trigger are both
// "static" to its broadphase, and its dispatcher skips pairs where neither side is
// awake), so the world installs these instead:
//   - a pair with a trigger in it is examined every step when at least one side has a
//     body, dynamic or kinematic, awake or asleep,
//   - a solid pair is examined when at least one side is a dynamic body,
//   - two colliders without bodies never meet, nor two colliders of one body (same
//     object, or a collider on a child of the body's object).
#include <cstdint>

#include "engine/physics/detail/bindings.hpp"
#include "engine/physics/detail/predictive_contacts.hpp"
#include "engine/physics/detail/sphere_box.hpp"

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
//
// A ball inside a box trigger would cost Bullet's general convex test a penetration
// depth search every step (it handles sphere-box pairs that way); for triggers only
// overlap matters, so their sphere-box pairs get Bullet's direct sphere-box test (worked
// by our own routine, bit for bit); every other sphere-box pair takes our own direct
// contact (both in sphere_box.hpp).
class Dispatcher final : public btCollisionDispatcher, public SweepWatcher {
public:
    Dispatcher(btCollisionConfiguration* config, const std::uint64_t& currentStep);
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    // While the world sweeps fast bodies (continuous collision), other bodies and the
    // body's own child colliders do not count: sweeps are for thin static shapes, and
    // six balls flying side by side would otherwise sweep against each other every
    // step at a high price.
    // A sweep is also told off a collider whose box lies clear of the swept ball's path
    // (the broadphase hands over everything within the moving basket's wide boxes): it
    // could not have been hit, and its time of impact is the dearest test there is.
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override;
    // Set by the world around its sweeps: the step's length, and no path worked out yet.
    void beginSweeps(btScalar dt) {
        sweeping = true;
        sweepStep_ = dt;
        swept_ = nullptr;
    }
    void endSweeps() { sweeping = false; }
    // The path of the body about to be swept (so it is not worked out again).
    void aboutToSweep(const btRigidBody& body, const btVector3& from, const btVector3& to) override;
    bool sweeping = false;

    btCollisionAlgorithm* findAlgorithm(const btCollisionObjectWrapper* body0,
                                        const btCollisionObjectWrapper* body1,
                                        btPersistentManifold* sharedManifold,
                                        ebtDispatcherQueryType queryType) override;

private:
    // Bullet keeps a pair's contact points from step to step and only refreshes them; a
    // trigger sliding off a ball it overlapped can leave a point behind that reads as an
    // ever deeper overlap. Trigger pairs only need this step's overlap, so their points
    // are cleared before each test.
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    // Whether `other`'s box comes near the path `body` sweeps this step.
    bool nearSweptPath(const btCollisionObject* body, const btCollisionObject* other);

    const std::uint64_t& currentStep_;
    btScalar sweepStep_ = 0;
    const btCollisionObject* swept_ = nullptr;  // the body whose path is below
    btVector3 pathLo_, pathHi_;
    btManifoldArray scratch_;
    SphereBoxAlgorithm::CreateFunc sphereBox_;  // trigger pairs
    SphereBoxAlgorithm::CreateFunc boxSphere_;
    SphereBoxAlgorithm::CreateFunc solidSphereBox_;
    SphereBoxAlgorithm::CreateFunc solidBoxSphere_;
};

// Bullet's world, telling the dispatcher when it runs its sweeps.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(Dispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), dispatcher_(*d) {
        m_predictiveManifolds.reserve(64);
    }

protected:
    void createPredictiveContacts(btScalar dt) override;
    void integrateTransforms(btScalar dt) override;
    // Where each body would be at the step's end without contacts, which Bullet only
    // reads to widen the body's broadphase box for the sweeps.
    void predictUnconstraintMotion(btScalar dt) override;

private:
    Dispatcher& dispatcher_;
};

// Friction and bounciness of two colliders are averaged.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b);
btScalar averageRollingFriction(const btCollisionObject* a, const btCollisionObject* b);
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b);

}  // namespace eng::detail
