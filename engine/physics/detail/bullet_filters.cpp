#include "engine/physics/detail/bullet_filters.hpp"

#include "engine/core/object.hpp"

namespace eng::detail {
namespace {

// The nearest registered body on the collider's object or above it.
const Rigidbody* ownerBody(const Collider& c) {
    for (const Object* o = &c.object(); o; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* rb = dynamic_cast<const Rigidbody*>(comp.get());
                rb && Access::binding(*rb).registered)
                return rb;
    return nullptr;
}

bool movedThisStep(const btCollisionObject* o, std::uint64_t step) {
    const Collider* c = colliderOf(o);
    return c && modeOf(*c) == BodyMode::Static && Access::binding(*c).movedStep == step;
}

void wakeIfDynamic(const btCollisionObject* o) {
    const Collider* c = colliderOf(o);
    if (c && modeOf(*c) == BodyMode::Dynamic) const_cast<btCollisionObject*>(o)->activate(true);
}

}  // namespace

PairKind classify(const Collider& a, const Collider& b) {
    if (a.isTrigger() || b.isTrigger()) return PairKind::Trigger;
    if (modeOf(a) == BodyMode::Dynamic || modeOf(b) == BodyMode::Dynamic) return PairKind::Solid;
    return PairKind::None;
}

bool sameAssembly(const Collider& a, const Collider& b) {
    if (&a.object() == &b.object()) return true;
    const Rigidbody* ra = ownerBody(a);
    return ra && ra == ownerBody(b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) const {
    const Collider* a = colliderOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const Collider* b = colliderOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (!a || !b || sameAssembly(*a, *b)) return false;
    if (a->isTrigger() || b->isTrigger()) return true;
    // Solid pairs matter only with a body in them; whether that body is dynamic can
    // change at any step (the kinematic switch), so that is decided per step.
    return modeOf(*a) != BodyMode::Static || modeOf(*b) != BodyMode::Static;
}

bool Dispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) {
    const Collider* a = colliderOf(body0);
    const Collider* b = colliderOf(body1);
    if (!a || !b) return false;
    switch (classify(*a, *b)) {
        case PairKind::None:
            return false;
        case PairKind::Trigger:
            // Triggers are examined even when nothing in the pair is awake: a sleeping
            // ball still learns that a moving trigger reached it.
            return true;
        case PairKind::Solid:
            break;
    }
    if (body0->isActive() || body1->isActive()) return true;
    if (movedThisStep(body0, currentStep_) || movedThisStep(body1, currentStep_)) {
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

btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

}  // namespace eng::detail
