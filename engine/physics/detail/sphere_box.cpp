#include "engine/physics/detail/sphere_box.hpp"

#include <new>

namespace eng::detail {

SphereBoxAlgorithm::SphereBoxAlgorithm(btPersistentManifold* manifold,
                                       const btCollisionAlgorithmConstructionInfo& ci,
                                       const btCollisionObjectWrapper* body0,
                                       const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(manifold), swapped_(swapped) {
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
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper* sphereWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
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
    if (length2 > SIMD_EPSILON * SIMD_EPSILON) {
        const btScalar length = btSqrt(length2);
        normal = apart / length;
        distance = length - radius;
    } else {
        // The centre is inside: out through the nearest face.
        int axis = 0;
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
    if (distance >
        manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
        if (ownManifold_) result->refreshContactPoints();
        return;
    }
    const btVector3 out = placed.getBasis() * normal;
    // The normal is on the second body of the pair, pointing at the first.
    const btVector3 normalOnB = swapped_ ? -out : out;
    result->addContactPoint(normalOnB, swapped_ ? centre - out * radius : placed * nearest,
                            distance);
    if (ownManifold_) {
        keepOnly(normalOnB, distance);
        result->refreshContactPoints();
    }
}

void SphereBoxAlgorithm::keepOnly(const btVector3& normalOnB, btScalar distance) {
    // The point just added (Bullet matched it to the one it continues, keeping that
    // one's impulse for the solver's warm start) is the one with this step's normal and
    // distance; the rest are where the sphere touched in earlier steps.
    int fresh = -1;
    for (int i = 0; i < manifold_->getNumContacts() && fresh < 0; ++i) {
        const btManifoldPoint& p = manifold_->getContactPoint(i);
        if (p.m_distance1 == distance && p.m_normalWorldOnB == normalOnB) fresh = i;
    }
    if (fresh < 0) return;
    for (int i = manifold_->getNumContacts() - 1; i >= 0; --i)
        if (i != fresh) manifold_->removeContactPoint(i);
}

btCollisionAlgorithm* SphereBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
    return new (memory) SphereBoxAlgorithm(ci.m_manifold, ci, body0, body1, m_swapped);
}

}  // namespace eng::detail
