#pragma once
// Contacts between a sphere and a box, found directly: the box's point nearest the
// sphere's centre (in the box's own frame, a clamp per axis) gives the distance, the
// normal and the point; a centre inside the box leaves by the nearest face. Bullet's
// default configuration takes such a pair through its general convex test (GJK with a
// penetration search), a quarter of a headless game frame with the balls on the court's
// boxes; its own direct sphere-box test reports the normal as on the box whichever way
// round the pair comes, so it is only fit for triggers. Trigger pairs get that test here,
// worked the same way (see processTrigger), so a ball enters and leaves a trigger exactly
// when it did.
//
// Like Bullet's convex test it reports a contact from touching distance up to the
// manifold's breaking threshold (the solver takes those as speculative). A sphere touches
// a box at one point: the pair's manifold keeps only this step's (with the impulse of the
// point it continues, for the solver's warm start), not the points a rolling ball left
// behind in earlier steps, which Bullet would keep until they drift apart. Those each
// added a contact, a friction and three rolling rows to every solver pass, and let a
// ball's rolling resistance grow with how many happened to be kept. The box is its full
// size with its margin (Bullet's convex test rounds its edges by that margin).
#include <btBulletCollisionCommon.h>

namespace eng::detail {

class SphereBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SphereBoxAlgorithm(btPersistentManifold* manifold,
                       const btCollisionAlgorithmConstructionInfo& ci,
                       const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                       bool swapped, bool trigger = false);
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

    // m_swapped: the box comes first in the pairs it is made for. trigger: the pairs have
    // a trigger in them (see processTrigger).
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        bool trigger = false;
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

private:
    // Drops every point of the pair's manifold but the one this step added.
    void keepOnly(const btVector3& normalOnB, btScalar distance);
    // A trigger pair only needs this step's overlap, and its distance exactly as Bullet's
    // own sphere-box test gives it (the box rounded by its margin), which decides when a
    // ball enters and leaves. That test is worked the same way here, and its point put
    // into the (cleared) manifold as Bullet's generic path would leave it after its
    // refresh, without that path's lookups and callbacks: the ball inside the court's
    // play zone made one such pair per ball every step.
    void processTrigger(const btCollisionObjectWrapper* sphereWrap,
                        const btCollisionObjectWrapper* boxWrap, btManifoldResult* result);

    btPersistentManifold* manifold_;
    bool ownManifold_ = false;
    bool swapped_;
    bool trigger_;
};

}  // namespace eng::detail
