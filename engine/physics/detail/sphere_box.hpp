#pragma once
// Contacts between a sphere and a box, found directly: the box's point nearest the
// sphere's centre (in the box's own frame, a clamp per axis) gives the distance, the
// normal and the point; a centre inside the box leaves by the nearest face. Bullet's
// default configuration takes such a pair through its general convex test (GJK with a
// penetration search), a quarter of a headless game frame with the balls on the court's
// boxes; its own direct sphere-box test reports the normal as on the box whichever way
// round the pair comes, so it is only fit for triggers.
//
// Like Bullet's convex test it reports a contact from touching distance up to the
// manifold's breaking threshold (the solver takes those as speculative), one point per
// pair, refreshed from step to step in the pair's manifold. The box is its full size
// with its margin (Bullet's convex test rounds its edges by that margin).
#include <btBulletCollisionCommon.h>

namespace eng::detail {

class SphereBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SphereBoxAlgorithm(btPersistentManifold* manifold,
                       const btCollisionAlgorithmConstructionInfo& ci,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                       bool swapped);
    ~SphereBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;  // continuous collision goes through the world's sweeps
    }
    void getAllContactManifolds(btManifoldArray& out) override {
        if (manifold_ && ownManifold_) out.push_back(manifold_);
    }

    // m_swapped: the box comes first in the pairs it is made for.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

private:
    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    bool swapped_;
};

}  // namespace eng::detail
