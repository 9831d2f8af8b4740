/*
 * Makes the contact between a sphere and a box in one of two ways, fixed at construction.
 * processCollision sorts out which body is the sphere, then either finds the contact itself, hands
 * it to Bullet's result and has keepOnly prune the manifold, or passes a trigger pair to
 * processTrigger, which fills the manifold afresh. Both work in the box's frame and turn the
 * normal back into world space. Clearing, pruning, refreshing and releasing happen only when the
 * algorithm obtained the manifold itself; one handed in is only added to.
 */
#include "engine/physics/detail/sphere_box.hpp"

#include <new>

namespace eng::detail {

SphereBoxAlgorithm::SphereBoxAlgorithm(btPersistentManifold* manifold,
                                       const btCollisionAlgorithmConstructionInfo& ci,
                                       const btCollisionObjectWrapper* body0,
                                       const btCollisionObjectWrapper* body1, bool swapped,
                                       bool trigger)
    : btActivatingCollisionAlgorithm(ci, body0, body1),
      manifold_(manifold),
      swapped_(swapped),
      trigger_(trigger) {
    // A manifold handed in stays the caller's. Only one fetched here is marked as owned, which is
    // what the destructor goes by when releasing.
    if (!manifold_) {
        manifold_ =
            m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
        ownManifold_ = true;
    }
}

SphereBoxAlgorithm::~SphereBoxAlgorithm() {
    if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                          const btCollisionObjectWrapper* body1,
                                          const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    // Has to come before addContactPoint, which writes into whichever manifold the result holds.
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* sphereWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
    if (trigger_) {
        processTrigger(sphereWrap, boxWrap, result);
        return;
    }
    const btScalar radius =
        static_cast<const btSphereShape*>(sphereWrap->getCollisionShape())->getRadius();
    const btVector3 half =
        static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithMargin();
    const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();
    const btTransform& placed = boxWrap->getWorldTransform();
    const btVector3 local = placed.invXform(centre);

    btVector3 nearest = local;  // on the box's surface, in its frame
    btVector3 normal;           // out of the box towards the centre, in the box's frame
    btScalar distance;          // between the surfaces; negative: overlapping
    nearest.setX(btClamped(local.x(), -half.x(), half.x()));
    nearest.setY(btClamped(local.y(), -half.y(), half.y()));
    nearest.setZ(btClamped(local.z(), -half.z(), half.z()));
    const btVector3 apart = local - nearest;
    const btScalar length2 = apart.length2();
    // Below this length the direction would be mostly rounding error, and at zero the division
    // would fail. A centre exactly on a face therefore takes the other branch, with a gap of 0 and
    // a distance of -radius.
    if (length2 > SIMD_EPSILON * SIMD_EPSILON) {
        const btScalar length = btSqrt(length2);
        normal = apart / length;
        distance = length - radius;
    } else {
        // The centre is inside: out through the nearest face.
        int axis = 0;
        // The smallest gap to a face wins, and a tie keeps the earlier axis. With half extents (1,
        // 2, 3), centre (0.5, -1.8, 0) and radius 0.5, the gaps are 0.5, 0.2 and 3: the normal is
        // -y, the point (0.5, -2, 0) and the distance -0.7.
        btScalar least = half[0] - btFabs(local[0]);
        for (int i = 1; i < 3; ++i)
            if (half[i] - btFabs(local[i]) < least) {
                least = half[i] - btFabs(local[i]);
                axis = i;
            }
        normal.setZero();
        normal[axis] = local[axis] < 0 ? -1 : 1;
        nearest[axis] = normal[axis] * half[axis];
        distance = -least - radius;
    }
    // Too far for a contact, but points from earlier steps still need the refresh, which updates
    // their distances and drops those that have drifted apart.
    if (distance >
        manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
        if (ownManifold_) result->refreshContactPoints();
        return;
    }
    // A direction takes only the rotation, not the box's position.
    const btVector3 out = placed.getBasis() * normal;
    // The normal is on the second body of the pair, pointing at the first.
    const btVector3 normalOnB = swapped_ ? -out : out;
    // Bullet wants the point on the second body: the sphere's surface point facing the box when
    // swapped, the box's nearest point otherwise.
    result->addContactPoint(normalOnB, swapped_ ? centre - out * radius : placed * nearest,
                            distance);
    if (ownManifold_) {
        // Pruning comes before the refresh, which recomputes the stored distances and could spoil
        // the exact match keepOnly relies on.
        keepOnly(normalOnB, distance);
        result->refreshContactPoints();
    }
}

void SphereBoxAlgorithm::processTrigger(const btCollisionObjectWrapper* sphereWrap,
                                        const btCollisionObjectWrapper* boxWrap,
                                        btManifoldResult* result) {
    // Bullet's btSphereBoxCollisionAlgorithm::getSphereDistance, operation for operation:
    // the implicit box (without its margin), the closest point on it, and the distance
    // to the sphere less radius and margin.
    const auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btVector3& half = box->getHalfExtentsWithoutMargin();
    const btScalar boxMargin = box->getMargin();
    const btScalar radius =
        static_cast<const btSphereShape*>(sphereWrap->getCollisionShape())->getRadius();
    const btScalar breaking = manifold_->getContactBreakingThreshold();
    const btTransform& placed = boxWrap->getWorldTransform();
    const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();
    const btVector3 local = placed.invXform(centre);
    btVector3 closest = local;
    closest.setX(btMin(half.getX(), closest.getX()));
    closest.setX(btMax(-half.getX(), closest.getX()));
    closest.setY(btMin(half.getY(), closest.getY()));
    closest.setY(btMax(-half.getY(), closest.getY()));
    closest.setZ(btMin(half.getZ(), closest.getZ()));
    closest.setZ(btMax(-half.getZ(), closest.getZ()));
    const btScalar intersection = radius + boxMargin;
    const btScalar contactDist = intersection + breaking;
    btVector3 normal = local - closest;
    const btScalar dist2 = normal.length2();
    result->setPersistentManifold(manifold_);
    // Cleared ahead of the early returns, so a pair that has come apart keeps no point from the
    // step before.
    if (ownManifold_) manifold_->clearManifold();
    if (dist2 > contactDist * contactDist) return;
    btScalar distance;
    // This compares a squared length with the plain epsilon, so in single precision a centre
    // within about 0.0003 of the core already counts as inside.
    if (dist2 <= SIMD_EPSILON) {
        // The centre is inside: the nearest face, first found of +x, -x, +y, -y, +z, -z.
        btScalar least = half.getX() - local.getX();
        closest.setX(half.getX());
        normal.setValue(1, 0, 0);
        // Takes a face only when it is strictly nearer. Restarting from local undoes the
        // coordinate that an earlier face had moved.
        auto face = [&](btScalar d, int axis, btScalar sign) {
            if (d >= least) return;
            least = d;
            closest = local;
            closest[axis] = sign * half[axis];
            normal.setZero();
            normal[axis] = sign;
        };
        face(half.getX() + local.getX(), 0, -1);
        face(half.getY() - local.getY(), 1, 1);
        face(half.getY() + local.getY(), 1, -1);
        face(half.getZ() - local.getZ(), 2, 1);
        face(half.getZ() + local.getZ(), 2, -1);
        distance = -least;
    } else {
        distance = normal.length();
        normal /= distance;
    }
    // Measured between the outer surfaces: with radius 0.5, margin 0.04 and a centre 0.5 from the
    // core, the depth is 0.5 - 0.54 = -0.04, an overlap.
    const btScalar depth = distance - intersection;
    // Moves the point from the core out to the surface of the margin.
    const btVector3 onBox = placed(closest + normal * boxMargin);
    const btVector3 normalOnBox = placed.getBasis() * normal;
    if (!ownManifold_) {
        result->addContactPoint(normalOnBox, onBox, depth);
        return;
    }

    // btManifoldResult::addContactPoint into an empty manifold, then the manifold's
    // refresh, again operation for operation.
    if (depth > breaking) return;
    const btCollisionObject* body0 = manifold_->getBody0();
    const btCollisionObject* body1 = manifold_->getBody1();
    // The sphere's surface point along the normal; a negative depth puts it inside the box.
    const btVector3 onSphere = onBox + normalOnBox * depth;
    const btTransform& tr0 = body0->getWorldTransform();
    const btTransform& tr1 = body1->getWorldTransform();
    // The manifold's body 0 is the sphere unless the pair came the other way round.
    const bool sphereFirst = body0 == sphereWrap->getCollisionObject();
    // Local points and normal follow the manifold's own body order, with the normal on its body 1,
    // so the sphere's place is looked up there instead of being taken from swapped_.
    btManifoldPoint pt(sphereFirst ? tr0.invXform(onSphere) : tr0.invXform(onBox),
                       sphereFirst ? tr1.invXform(onBox) : tr1.invXform(onSphere),
                       sphereFirst ? normalOnBox : -normalOnBox, depth);
    // Going back from local to world coordinates repeats the refresh's own rounding, and the
    // distance tested next comes from these points.
    pt.m_positionWorldOnA = tr0(pt.m_localPointA);
    pt.m_positionWorldOnB = tr1(pt.m_localPointB);
    pt.m_distance1 = (pt.m_positionWorldOnA - pt.m_positionWorldOnB).dot(pt.m_normalWorldOnB);
    // A new point starts at 0 and the refresh counts it up once.
    pt.m_lifeTime = 1;
    if (pt.m_distance1 > breaking) return;
    // The refresh's second test: how far the two points lie apart sideways, across the normal.
    const btVector3 projected = pt.m_positionWorldOnA - pt.m_normalWorldOnB * pt.m_distance1;
    const btVector3 apart = pt.m_positionWorldOnB - projected;
    if (apart.dot(apart) > breaking * breaking) return;
    manifold_->addManifoldPoint(pt);
}

// Exact equality works because the point still holds the normal and distance just as they were
// passed in.
void SphereBoxAlgorithm::keepOnly(const btVector3& normalOnB, btScalar distance) {
    // The point just added (Bullet matched it to the one it continues, keeping that
    // one's impulse for the solver's warm start) is the one with this step's normal and
    // distance; the rest are where the sphere touched in earlier steps.
    int fresh = -1;
    for (int i = 0; i < manifold_->getNumContacts() && fresh < 0; ++i) {
        const btManifoldPoint& p = manifold_->getContactPoint(i);
        if (p.m_distance1 == distance && p.m_normalWorldOnB == normalOnB) fresh = i;
    }
    // addContactPoint refuses a distance beyond the breaking threshold, which the caller's wider
    // limit can let through. Nothing matches then, and the older points stay.
    if (fresh < 0) return;
    // Removing a point moves the last one into its place. Going downwards, the point moved in has
    // already been looked at, so the fresh one survives: with four points and the fresh one at 3,
    // it moves to 2, then 1, then 0.
    for (int i = manifold_->getNumContacts() - 1; i >= 0; --i)
        if (i != fresh) manifold_->removeContactPoint(i);
}

btCollisionAlgorithm* SphereBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // The memory comes from the dispatcher, which also takes it back, so the object is constructed
    // in place and must not be deleted. A null ci.m_manifold makes the constructor fetch its own.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
    return new (memory) SphereBoxAlgorithm(ci.m_manifold, ci, body0, body1, m_swapped, trigger);
}

}  // namespace eng::detail
