#include "engine/physics/detail/bullet_filters.hpp"

#include "engine/core/object.hpp"
#include "engine/physics/detail/predictive_contacts.hpp"

namespace eng::detail {
namespace {

// The nearest registered body on the collider's object or above it.
const Rigidbody* ownerBody(const Collider& c) {
    const ColliderBinding& cb = Access::binding(c);
    if (cb.body) return cb.body;
    // Any reparenting anywhere moves the hierarchy's version, so the cache notices it
    // (a transform's own version moves with every slide of the basket, so it cannot).
    const std::uint64_t version = Transform::hierarchyVersion();
    if (cb.ownerEpoch == g_bodyEpoch && cb.ownerVersion == version) return cb.owner;
    const Rigidbody* found = nullptr;
    for (const Object* o = &c.object(); o && !found; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<const Rigidbody*>(comp.get());
                rb && Access::binding(*rb).registered) {
                found = rb;
                break;
            }
    ColliderBinding& cache = const_cast<ColliderBinding&>(cb);
    cache.owner = found;
    cache.ownerEpoch = g_bodyEpoch;
    cache.ownerVersion = version;
    return found;
}

bool movedThisStep(const btCollisionObject* o, std::uint64_t step) {
    const Collider* c = colliderOf(o);
    return c && modeOf(*c) == BodyMode::Static && Access::binding(*c).movedStep == step;
}

bool shapeBoxesMeet(const btCollisionObject* a, const btCollisionObject* b) {
    btVector3 aLo, aHi, bLo, bHi;
    a->getCollisionShape()->getAabb(a->getWorldTransform(), aLo, aHi);
    b->getCollisionShape()->getAabb(b->getWorldTransform(), bLo, bHi);
    const btScalar t = gContactBreakingThreshold;
    return aLo.x() - t <= bHi.x() && bLo.x() - t <= aHi.x() && aLo.y() - t <= bHi.y() &&
           bLo.y() - t <= aHi.y() && aLo.z() - t <= bHi.z() && bLo.z() - t <= aHi.z();
}

void wakeIfDynamic(const btCollisionObject* o) {
    const Collider* c = colliderOf(o);
    if (c && modeOf(*c) == BodyMode::Dynamic) const_cast<btCollisionObject*>(o)->activate(true);
}

}  // namespace

PairKind classify(const Collider& a, const Collider& b) {
    const BodyMode ma = modeOf(a), mb = modeOf(b);
    if (a.isTrigger() || b.isTrigger())
        return ma != BodyMode::Static || mb != BodyMode::Static ? PairKind::Trigger
                                                                : PairKind::None;
    if (ma == BodyMode::Dynamic || mb == BodyMode::Dynamic) return PairKind::Solid;
    return PairKind::None;
}

bool sameAssembly(const Collider& a, const Collider& b) {
    if (&a.object() == &b.object()) return true;
    const Rigidbody* ra = ownerBody(a);
    return ra && ra == ownerBody(b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) const {
    const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    // Two colliders without a body are two plain collision objects (a body is always a
    // btRigidBody): the parts of a sliding basket meet each other all the time, and
    // this answers them without reaching for the colliders.
    if (o0->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT &&
        o1->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT)
        return false;
    const Collider* a = colliderOf(o0);
    const Collider* b = colliderOf(o1);
    if (!a || !b) return false;
    // Only pairs with a body in them can ever count; whether that body is dynamic can
    // change at any step (the kinematic switch), so that is decided per step. Checked
    // first: it is cheap, and the broadphase asks it of every pair of a sliding
    // basket's parts.
    if (modeOf(*a) == BodyMode::Static && modeOf(*b) == BodyMode::Static) return false;
    return !sameAssembly(*a, *b);
}

Dispatcher::Dispatcher(btCollisionConfiguration* config, const std::uint64_t& currentStep)
    : btCollisionDispatcher(config), currentStep_(currentStep) {
    sphereBox_.trigger = true;
    boxSphere_.trigger = true;
    boxSphere_.m_swapped = true;
    solidBoxSphere_.m_swapped = true;
    scratch_.reserve(4);
    setNearCallback(&Dispatcher::nearCallback);
}

void Dispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                              const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (pair.m_algorithm && (!a->hasContactResponse() || !b->hasContactResponse())) {
        auto& self = static_cast<Dispatcher&>(dispatcher);
        self.scratch_.resize(0);
        pair.m_algorithm->getAllContactManifolds(self.scratch_);
        for (int i = 0; i < self.scratch_.size(); ++i)
            self.scratch_[i]->clearManifold();
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

btCollisionAlgorithm* Dispatcher::findAlgorithm(const btCollisionObjectWrapper* body0,
                                                const btCollisionObjectWrapper* body1,
                                                btPersistentManifold* sharedManifold,
                                                ebtDispatcherQueryType queryType) {
    const bool trigger = !body0->getCollisionObject()->hasContactResponse() ||
                         !body1->getCollisionObject()->hasContactResponse();
    if (queryType == BT_CONTACT_POINT_ALGORITHMS) {
        int t0 = body0->getCollisionShape()->getShapeType();
        int t1 = body1->getCollisionShape()->getShapeType();
        btCollisionAlgorithmCreateFunc* f = nullptr;
        if (t0 == SPHERE_SHAPE_PROXYTYPE && t1 == BOX_SHAPE_PROXYTYPE)
            f = trigger ? &sphereBox_ : &solidSphereBox_;
        if (t0 == BOX_SHAPE_PROXYTYPE && t1 == SPHERE_SHAPE_PROXYTYPE)
            f = trigger ? &boxSphere_ : &solidBoxSphere_;
        if (f) {
            btCollisionAlgorithmConstructionInfo ci;
            ci.m_dispatcher1 = this;
            ci.m_manifold = sharedManifold;
            return f->CreateCollisionAlgorithm(ci, body0, body1);
        }
    }
    return btCollisionDispatcher::findAlgorithm(body0, body1, sharedManifold, queryType);
}

bool Dispatcher::needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) {
    if (sweeping) {
        // The box test first: it is the cheapest, and turns most candidates away.
        if (!nearSweptPath(body0, body1)) return false;
        const Collider* a = colliderOf(body0);
        const Collider* b = colliderOf(body1);
        if (!a || !b) return false;
        if (modeOf(*a) != BodyMode::Static && modeOf(*b) != BodyMode::Static) return false;
        if (sameAssembly(*a, *b)) return false;  // a ball never sweeps into its own parts
        return btCollisionDispatcher::needsResponse(body0, body1);
    }
    return btCollisionDispatcher::needsResponse(body0, body1);
}

void Dispatcher::aboutToSweep(const btRigidBody& body, const btVector3& from, const btVector3& to) {
    // The path swept: from where the body is to where this step takes it, a sphere of
    // the swept radius; widened well past any tolerance of the sweep.
    constexpr btScalar kSlack = 0.1f;
    const btScalar pad = body.getCcdSweptSphereRadius() + kSlack;
    const btVector3 widen(pad, pad, pad);
    pathLo_ = from;
    pathLo_.setMin(to);
    pathHi_ = from;
    pathHi_.setMax(to);
    pathLo_ -= widen;
    pathHi_ += widen;
    swept_ = &body;
}

bool Dispatcher::nearSweptPath(const btCollisionObject* body, const btCollisionObject* other) {
    const btRigidBody* me = btRigidBody::upcast(body);
    if (!me) return true;  // not the swept one: no opinion
    if (me != swept_) {
        btTransform predicted;
        const_cast<btRigidBody*>(me)->predictIntegratedTransform(sweepStep_, predicted);
        aboutToSweep(*me, me->getWorldTransform().getOrigin(), predicted.getOrigin());
    }
    btVector3 lo, hi;
    other->getCollisionShape()->getAabb(other->getWorldTransform(), lo, hi);
    return lo.x() <= pathHi_.x() && pathLo_.x() <= hi.x() && lo.y() <= pathHi_.y() &&
           pathLo_.y() <= hi.y() && lo.z() <= pathHi_.z() && pathLo_.z() <= hi.z();
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
    // What Bullet does here, except that its clear() of the list frees the storage,
    // so the next fast ball allocated it again: resize(0) keeps it; and the sweeps are
    // worked out in closed form (predictive_contacts.hpp).
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    m_predictiveManifolds.resize(0);
    if (m_nonStaticRigidBodies.size() == 0) return;
    dispatcher_.beginSweeps(dt);
    addPredictiveContacts(*this, &m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(), dt,
                          m_predictiveManifolds, &dispatcher_);
    dispatcher_.endSweeps();
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
    // As Bullet does it, except that a sphere's turn is not worked out: its box is its
    // centre plus and minus its radius whatever way it is turned, and the box is all the
    // predicted placement is read for. Its centre is Bullet's own sum, so the box (and
    // everything after it) comes out the same.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        body->applyDamping(dt);
        if (body->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            btTransform& predicted = body->getInterpolationWorldTransform();
            predicted.setBasis(body->getWorldTransform().getBasis());
            predicted.setOrigin(body->getWorldTransform().getOrigin() +
                                body->getLinearVelocity() * dt);
        } else {
            body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
        }
    }
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
    // Bullet sweeps fast bodies a second time here and stops them at the first hit.
    // The predictive contacts made before the solver already keep them from passing
    // through (and let them bounce, where this stop would eat the step), so the bodies
    // simply move on.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        body->setHitFraction(1);
        if (!body->isActive() || body->isStaticOrKinematicObject()) continue;
        btTransform next;
        body->predictIntegratedTransform(dt, next);
        body->proceedToTransform(next);
    }
}

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    const Collider* a = colliderOf(body0);
    const Collider* b = colliderOf(body1);
    if (!a || !b) return false;
    switch (classify(*a, *b)) {
        case PairKind::None:
            return false;
        case PairKind::Trigger:
            // Examined even when nothing in the pair is awake: a sleeping ball still
            // learns that a trigger sliding with the basket reached it.
            return true;
        case PairKind::Solid:
            break;
    }
    if (body0->isActive() || body1->isActive()) return true;
    // A moved collider's broadphase box is wider than its shape: it wakes a sleeping
    // body only when their shapes' boxes meet.
    if ((movedThisStep(body0, currentStep_) || movedThisStep(body1, currentStep_)) &&
        shapeBoxesMeet(body0, body1)) {
        wakeIfDynamic(body0);
        wakeIfDynamic(body1);
        return true;
    }
    // Both asleep: the manifold keeps its last points, so a resting ball still reports
    // the contact it sleeps on.
    return false;
}

btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

btScalar averageRollingFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRollingFriction() + b->getRollingFriction()) * btScalar(0.5);
}

btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace eng::detail
