#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/shape_builder.hpp"
#include "engine/physics/detail/world_impl.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {

using detail::Access;
using detail::BodyBinding;
using detail::ColliderBinding;
using detail::fromBt;
using detail::toBt;

namespace {

bool finitePlacement(Vec3 p, Quat q, Vec3 s) {
    return isFinite(p) && isFinite(s) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

// `q` is t's rotation (read once: it is not free).
bool finite(const btTransform& t, const btQuaternion& q) {
    const btVector3& o = t.getOrigin();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
           std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

void warnFull(const Object& o, int capacity) {
    log::warningf(
        "object \"%s\": the physics world already holds %d collision objects; it is left out "
        "(nothing collides with it)",
        o.name().c_str(), capacity);
}

void warnPlacement(const Object& o) {
    log::warningf(
        "object \"%s\": its transform is not finite; physics keeps its last valid placement",
        o.name().c_str());
}

// Only bits Bullet's own callbacks look at: everything meets everything, our filters
// decide.
constexpr int kAllGroups = btBroadphaseProxy::AllFilter;

// Skips triggers and colliders outside the layer mask.
struct LayerRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask)
        : ClosestRayResultCallback(from, to), layerMask(mask) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c =
            detail::colliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!c || c->isTrigger()) return false;
        return (layerMask & eng::layerMask(c->object().layer())) != 0;
    }
    std::uint32_t layerMask;
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : System(engine),
      settings_(settings),
      impl_(
          std::make_unique<detail::WorldImpl>(settings.broadphaseHalfExtent, settings.maxObjects)) {
    if (!isFinite(settings_.gravity)) {
        log::warning("physics: gravity is not finite; using (0, -9.81, 0)");
        settings_.gravity = {0, -9.81f, 0};
    }
    settings_.solverIterations = std::clamp(settings_.solverIterations, 1, 100);
    // Bullet keeps these process-wide; every world of ours wants the same.
    gCalculateCombinedFrictionCallback = &detail::averageFriction;
    gCalculateCombinedRestitutionCallback = &detail::averageRestitution;
    gCalculateCombinedRollingFrictionCallback = &detail::averageRollingFriction;

    btDiscreteDynamicsWorld& w = impl_->world;
    w.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    // Gravity is ours (see beforeStep); Bullet integrates no force of its own.
    w.setGravity(btVector3(0, 0, 0));
    // Static colliders are re-bounded when they move, not every step.
    w.setForceUpdateAllAabbs(false);
    btContactSolverInfo& solver = w.getSolverInfo();
    solver.m_numIterations = settings_.solverIterations;
    solver.m_restitutionVelocityThreshold = settings_.bounceThreshold;
    colliders_.reserve(64);
    bodies_.reserve(16);
    cloths_.reserve(4);
}

PhysicsWorld::~PhysicsWorld() {
    // Normally every component has left already (objects die before systems). Whatever
    // is left is detached quietly: no callbacks from a world being torn down.
    btDiscreteDynamicsWorld& w = impl_->world;
    for (Collider* c : colliders_) {
        ColliderBinding& cb = Access::binding(*c);
        if (cb.staticInWorld)
            for (auto& o : cb.objects)
                w.removeCollisionObject(o.get());
        cb.staticInWorld = false;
        cb.registered = false;
        cb.body = nullptr;
        c->world_ = nullptr;
    }
    for (Rigidbody* b : bodies_) {
        BodyBinding& bb = Access::binding(*b);
        if (bb.inWorld) w.removeRigidBody(&bb.body);
        bb.inWorld = false;
        bb.registered = false;
        bb.collider = nullptr;
        b->world_ = nullptr;
    }
    for (Cloth* c : cloths_)
        c->world_ = nullptr;
}

void PhysicsWorld::setGravity(Vec3 g) {
    if (!isFinite(g)) {
        log::warningf("physics: gravity (%g, %g, %g) refused: not finite", static_cast<double>(g.x),
                      static_cast<double>(g.y), static_cast<double>(g.z));
        return;
    }
    settings_.gravity = g;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::addCollider(Collider& c) {
    ColliderBinding& cb = Access::binding(c);
    cb.registered = true;
    colliders_.push_back(&c);
    rebuildShape(c);
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderBinding& cb = Access::binding(c);
    if (!cb.registered) return;
    cb.registered = false;
    std::erase(colliders_, &c);
    removeStatic(c);
    if (cb.body) {
        cb.body = nullptr;
        relink(c.object());  // the body takes the next collider, or none
    }
    // Last: the exits' callbacks may do anything, the bookkeeping is done.
    impl_->contacts.colliderRemoved(c);
}

void PhysicsWorld::addBody(Rigidbody& b) {
    BodyBinding& bb = Access::binding(b);
    bb.registered = true;
    ++detail::g_bodyEpoch;
    bodies_.push_back(&b);
    relink(b.object());
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    BodyBinding& bb = Access::binding(b);
    if (!bb.registered) return;
    bb.registered = false;
    ++detail::g_bodyEpoch;
    std::erase(bodies_, &b);
    if (bb.inWorld) impl_->world.removeRigidBody(&bb.body);
    bb.inWorld = false;
    if (Collider* c = bb.collider) Access::binding(*c).body = nullptr;
    bb.collider = nullptr;
    bb.body.setCollisionShape(&bb.empty);
    bb.body.setUserPointer(nullptr);
    relink(b.object());  // its collider becomes static
}

void PhysicsWorld::addCloth(Cloth& c) {
    cloths_.push_back(&c);
}

void PhysicsWorld::removeCloth(Cloth& c) {
    std::erase(cloths_, &c);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    if (Access::binding(c).registered) rebuildShape(c);
}

void PhysicsWorld::bodyChanged(Rigidbody& b) {
    BodyBinding& bb = Access::binding(b);
    if (!bb.inWorld) return;
    // The dispatcher re-reads the kinematic switch every step; the broadphase keeps
    // every pair with a body in it, so nothing needs re-adding.
    bb.body.activate(true);
}

// Places a static collider's objects at its transform (centre offset included).
static void placeStatic(Collider& c, Vec3 p, Quat q) {
    ColliderBinding& cb = Access::binding(c);
    const btQuaternion rotation = toBt(q);
    const btVector3 origin = toBt(p + q * cb.shapes.offset);
    if (cb.shapes.partPlacements.empty()) {
        cb.objects[0]->setWorldTransform(btTransform(rotation, origin));
        return;
    }
    // Each part at t * part, t being (rotation, origin): its basis is t's basis times the
    // part's, its origin t's basis times the part's plus t's origin. Only the last sum
    // depends on where the collider is; the rest is kept while the rotation is the same
    // to the bit, and the sum is the very one Bullet's product does.
    const size_t n = cb.shapes.partPlacements.size();
    if (cb.turnedParts.size() != n || std::memcmp(&cb.turnedBy, &rotation, sizeof rotation) != 0) {
        const btTransform turn(rotation, btVector3(0, 0, 0));
        cb.turnedParts.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const btTransform& part = cb.shapes.partPlacements[i];
            cb.turnedParts[i].setBasis(turn.getBasis() * part.getBasis());
            cb.turnedParts[i].setOrigin(
                part.getOrigin().dot3(turn.getBasis()[0], turn.getBasis()[1], turn.getBasis()[2]));
        }
        cb.turnedBy = rotation;
    }
    for (size_t i = 0; i < cb.objects.size(); ++i)
        cb.objects[i]->setWorldTransform(
            btTransform(cb.turnedParts[i].getBasis(), cb.turnedParts[i].getOrigin() + origin));
}

void PhysicsWorld::addStatic(Collider& c) {
    ColliderBinding& cb = Access::binding(c);
    if (cb.staticInWorld) return;
    cb.forgetBoxes();
    if (!impl_->roomFor(static_cast<int>(cb.objects.size()))) {
        warnFull(c.object(), impl_->capacity);
        return;
    }
    for (auto& o : cb.objects) {
        impl_->world.addCollisionObject(o.get(), kAllGroups, kAllGroups);
        // The sweep and prune keeps the box it was handed only from the first update on;
        // followInBroadphase compares with it.
        impl_->world.updateSingleAabb(o.get());
        o->setActivationState(ISLAND_SLEEPING);
    }
    cb.staticInWorld = true;
    cb.movedStep = impl_->currentStep;  // its new pairs get looked at once
}

void PhysicsWorld::removeStatic(Collider& c) {
    ColliderBinding& cb = Access::binding(c);
    if (!cb.staticInWorld) return;
    for (auto& o : cb.objects)
        impl_->world.removeCollisionObject(o.get());
    cb.staticInWorld = false;
    cb.forgetBoxes();
}

void PhysicsWorld::rebuildShape(Collider& c) {
    ColliderBinding& cb = Access::binding(c);
    removeStatic(c);
    Transform& t = c.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    Vec3 s = t.lossyScale();
    cb.seenVersion = t.version();
    const bool placed = finitePlacement(p, q, s);
    if (!placed) {
        warnPlacement(c.object());
        s = cb.shapes.shape ? cb.shapes.builtScale : Vec3::one();
    }
    detail::ShapeSet fresh = detail::buildShape(c, s, cb.warnedScale);
    const bool parts = !fresh.partPlacements.empty();
    const size_t count = parts ? fresh.partPlacements.size() : 1;
    cb.objects.resize(count);
    cb.bounds.assign(count, detail::BoundsCache{});
    cb.forgetBoxes();
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    for (auto& o : cb.objects) {
        if (!o) {
            o = std::make_unique<btCollisionObject>();
            o->setUserPointer(&c);
        }
        o->setCollisionShape(parts ? fresh.part.get() : fresh.shape.get());
        o->setCollisionFlags(flags);
        o->setFriction(c.material().friction);
        o->setRollingFriction(c.material().rollingFriction);
        o->setRestitution(c.material().bounciness);
    }
    std::swap(cb.shapes, fresh);  // the old shapes go when `fresh` does, unreferenced
    cb.turnedParts.clear();
    if (placed) placeStatic(c, p, q);
    cb.movedStep = impl_->currentStep;
    // Re-attaching to a body rebuilds the body's shape as well.
    if (cb.body) Access::binding(*cb.body).collider = nullptr;
    cb.body = nullptr;
    relink(c.object());
}

void PhysicsWorld::relink(Object& o) {
    btDiscreteDynamicsWorld& w = impl_->world;
    Rigidbody* rb = nullptr;
    for (const auto& comp : o.components())
        if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && Access::binding(*r).registered) {
            rb = r;
            break;
        }
    Collider* chosen = nullptr;
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !Access::binding(*c).registered) continue;
        if (rb && !chosen) chosen = c;
        ColliderBinding& cb = Access::binding(*c);
        bool shapesBody = c == chosen;
        if (shapesBody) removeStatic(*c);
        if (!shapesBody && !cb.staticInWorld) {
            Transform& t = c->transform();
            if (Vec3 p = t.position(); finitePlacement(p, t.rotation(), t.lossyScale()))
                placeStatic(*c, p, t.rotation());
            cb.seenVersion = t.version();
            addStatic(*c);
        }
        cb.body = shapesBody ? rb : nullptr;
    }
    if (!rb) return;

    BodyBinding& bb = Access::binding(*rb);
    btRigidBody& body = bb.body;
    if (bb.inWorld) w.removeRigidBody(&body);
    bb.inWorld = false;
    bb.collider = chosen;
    bb.offsetShape.reset();
    btCollisionShape* shape = &bb.empty;
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (chosen) {
        ColliderBinding& cb = Access::binding(*chosen);
        shape = cb.shapes.shape.get();
        if (cb.shapes.offset != Vec3{}) {
            bb.offsetShape = std::make_unique<btCompoundShape>(false, 1);
            bb.offsetShape->addChildShape(
                btTransform(btQuaternion::getIdentity(), toBt(cb.shapes.offset)), shape);
            shape = bb.offsetShape.get();
        }
        if (chosen->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.setFriction(chosen->material().friction);
        body.setRollingFriction(chosen->material().rollingFriction);
        body.setRestitution(chosen->material().bounciness);
        float inner = cb.shapes.innerRadius;
        body.setCcdMotionThreshold(settings_.ccdMotionFraction * inner);
        body.setCcdSweptSphereRadius(settings_.ccdSweptSphereFraction * inner);
    } else {
        body.setCcdMotionThreshold(0);
    }
    body.setCollisionShape(shape);
    body.setUserPointer(chosen);
    body.setCollisionFlags(flags);
    rb->applyMassProperties();
    body.setDamping(0, 0);  // drag is ours
    body.setSleepingThresholds(settings_.sleepLinearThreshold, settings_.sleepAngularThreshold);
    // Gravity is ours. The gyroscopic term is left out: zero for a ball, negligible for
    // anything else this game throws, and not free.
    body.setFlags((body.getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                  ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    body.setGravity(btVector3(0, 0, 0));

    Transform& t = rb->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    bb.seenVersion = t.version();
    if (finitePlacement(p, q, t.lossyScale())) {
        btTransform bt(toBt(q), toBt(p));
        body.setWorldTransform(bt);
        body.setInterpolationWorldTransform(bt);
        bb.lastWritten = bt;
    }
    if (!impl_->roomFor(1)) {
        warnFull(rb->object(), impl_->capacity);
        return;
    }
    w.addRigidBody(&body, kAllGroups, kAllGroups);
    bb.inWorld = true;
    if (rb->isKinematic())
        body.forceActivationState(DISABLE_DEACTIVATION);
    else
        body.activate(true);  // new pairs must be found, even for a body that slept
}

void PhysicsWorld::syncBodyNow(Rigidbody& b) {
    BodyBinding& bb = Access::binding(b);
    if (!bb.inWorld) return;
    Transform& t = b.transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    bb.seenVersion = t.version();
    btTransform bt(toBt(q), toBt(p));
    bb.body.setWorldTransform(bt);
    if (!b.isKinematic()) {
        bb.body.setInterpolationWorldTransform(bt);
        bb.lastWritten = bt;
        bb.body.activate(true);
    }
    impl_->world.updateSingleAabb(&bb.body);
}

// ---------------------------------------------------------------- the step

namespace {

// How far past its shape a moving collider without a body is given to the broadphase.
// Each time Bullet's broadphase hears that a static object moved out of its box, it
// re-finds that object's pairs there and then, one object at a time; the parts of a
// sliding basket (some forty objects overlapping each other) did that every step or
// two. With this margin they are re-boxed about once every dozen steps at the top
// slide speed (0.02 a step), and the pairs a wider box finds early cost nothing until a
// body comes near: contacts are decided by the shapes, never by the boxes.
constexpr btScalar kMovingStaticMargin = 0.5f;

// Gives the broadphase the object's new box if it left the padded one, and reports the
// room left: how far the object may still move, turned as it is, along each axis either
// way, before it leaves its box. False for an object outside the broadphase.
bool followInBroadphase(btCollisionWorld& w, btCollisionObject& o, detail::BoundsCache& cache,
                        btVector3& roomDown, btVector3& roomUp) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return false;
    const btTransform& placed = o.getWorldTransform();
    const btCollisionShape& shape = *o.getCollisionShape();
    btVector3 lo, hi;
    const int type = shape.getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE) {
        // Their boxes are the origin plus and minus an extent that depends on the basis
        // alone: the same sums give the same bits as the shape's own routine.
        if (!cache.valid ||
            std::memcmp(&cache.basis, &placed.getBasis(), sizeof(btMatrix3x3)) != 0) {
            btVector3 aroundOrigin;
            shape.getAabb(btTransform(placed.getBasis(), btVector3(0, 0, 0)), lo, aroundOrigin);
            cache.basis = placed.getBasis();
            cache.extent = aroundOrigin;
            cache.valid = true;
        }
        lo = placed.getOrigin() - cache.extent;
        hi = placed.getOrigin() + cache.extent;
    } else {
        shape.getAabb(placed, lo, hi);
    }
    // What Bullet's own update adds for contact thresholds.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    const btVector3& boxLo = proxy->m_aabbMin;
    const btVector3& boxHi = proxy->m_aabbMax;
    if (!(boxLo.x() <= lo.x() && boxLo.y() <= lo.y() && boxLo.z() <= lo.z() &&
          hi.x() <= boxHi.x() && hi.y() <= boxHi.y() && hi.z() <= boxHi.z())) {
        const btVector3 margin(kMovingStaticMargin, kMovingStaticMargin, kMovingStaticMargin);
        w.getBroadphase()->setAabb(proxy, lo - margin, hi + margin, w.getDispatcher());
    }
    roomDown = lo - boxLo;
    roomUp = boxHi - hi;
    return true;
}

// Follows a moved collider's objects in the broadphase. Its origin inside the window of
// the last time (same turn to the bit) means no object can have left its box.
void followInBroadphase(btCollisionWorld& w, detail::ColliderBinding& cb, const btVector3& at,
                        const btQuaternion& turn) {
    if (std::memcmp(&cb.boxedTurn, &turn, sizeof turn) == 0 && cb.boxedLo.x() <= at.x() &&
        cb.boxedLo.y() <= at.y() && cb.boxedLo.z() <= at.z() && at.x() <= cb.boxedHi.x() &&
        at.y() <= cb.boxedHi.y() && at.z() <= cb.boxedHi.z())
        return;
    // The room every object has, less what rounding could take: the objects' boxes are
    // sums of the origin and fixed offsets, each within a few units in the last place.
    const btScalar reach = btMax(btMax(btFabs(at.x()), btFabs(at.y())), btFabs(at.z()));
    const btScalar allowance = btScalar(1e-3) + reach * btScalar(1e-5);
    btVector3 down(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), up = down;
    bool all = !cb.objects.empty();
    for (size_t k = 0; k < cb.objects.size(); ++k) {
        btVector3 roomDown, roomUp;
        if (!followInBroadphase(w, *cb.objects[k], cb.bounds[k], roomDown, roomUp)) {
            all = false;
            continue;
        }
        down.setMin(roomDown);
        up.setMin(roomUp);
    }
    const btVector3 slack(allowance, allowance, allowance);
    if (all) {
        cb.boxedLo = at - down + slack;
        cb.boxedHi = at + up - slack;
        cb.boxedTurn = turn;
    } else {
        cb.forgetBoxes();
    }
}

}  // namespace

void PhysicsWorld::syncFromTransforms() {
    btDiscreteDynamicsWorld& w = impl_->world;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        ColliderBinding& cb = Access::binding(*c);
        if (cb.body) continue;  // its body follows below
        // World values first: reading cleans the transform, so the version read after
        // them moves at the next change.
        Transform& t = c->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        std::uint64_t v = t.version();
        if (v == cb.seenVersion) continue;
        cb.seenVersion = v;
        Vec3 s = t.lossyScale();
        if (!finitePlacement(p, q, s)) {
            warnPlacement(c->object());
            continue;
        }
        if (s != cb.shapes.builtScale) {
            rebuildShape(*c);
            continue;
        }
        placeStatic(*c, p, q);
        followInBroadphase(w, cb, toBt(p), toBt(q));
        cb.movedStep = impl_->currentStep;
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* b = bodies_[i];
        BodyBinding& bb = Access::binding(*b);
        if (!bb.inWorld) continue;
        Transform& t = b->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        std::uint64_t v = t.version();
        if (v == bb.seenVersion) continue;
        bb.seenVersion = v;
        Vec3 s = t.lossyScale();
        if (!finitePlacement(p, q, s)) {
            warnPlacement(b->object());
            bb.forceWrite = true;  // put the transform back where the body is
            continue;
        }
        if (bb.collider && s != Access::binding(*bb.collider).shapes.builtScale) {
            rebuildShape(*bb.collider);  // re-adds the body at its transform
            continue;
        }
        btTransform bt(toBt(q), toBt(p));
        bb.body.setWorldTransform(bt);
        if (!b->isKinematic()) {
            // Someone else moved a dynamic body: it jumps there, velocity kept.
            bb.body.setInterpolationWorldTransform(bt);
            bb.lastWritten = bt;
            bb.body.activate(true);
        }
    }
}

void PhysicsWorld::beforeStep(float dt) {
    const btVector3 kick = toBt(settings_.gravity * dt);
    for (Rigidbody* b : bodies_) {
        BodyBinding& bb = Access::binding(*b);
        bb.halfKick = false;
        if (!bb.inWorld || b->isKinematic()) continue;
        btRigidBody& r = bb.body;
        if (!r.isActive()) {
            bb.stepVelocity = {};
            continue;
        }
        btVector3 v = r.getLinearVelocity();
        btVector3 w = r.getAngularVelocity();
        if (b->drag_ > 0) v /= 1 + b->drag_ * dt;
        if (b->angularDrag_ > 0) w /= 1 + b->angularDrag_ * dt;
        if (b->useGravity_) {
            // In flight: half the kick now and half after the step (exact for constant
            // gravity). In contact: all of it now, so the solver sees the full load.
            if (bb.inContact) {
                v += kick * r.getLinearFactor();
            } else {
                v += kick * 0.5f * r.getLinearFactor();
                bb.halfKick = true;
            }
        }
        r.setLinearVelocity(v);
        r.setAngularVelocity(w);
        bb.stepVelocity = fromBt(v);
        bb.inContact = false;  // the coming scan sets it again
    }
}

void PhysicsWorld::afterStep(float dt) {
    const btVector3 halfKick = toBt(settings_.gravity * (0.5f * dt));
    for (Rigidbody* b : bodies_) {
        BodyBinding& bb = Access::binding(*b);
        if (!bb.inWorld) continue;
        btRigidBody& r = bb.body;
        if (b->isKinematic()) {
            bb.stepVelocity = fromBt(r.getLinearVelocity());
            continue;
        }
        if (bb.halfKick && r.isActive())
            r.setLinearVelocity(r.getLinearVelocity() + halfKick * r.getLinearFactor());
        bb.halfKick = false;
        const btScalar spin = r.getAngularVelocity().length();
        if (spin > b->maxAngularVelocity() && spin > 0)
            r.setAngularVelocity(r.getAngularVelocity() * (b->maxAngularVelocity() / spin));
        const btTransform& wt = r.getWorldTransform();
        btQuaternion rotation = wt.getRotation();
        if (!finite(wt, rotation) || !finite(r.getLinearVelocity()) ||
            !finite(r.getAngularVelocity())) {
            log::warningf(
                "object \"%s\": its body's state became invalid; put back at its last placement",
                b->object().name().c_str());
            r.setWorldTransform(bb.lastWritten);
            r.setInterpolationWorldTransform(bb.lastWritten);
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
            rotation = wt.getRotation();
            bb.forceWrite = true;
        }
        if (!bb.forceWrite && wt == bb.lastWritten) continue;
        Transform& t = b->transform();
        t.setPositionAndRotation(fromBt(wt.getOrigin()), fromBt(rotation));
        (void)t.position();
        bb.seenVersion = t.version();
        bb.lastWritten = wt;
        bb.forceWrite = false;
    }
}

void PhysicsWorld::fixedStep(float dt) {
    if (stepping_) {
        log::warning("physics: a fixed step was asked for inside a physics callback; ignored");
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) return;
    stepping_ = true;
    ++stepCount_;
    impl_->currentStep = stepCount_;
    syncFromTransforms();
    beforeStep(dt);
    impl_->world.stepSimulation(dt, 0);
    afterStep(dt);
    // The cloth moves no body: unseen, it need not move at all.
    const bool seen = engine().framesSeen();
    for (size_t i = 0; i < cloths_.size(); ++i)
        if (seen)
            cloths_[i]->simulate(dt, settings_.gravity);
        else
            cloths_[i]->skipStep();
    impl_->contacts.scan(impl_->dispatcher, settings_.contactOffset);
    impl_->currentStep = stepCount_ + 1;
    // Callbacks last: they may change anything, and the step is over.
    impl_->contacts.dispatch();
    stepping_ = false;
}

// ---------------------------------------------------------------- queries

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                           RaycastHit& out) const {
    out = {};
    if (!isFinite(ray.origin) || !isFinite(ray.direction) || std::isnan(maxDistance)) {
        log::warning("physics: ray cast with a non-finite ray or distance refused");
        return false;
    }
    Vec3 dir = ray.direction.normalized();
    if (maxDistance <= 0 || dir == Vec3{}) return false;
    maxDistance = std::min(maxDistance, settings_.maxRayDistance);
    btVector3 from = toBt(ray.origin);
    btVector3 to = toBt(ray.origin + dir * maxDistance);
    LayerRayCallback cb(from, to, layerMask);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Collider* c = detail::colliderOf(cb.m_collisionObject);
    if (!c) return false;
    out.collider = c;
    out.object = &c->object();
    out.rigidbody = c->attachedRigidbody();
    out.point = fromBt(cb.m_hitPointWorld);
    out.normal = fromBt(cb.m_hitNormalWorld).normalized();
    out.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

}  // namespace eng
