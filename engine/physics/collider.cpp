/*
 * Validates and stores the settings of the collider shapes and passes changes on to the physics
 * world. Numeric setters refuse non-finite input or bring it into range, write the field, then
 * call sizeChanged, which reaches the world only while world_ is set. OnEnable sets that pointer
 * and registers the collider; OnDisable undoes both. Values set outside that span are just stored,
 * ready for the next registration.
 */
#include "engine/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/detail/bindings.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {
namespace {

std::uint32_t g_nextColliderId = 1;

}  // namespace

// The static flag is shared by every caller, so only the first object affected in the process is
// named.
void detail::warnNoWorld(const Object& o) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    log::warningf(
        "object \"%s\": no PhysicsWorld in the engine (engine.addSystem<PhysicsWorld>()); "
        "colliders, bodies and cloths do nothing",
        o.name().c_str());
}

Collider::Collider(Type type)
    : type_(type), id_(g_nextColliderId++), binding_(std::make_unique<detail::ColliderBinding>()) {}

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
    return binding_->body;
}

bool Collider::inWorld() const {
    return binding_->registered;
}

void Collider::OnEnable() {
    world_ = PhysicsWorld::of(engine());
    if (!world_) {
        detail::warnNoWorld(object());
        return;
    }
    world_->addCollider(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = world_) {
        // Cleared before the removal, so a sizeChanged call made during it no longer reaches the
        // world, and a second OnDisable does nothing.
        world_ = nullptr;
        w->removeCollider(*this);
    }
}

void Collider::OnDestroy() {}

// Also serves centre, trigger and material changes, not just sizes.
void Collider::sizeChanged() {
    if (world_) world_->colliderChanged(*this);
}

// Corrects `value` in place, so callers must store their argument after the call: -2 comes back as
// 0.0001 with true.
bool Collider::acceptSize(float& value, const char* what) const {
    // Must come before the range test: NaN <= 0 is false, so NaN would otherwise be accepted.
    if (!std::isfinite(value)) {
        log::warningf("object \"%s\": collider %s %g refused: not finite", object().name().c_str(),
                      what, static_cast<double>(value));
        return false;
    }
    if (value <= 0) {
        log::warningf("object \"%s\": collider %s %g is not positive; clamped to %g",
                      object().name().c_str(), what, static_cast<double>(value),
                      static_cast<double>(kMinColliderSize));
        value = kMinColliderSize;
    }
    return true;
}

void Collider::setCenter(Vec3 c) {
    if (!isFinite(c)) {
        log::warningf("object \"%s\": collider centre refused: not finite",
                      object().name().c_str());
        return;
    }
    center_ = c;
    sizeChanged();
}

void Collider::setTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    sizeChanged();
}

void Collider::setMaterial(PhysicsMaterial m) {
    if (!std::isfinite(m.bounciness) || !std::isfinite(m.friction) ||
        !std::isfinite(m.rollingFriction)) {
        log::warningf("object \"%s\": physics material refused: not finite",
                      object().name().c_str());
        return;
    }
    // The finite check above matters here, since std::max(NaN, 0.0f) returns NaN. A bounciness of
    // 1.4 becomes 1, a friction of -0.2 becomes 0.
    m.bounciness = clamp01(m.bounciness);
    m.friction = std::max(m.friction, 0.0f);
    m.rollingFriction = std::max(m.rollingFriction, 0.0f);
    material_ = m;
    sizeChanged();
}

// ---------------------------------------------------------------- shapes

void SphereCollider::setRadius(float r) {
    if (!acceptSize(r, "radius")) return;
    radius_ = r;
    sizeChanged();
}

float SphereCollider::worldRadius() const {
    Vec3 s = transform().lossyScale();
    // Absolute values keep a mirrored scale from giving a negative radius: radius 0.5 under scale
    // (1, -3, 2) gives 1.5. The floor below covers a scale of zero.
    float k = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return std::max(radius_ * k, kMinColliderSize);
}

Vec3 SphereCollider::worldCenter() const {
    return transform().transformPoint(center());
}

void BoxCollider::setSize(Vec3 s) {
    // Clamping works on the by-value copy, so a refused z leaves size_ untouched even when x was
    // already clamped.
    if (!acceptSize(s.x, "size x") || !acceptSize(s.y, "size y") || !acceptSize(s.z, "size z"))
        return;
    size_ = s;
    sizeChanged();
}

void CapsuleCollider::setRadius(float r) {
    if (!acceptSize(r, "radius")) return;
    radius_ = r;
    sizeChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (!acceptSize(h, "height")) return;
    height_ = h;
    sizeChanged();
}

void CapsuleCollider::setDirection(Axis a) {
    direction_ = a;
    sizeChanged();
}

void TorusCollider::setMajorRadius(float r) {
    if (!acceptSize(r, "major radius")) return;
    majorRadius_ = r;
    sizeChanged();
}

void TorusCollider::setTubeRadius(float r) {
    if (!acceptSize(r, "tube radius")) return;
    tubeRadius_ = r;
    sizeChanged();
}

void TorusCollider::setSegments(int n) {
    // 2 becomes 3 and 100 becomes 64; the clamped count is still applied, unlike a refused size.
    int clamped = std::clamp(n, kMinSegments, kMaxSegments);
    if (clamped != n)
        log::warningf("object \"%s\": torus segments %d outside %d..%d; clamped to %d",
                      object().name().c_str(), n, kMinSegments, kMaxSegments, clamped);
    segments_ = clamped;
    sizeChanged();
}

}  // namespace eng
