/*
 * Wraps one Bullet rigid body as a component. Mass, kinematic mode and constraints are kept in the
 * component's own fields and pushed into Bullet by applyMassProperties and applyFactors, while
 * velocities and the sleep state live only in the Bullet body. The pose is read from the body
 * while it is in a world and from the object's transform otherwise. Vector inputs are checked
 * before anything changes, so a refused call leaves the body as it was. Between OnEnable and
 * OnDisable the component holds a pointer to its world, through which it reports mode switches and
 * pose changes.
 */
#include "engine/physics/rigidbody.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/detail/bindings.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

using detail::fromBt;
using detail::toBt;

namespace {

// Larger values are refused like NaNs: nothing in a court moves that fast, and they
// would overflow within a few steps.
constexpr float kMaxMagnitude = 1e8f;

// The limit applies to each component, not to the length: (1e8, 1e8, 1e8) still passes, 2e8 on one
// axis does not.
bool valid(Vec3 v) {
    return isFinite(v) && std::fabs(v.x) <= kMaxMagnitude && std::fabs(v.y) <= kMaxMagnitude &&
           std::fabs(v.z) <= kMaxMagnitude;
}

const char* modeName(ForceMode m) {
    switch (m) {
        case ForceMode::Force:
            return "force";
        case ForceMode::Acceleration:
            return "acceleration";
        case ForceMode::Impulse:
            return "impulse";
        case ForceMode::VelocityChange:
            return "velocity change";
    }
    return "force";
}

}  // namespace

// The motion state is null, so Bullet moves no transform by itself; poses are copied to and from
// the body explicitly.
detail::BodyBinding::BodyBinding()
    : body(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &empty)) {}

Rigidbody::Rigidbody() : binding_(std::make_unique<detail::BodyBinding>()) {
    applyMassProperties();
}

Rigidbody::~Rigidbody() = default;

// The result is false in every case, so a setter can warn and report failure in a single return
// statement.
bool Rigidbody::refuse(const char* what, Vec3 v) const {
    log::warningf("object \"%s\": rigid body %s (%g, %g, %g) refused: not finite or too large",
                  object().name().c_str(), what, static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return false;
}

// Rebuilds what Bullet derives from mass_, kinematic_ and the collider's inertia, so it has to run
// again after a change to one of them.
void Rigidbody::applyMassProperties() {
    btRigidBody& r = binding_->body;
    int flags = r.getCollisionFlags();
    if (kinematic_) {
        // Mass 0 for the solver (a kinematic body is not pushed back), but not "static":
        // setMassProps(0) marks it so, and Bullet would stop moving it.
        r.setMassProps(0, btVector3(0, 0, 0));
        flags =
            (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        // Without a collider this is zero, which Bullet turns into an inverse inertia of zero: the
        // body moves, but torques cannot turn it.
        Vec3 inertia = inertiaTensor();
        r.setMassProps(mass_, toBt(inertia));
        flags &= ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // Stored after setMassProps, which edits the static flag itself; the copy taken above then
    // overrides that edit.
    r.setCollisionFlags(flags);
    applyFactors();
    // The solver works with the inverse inertia in world axes, so it is recomputed here from the
    // new local values and the current rotation.
    r.updateInertiaTensor();
}

void Rigidbody::applyFactors() {
    // Turns a freeze flag into a multiplier: FreezePositionX | FreezeRotationZ gives linear (0, 1,
    // 1) and angular (1, 1, 0).
    auto free = [&](RigidbodyConstraints f) { return hasFlag(constraints_, f) ? 0.0f : 1.0f; };
    btRigidBody& r = binding_->body;
    r.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                free(RigidbodyConstraints::FreezePositionY),
                                free(RigidbodyConstraints::FreezePositionZ)));
    r.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                 free(RigidbodyConstraints::FreezeRotationY),
                                 free(RigidbodyConstraints::FreezeRotationZ)));
}

bool Rigidbody::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0) {
        log::warningf("object \"%s\": rigid body mass %g refused: it must be positive",
                      object().name().c_str(), static_cast<double>(kg));
        return false;
    }
    // Kept while kinematic too: the solver goes on seeing mass 0, and this value takes effect when
    // the body turns dynamic.
    mass_ = kg;
    applyMassProperties();
    return true;
}

// Unlike setMass, a bad value does not keep the old setting: -0.5 or NaN is replaced by 0.
static float checkedDrag(const Rigidbody& b, float d, const char* what) {
    if (std::isfinite(d) && d >= 0) return d;
    log::warningf("object \"%s\": rigid body %s %g is not a non-negative number; 0 is used",
                  b.object().name().c_str(), what, static_cast<double>(d));
    return 0;
}

void Rigidbody::setDrag(float d) {
    drag_ = checkedDrag(*this, d, "drag");
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = checkedDrag(*this, d, "angular drag");
}

void Rigidbody::setMaxAngularVelocity(float w) {
    maxAngularVelocity_ = checkedDrag(*this, w, "largest spin");
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    // A body asleep in mid-air would otherwise stay there; switching gravity off gives a resting
    // body no reason to wake.
    if (on) wakeUp();
}

void Rigidbody::setKinematic(bool on) {
    // Without this return, setting the same mode again would stop a moving body.
    if (on == kinematic_) return;
    kinematic_ = on;
    btRigidBody& r = binding_->body;
    // The body stays exactly where it is, at rest.
    const btTransform here = r.getWorldTransform();
    applyMassProperties();
    r.clearForces();
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    // Bullet works out a kinematic body's velocity from the distance between this transform and
    // the world transform, so an old pose left here would act as a sudden push.
    r.setInterpolationWorldTransform(here);
    r.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    r.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    if (on) {
        r.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Has to be forced: a plain setActivationState does not replace DISABLE_DEACTIVATION, and
        // the body could then never fall asleep.
        r.forceActivationState(ACTIVE_TAG);
        r.setDeactivationTime(0);
        r.activate(true);
        binding_->lastWritten = here;
    }
    if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    // Comes first because the lines below read the new factors back. With FreezePositionY, a
    // velocity of (3, 4, 0) becomes (3, 0, 0).
    applyFactors();
    btRigidBody& r = binding_->body;
    // Frozen axes stop at once.
    r.setLinearVelocity(r.getLinearVelocity() * r.getLinearFactor());
    r.setAngularVelocity(r.getAngularVelocity() * r.getAngularFactor());
}

Vec3 Rigidbody::velocity() const {
    return fromBt(binding_->body.getLinearVelocity());
}

bool Rigidbody::setVelocity(Vec3 v) {
    if (!valid(v)) return refuse("velocity", v);
    binding_->body.setLinearVelocity(toBt(v));
    // Bullet does not move a sleeping body, so the new velocity would have no effect without
    // waking it.
    if (!kinematic_) binding_->body.activate(true);
    return true;
}

Vec3 Rigidbody::angularVelocity() const {
    return fromBt(binding_->body.getAngularVelocity());
}

bool Rigidbody::setAngularVelocity(Vec3 w) {
    if (!valid(w)) return refuse("angular velocity", w);
    binding_->body.setAngularVelocity(toBt(w));
    if (!kinematic_) binding_->body.activate(true);
    return true;
}

bool Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (!valid(force)) return refuse(modeName(mode), force);
    // Tested after the validity check, so a NaN is still refused on a kinematic body.
    if (kinematic_) return true;
    btRigidBody& r = binding_->body;
    r.activate(true);
    switch (mode) {
        case ForceMode::Force:
            r.applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division by it: mass 2 and acceleration 3
            // give force 6, so the velocity gains 0.06 over a 0.02 s step.
            r.applyCentralForce(toBt(force * mass_));
            break;
        case ForceMode::Impulse:
            r.applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            // Same cancelling, but at once: mass 2 and a change of 3 give impulse 6, and 6 / 2
            // adds 3 to the velocity.
            r.applyCentralImpulse(toBt(force * mass_));
            break;
    }
    return true;
}

bool Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!valid(torque)) return refuse(modeName(mode), torque);
    if (kinematic_) return true;
    btRigidBody& r = binding_->body;
    r.activate(true);
    switch (mode) {
        case ForceMode::Force:
            r.applyTorque(toBt(torque));
            break;
        case ForceMode::Acceleration: {
            // The torque that gives this angular acceleration: I_world × alpha.
            const btMatrix3x3& basis = r.getWorldTransform().getBasis();
            // The moments are known along the body's own axes, so the vector is turned into them
            // (the transpose of a rotation is its inverse), scaled per axis and turned back.
            // Unrotated, with moments (1, 2, 4), an acceleration of (0, 0, 3) needs torque (0, 0,
            // 12).
            btVector3 local = basis.transpose() * toBt(torque);
            r.applyTorque(basis * (local * toBt(inertiaTensor())));
            break;
        }
        case ForceMode::Impulse:
            r.applyTorqueImpulse(toBt(torque));
            break;
        case ForceMode::VelocityChange:
            // Adds to the spin directly, so it needs no inertia and works without a collider.
            // setAngularVelocity ignores the angular factor, hence the multiplication that keeps
            // frozen axes still.
            r.setAngularVelocity(r.getAngularVelocity() + toBt(torque) * r.getAngularFactor());
            break;
    }
    return true;
}

bool Rigidbody::isSleeping() const {
    return !kinematic_ && binding_->inWorld &&
           binding_->body.getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::sleep() {
    if (kinematic_ || !binding_->inWorld) return;
    btRigidBody& r = binding_->body;
    // Cleared so the body does not resume its old motion when something wakes it.
    r.setLinearVelocity(btVector3(0, 0, 0));
    r.setAngularVelocity(btVector3(0, 0, 0));
    r.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (!kinematic_) binding_->body.activate(true);
}

Vec3 Rigidbody::position() const {
    return binding_->inWorld ? fromBt(binding_->body.getWorldTransform().getOrigin())
                             : transform().position();
}

Quat Rigidbody::rotation() const {
    return binding_->inWorld ? fromBt(binding_->body.getWorldTransform().getRotation())
                             : transform().rotation();
}

bool Rigidbody::setPosition(Vec3 p) {
    if (!valid(p)) return refuse("position", p);
    // The transform is set first because syncBodyNow moves the body to it; outside a world only
    // the transform changes.
    transform().setPosition(p);
    if (world_) world_->syncBodyNow(*this);
    return true;
}

bool Rigidbody::setRotation(Quat q) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
        log::warningf("object \"%s\": rigid body rotation refused: not finite",
                      object().name().c_str());
        return false;
    }
    transform().setRotation(q);
    if (world_) world_->syncBodyNow(*this);
    return true;
}

Vec3 Rigidbody::inertiaTensor() const {
    const Collider* c = binding_->collider;
    if (!c) return {};
    // The shape stores moments for unit mass, so a new mass needs no new shape: 0.1 per unit at
    // mass 2 gives 0.2.
    return fromBt(detail::Access::binding(*c).shapes.inertiaPerMass) * mass_;
}

Collider* Rigidbody::collider() const {
    return binding_->collider;
}

bool Rigidbody::inWorld() const {
    return binding_->inWorld;
}

void Rigidbody::OnEnable() {
    world_ = PhysicsWorld::of(engine());
    if (!world_) {
        detail::warnNoWorld(object());
        return;
    }
    world_->addBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* w = world_) {
        // Cleared before the removal, so a call that reaches this body meanwhile finds no world,
        // and a second OnDisable does nothing.
        world_ = nullptr;
        w->removeBody(*this);
    }
}

void Rigidbody::OnDestroy() {}

}  // namespace eng
