#pragma once
// Internal: the predictive contacts of fast bodies (continuous collision), as Bullet's
// btDiscreteDynamicsWorld makes them, with sweeps worked out in closed form.
//
// A body moving farther in a step than its continuous-collision threshold is swept with a
// sphere of its swept radius from where it is to where the step takes it; the closest
// collider it would hit gets a predictive contact (a manifold point at the body's centre
// with the distance it may still travel along the normal, the pair's friction and no
// bounce), which lets the solver stop it there. The candidates, filters and the contact
// are Bullet's own (btDiscreteDynamicsWorld::createPredictiveContactsInternal and its
// closest-not-me callback):
//   - the broadphase hands over every collider whose box meets the swept sphere's path;
//     the callback's filter group and mask, and the dispatcher's needsResponse(body,
//     collider), decide which of them count; the body itself never does;
//   - a collider without contact response is no hit, nor one the body moves away from
//     or across (hit normal · motion >= -the dispatch info's allowed CCD penetration);
//   - the closest hit counts (the first of equal ones, in the broadphase's order).
// Boxes, capsules, spheres and compounds of them are swept by swept_sphere.hpp; any
// other shape goes to Bullet's own single-object sweep. Nothing here allocates, except a
// manifold list that grows past its reserve.
#include <btBulletDynamicsCommon.h>

namespace eng::detail {

// Bullet's ClosestNotMe sweep callback.
class ClosestNotMeSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    ClosestNotMeSweep(const btCollisionObject* me, const btVector3& from, const btVector3& to,
                      btDispatcher* dispatcher, btScalar allowedPenetration)
        : ClosestConvexResultCallback(from, to),
          me_(me),
          dispatcher_(dispatcher),
          allowedPenetration_(allowedPenetration) {}

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override;
    bool needsCollision(btBroadphaseProxy* proxy) const override;

private:
    const btCollisionObject* me_;
    btDispatcher* dispatcher_;
    btScalar allowedPenetration_;
};

// What btCollisionWorld::convexSweepTest does for a sphere of `radius` from `from` to `to`.
// `allowedPenetration` is how far inside a shape's surface the sweep stops.
void sweepSphereThroughWorld(btCollisionWorld& world, btScalar radius, const btTransform& from,
                             const btTransform& to, btCollisionWorld::ConvexResultCallback& result,
                             btScalar allowedPenetration = 0);

// Told of each body's path just before it is swept (the dispatcher's filters use it).
class SweepWatcher {
public:
    virtual void aboutToSweep(const btRigidBody& body, const btVector3& from,
                              const btVector3& to) = 0;

protected:
    ~SweepWatcher() = default;
};

// The predictive contacts of `count` bodies over a step of `dt`, appended to `manifolds`
// (manifolds from the world's dispatcher, released by the caller as Bullet's are).
void addPredictiveContacts(btCollisionWorld& world, btRigidBody* const* bodies, int count,
                           btScalar dt, btAlignedObjectArray<btPersistentManifold*>& manifolds,
                           SweepWatcher* watcher = nullptr);

}  // namespace eng::detail
