/*
 * Stops fast bodies from passing through thin shapes by giving them a contact before they touch.
 * addPredictiveContacts picks the active dynamic bodies that move far enough this step and sends a
 * sphere along each one's path. PathWalk receives the colliders the broadphase finds there and
 * tests them, while ClosestNotMeSweep filters them and keeps the nearest hit. That hit becomes a
 * one-point manifold for the solver. The watcher has to hear of a body before its sweep starts,
 * because the filter consults the dispatcher during the walk.
 */
#include "engine/physics/detail/predictive_contacts.hpp"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/physics/detail/swept_sphere.hpp"

namespace eng::detail {
namespace {

// The broadphase's walk along the swept path, as btCollisionWorld's own sweep callback
// sets it up; each collider it hands over is swept here.
class PathWalk final : public btBroadphaseRayCallback {
public:
    // Needs a motion longer than zero, since normalized() divides by its length; the threshold
    // test in addPredictiveContacts ensures that.
    PathWalk(const btConvexShape& cast, const btTransform& from, const btTransform& to,
             btScalar radius, btScalar allowedPenetration,
             btCollisionWorld::ConvexResultCallback& result)
        : cast_(cast), from_(from), to_(to), result_(result) {
        sweep_.from = from.getOrigin();
        sweep_.motion = to.getOrigin() - from.getOrigin();
        sweep_.radius = radius;
        sweep_.allowedPenetration = allowedPenetration;
        const btVector3 dir = sweep_.motion.normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis without motion gets a huge inverse instead of a division by zero.
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // dir has unit length, so this is the path's length in world units: motion (3, 0, 4) gives
        // dir (0.6, 0, 0.8) and 1.8 + 3.2 = 5.
        m_lambda_max = dir.dot(sweep_.motion);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (result_.m_closestHitFraction == btScalar(0)) return false;  // nothing comes sooner
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result_.needsCollision(object->getBroadphaseHandle())) sweep(object);
        return true;
    }

private:
    void sweep(const btCollisionObject* object) {
        const btCollisionShape& shape = *object->getCollisionShape();
        const btTransform& at = object->getWorldTransform();
        if (!sweepsExactly(shape)) {
            // Bullet's query reports into the same result_, so its hits and those of our own sweep
            // compete for one closest fraction.
            btCollisionWorld::objectQuerySingle(&cast_, from_, to_,
                                                const_cast<btCollisionObject*>(object), &shape, at,
                                                result_, sweep_.allowedPenetration);
            return;
        }
        if (!shape.isCompound()) {
            report(object, shape, at, nullptr);
            return;
        }
        // Each part is a hit of its own, filtered on its own (a part the ball moves away
        // from does not hide the next one).
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            btCollisionWorld::LocalShapeInfo part;
            // Bullet's own numbering for compound children: shape part -1, with the child's index
            // as the triangle index. The struct lives only for this report, so a callback must not
            // keep the pointer.
            part.m_shapePart = -1;
            part.m_triangleIndex = i;
            report(object, *compound.getChildShape(i), at * compound.getChildTransform(i), &part);
        }
    }

    void report(const btCollisionObject* object, const btCollisionShape& shape,
                const btTransform& at, btCollisionWorld::LocalShapeInfo* part) {
        SweepHit hit;
        if (sweepSphere(sweep_, shape, at, hit) != SweepOutcome::Hit) return;
        // Only a strictly sooner hit goes on: at equal fractions the first one found stays. The
        // base callback also expects that no later fraction than its closest reaches it.
        if (!(hit.fraction < result_.m_closestHitFraction)) return;
        btCollisionWorld::LocalConvexResult r(object, part, hit.normal, hit.point, hit.fraction);
        result_.addSingleResult(r, true);
    }

    const btConvexShape& cast_;
    const btTransform& from_;
    const btTransform& to_;
    SphereSweep sweep_;
    btCollisionWorld::ConvexResultCallback& result_;
};

}  // namespace

btScalar ClosestNotMeSweep::addSingleResult(btCollisionWorld::LocalConvexResult& result,
                                            bool normalInWorldSpace) {
    if (result.m_hitCollisionObject == me_) return 1;
    if (!result.m_hitCollisionObject->hasContactResponse()) return 1;
    // No time of impact for motion away from the contact normal, or across it.
    const btVector3 motion = m_convexToWorld - m_convexFromWorld;
    // With allowedPenetration_ at 0.04 and normal (0, 1, 0), motion (1, -0.03, 0) gives -0.03 and
    // is ignored as grazing, while (0, -0.5, 0) gives -0.5 and counts. Ignored hits leave the
    // closest fraction alone, so a farther collider can still be found.
    if (result.m_hitNormalLocal.dot(motion) >= -allowedPenetration_) return 1;
    return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
}

bool ClosestNotMeSweep::needsCollision(btBroadphaseProxy* proxy) const {
    if (proxy->m_clientObject == me_) return false;
    if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
    return dispatcher_->needsResponse(me_,
                                      static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

void sweepSphereThroughWorld(btCollisionWorld& world, btScalar radius, const btTransform& from,
                             const btTransform& to, btCollisionWorld::ConvexResultCallback& result,
                             btScalar allowedPenetration) {
    btSphereShape cast(radius);
    // A sphere's box does not turn with it (Bullet grows it for the turn between `from`
    // and `to`; a sphere's turn sweeps nothing new).
    const btVector3 extent(cast.getMargin(), cast.getMargin(), cast.getMargin());
    PathWalk walk(cast, from, to, radius, allowedPenetration, result);
    // The walk tests boxes against the path widened by the sphere's radius on every side, as a
    // sphere's margin is its radius.
    world.getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), walk, -extent, extent);
}

// The new manifolds are only appended to the list; nothing here releases them, so that falls to
// the caller.
void addPredictiveContacts(btCollisionWorld& world, btRigidBody* const* bodies, int count,
                           btScalar dt, btAlignedObjectArray<btPersistentManifold*>& manifolds,
                           SweepWatcher* watcher) {
    const btDispatcherInfo& info = world.getDispatchInfo();
    btDispatcher* dispatcher = world.getDispatcher();
    for (int i = 0; i < count; ++i) {
        btRigidBody* body = bodies[i];
        // Done before the tests below, so skipped bodies are reset to a full step as well.
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        // Where the step takes the centre, as predictIntegratedTransform puts it (the same
        // arithmetic); its turn is not needed, the sweep keeps the body's own.
        const btVector3& from = body->getWorldTransform().getOrigin();
        const btVector3 predicted = from + body->getLinearVelocity() * dt;
        const btScalar squareMotion = (predicted - from).length2();
        const btScalar threshold = body->getCcdSquareMotionThreshold();
        // Both sides are squares, and a threshold of zero turns sweeping off. With a motion
        // threshold of 0.1 (squared 0.01), a move of 0.2 (0.04) is swept and one of 0.05 (0.0025)
        // is not.
        if (!info.m_useContinuous || threshold == 0 || !(threshold < squareMotion)) continue;
        if (!body->getCollisionShape()->isConvex()) continue;

        ClosestNotMeSweep sweep(body, from, predicted, dispatcher, info.m_allowedCcdPenetration);
        // Without the body's own group and mask the callback would filter with Bullet's defaults.
        sweep.m_collisionFilterGroup = body->getBroadphaseProxy()->m_collisionFilterGroup;
        sweep.m_collisionFilterMask = body->getBroadphaseProxy()->m_collisionFilterMask;
        const btTransform to(body->getWorldTransform().getBasis(), predicted);
        if (watcher) watcher->aboutToSweep(*body, from, predicted);
        sweepSphereThroughWorld(world, body->getCcdSweptSphereRadius(), body->getWorldTransform(),
                                to, sweep);
        if (!sweep.hasHit() || !(sweep.m_closestHitFraction < 1)) continue;

        const btVector3 travel = (predicted - from) * sweep.m_closestHitFraction;
        // The gap left along the normal: travel (0.15, -0.2, 0) against normal (0, 1, 0) gives
        // 0.2. Being positive, it lets the solver close that gap within the step but go no
        // further.
        const btScalar distance = travel.dot(-sweep.m_hitNormalWorld);
        btPersistentManifold* manifold =
            dispatcher->getNewManifold(body, sweep.m_hitCollisionObject);
        manifolds.push_back(manifold);
        const btVector3 worldPointB = from + travel;
        const btVector3 localPointB =
            sweep.m_hitCollisionObject->getWorldTransform().inverse() * worldPointB;
        btManifoldPoint point(btVector3(0, 0, 0), localPointB, sweep.m_hitNormalWorld, distance);
        // The flag marks the point as predictive, so Bullet accepts a distance beyond its usual
        // contact range. The manifold stores a copy, hence the edits below go through pt.
        const int index = manifold->addManifoldPoint(point, true);
        btManifoldPoint& pt = manifold->getContactPoint(index);
        pt.m_combinedRestitution = 0;
        pt.m_combinedFriction =
            gCalculateCombinedFrictionCallback(body, sweep.m_hitCollisionObject);
        // Both positions are places of the body's centre, not points on a surface. The solver's
        // lever arm for the body is therefore zero, and the contact pushes it without turning it.
        pt.m_positionWorldOnA = from;
        pt.m_positionWorldOnB = worldPointB;
    }
}

}  // namespace eng::detail
