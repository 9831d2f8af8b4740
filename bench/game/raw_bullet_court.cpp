/*
 * Reads an engine scene once and rebuilds it as Bullet objects. The constructor sorts enabled
 * colliders three ways: those whose object has a Rigidbody go to addBall, those under the basket
 * become children of one of two compounds, and the rest become static objects. Afterwards
 * throwBall overwrites a ball's pose and velocities, and step moves the basket before advancing
 * the world. Bullet keeps raw pointers to shapes and bodies, so the class's containers own them
 * for as long as the world uses them.
 */
#include "bench/game/raw_bullet_court.hpp"

#include <cmath>
#include <string_view>

#include "engine/core/object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hr::bench {
namespace {

btVector3 bt(eng::Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion bt(eng::Quat q) {
    return {q.x, q.y, q.z, q.w};
}

bool underBasket(const eng::Object& o, std::string_view basket) {
    // The walk starts at the object itself, so colliders on the basket object count too.
    for (const eng::Object* p = &o; p; p = p->parent())
        if (p->name() == basket) return true;
    return false;
}

// The collider's shape at scale 1 (the court has no scaled colliders), torus as a
// compound of capsules placed as the engine places them.
std::unique_ptr<btCollisionShape> shapeOf(const eng::Collider& c,
                                          std::vector<std::unique_ptr<btCollisionShape>>& keep) {
    using T = eng::Collider::Type;
    switch (c.type()) {
        case T::Sphere:
            return std::make_unique<btSphereShape>(
                static_cast<const eng::SphereCollider&>(c).radius());
        case T::Box:
            // Bullet takes half extents, hence the 0.5.
            return std::make_unique<btBoxShape>(
                bt(static_cast<const eng::BoxCollider&>(c).size() * 0.5f));
        case T::Capsule: {
            const auto& cap = static_cast<const eng::CapsuleCollider&>(c);
            // Bullet's capsule height excludes the round ends: height 3.6 with radius 0.08 leaves
            // 3.44. A height below two radii gives 0, which is a sphere.
            const float straight = std::max(0.0f, cap.height() - 2 * cap.radius());
            switch (cap.direction()) {
                case eng::CapsuleCollider::Axis::X:
                    return std::make_unique<btCapsuleShapeX>(cap.radius(), straight);
                case eng::CapsuleCollider::Axis::Z:
                    return std::make_unique<btCapsuleShapeZ>(cap.radius(), straight);
                case eng::CapsuleCollider::Axis::Y:
                    break;
            }
            return std::make_unique<btCapsuleShape>(cap.radius(), straight);
        }
        case T::Torus: {
            const auto& torus = static_cast<const eng::TorusCollider&>(c);
            const int n = torus.segments();
            const float half = eng::kPi / static_cast<float>(n);
            // Puts the polygon's corners slightly outside the major radius and its edge midpoints
            // slightly inside, so the two average to it. With major radius 0.25 and 16 segments,
            // corners lie at about 0.2524 and midpoints at 0.2476.
            const float vertexRadius = 2 * torus.majorRadius() / (1 + std::cos(half));
            auto part = std::make_unique<btCapsuleShapeZ>(torus.tubeRadius(),
                                                          2 * vertexRadius * std::sin(half));
            auto ring = std::make_unique<btCompoundShape>(true, n);
            const float mid = vertexRadius * std::cos(half);
            for (int i = 0; i < n; ++i) {
                const float phi = (2 * static_cast<float>(i) + 1) * half;
                // Turning by -phi about Y lays the capsule's Z axis along the tangent at angle
                // phi, so neighbouring capsules meet at the corners.
                btTransform t(btQuaternion(btVector3(0, 1, 0), -phi),
                              btVector3(mid * std::cos(phi), 0, mid * std::sin(phi)));
                ring->addChildShape(t, part.get());
            }
            // All n children point to this one capsule, and a compound doesn't own its children,
            // so it must outlive the ring.
            keep.push_back(std::move(part));
            return ring;
        }
    }
    return nullptr;
}

}  // namespace

RawBulletCourt::RawBulletCourt(const eng::Engine& engine, const char* basketName) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.getSolverInfo().m_numIterations = 10;
    const eng::Object* basket = engine.find(basketName);
    // Without a basket this stays identity, and the colliders that would have gone into the
    // compounds become static objects.
    basketStart_.setIdentity();
    if (basket)
        basketStart_ =
            btTransform(bt(basket->transform().rotation()), bt(basket->transform().position()));
    basketX_ = basketStart_.getOrigin().x();
    const btTransform toBasket = basketStart_.inverse();

    for (const auto& object : engine.objects()) {
        if (!object || !object->activeInHierarchy()) continue;
        for (const auto& component : object->components()) {
            const auto* c = dynamic_cast<const eng::Collider*>(component.get());
            if (!c || !c->enabled()) continue;
            // Any collider on an object with a Rigidbody ends here, even one addBall turns down;
            // it never becomes static.
            if (const auto* rb = object->getComponent<eng::Rigidbody>()) {
                addBall(*c, *rb);
                continue;
            }
            std::unique_ptr<btCollisionShape> shape = shapeOf(*c, shapes_);
            if (!shape) continue;
            const eng::Transform& t = object->transform();
            const btTransform place(bt(t.rotation()),
                                    bt(t.position() + t.rotation() * c->center()));
            // Compound children are stored relative to the basket's starting pose, so moving the
            // body carries them all along.
            if (basket && underBasket(*object, basketName)) {
                (c->isTrigger() ? basketTriggers_ : basketSolid_)
                    .addChildShape(toBasket * place, shape.get());
            } else {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(shape.get());
                o->setWorldTransform(place);
                o->setFriction(c->material().friction);
                o->setRestitution(c->material().bounciness);
                o->setRollingFriction(c->material().rollingFriction);
                if (c->isTrigger())
                    o->setCollisionFlags(o->getCollisionFlags() |
                                         btCollisionObject::CF_NO_CONTACT_RESPONSE);
                world_.addCollisionObject(o.get());
                statics_.push_back(std::move(o));
            }
            shapes_.push_back(std::move(shape));
        }
    }

    // Called after the loop, when both compounds have all their children. One friction and bounce
    // pair covers the whole body; the basket colliders' own materials are not read.
    auto kinematic = [&](btCompoundShape& shape, bool trigger) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape);
        info.m_startWorldTransform = basketStart_;
        info.m_friction = 0.6f;
        info.m_restitution = 0.4f;
        auto body = std::make_unique<btRigidBody>(info);
        int flags = body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body->setCollisionFlags(flags);
        // Keeps Bullet from putting the body to sleep while the basket stands still or slides.
        body->setActivationState(DISABLE_DEACTIVATION);
        world_.addRigidBody(body.get());
        return body;
    };
    basketBody_ = kinematic(basketSolid_, false);
    triggerBody_ = kinematic(basketTriggers_, true);
}

// Members die in reverse order, so bodies and shapes go before world_, whose destructor still
// visits the objects it holds. They must be taken out first.
RawBulletCourt::~RawBulletCourt() {
    for (auto& b : balls_)
        world_.removeRigidBody(b.get());
    world_.removeRigidBody(basketBody_.get());
    world_.removeRigidBody(triggerBody_.get());
    for (auto& o : statics_)
        world_.removeCollisionObject(o.get());
}

void RawBulletCourt::addBall(const eng::Collider& c, const eng::Rigidbody& rb) {
    if (c.type() != eng::Collider::Type::Sphere) return;
    const float r = static_cast<const eng::SphereCollider&>(c).radius();
    auto shape = std::make_unique<btSphereShape>(r);
    btVector3 inertia;
    // A solid sphere's inertia is 0.4 * m * r * r: mass 0.6 and radius 0.12 give about 0.0035.
    shape->calculateLocalInertia(rb.mass(), inertia);
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, shape.get(), inertia);
    const eng::Transform& t = rb.object().transform();
    info.m_startWorldTransform = btTransform(bt(t.rotation()), bt(t.position()));
    info.m_friction = c.material().friction;
    info.m_restitution = c.material().bounciness;
    info.m_rollingFriction = c.material().rollingFriction;
    info.m_linearDamping = std::min(1.0f, rb.drag() * 0.02f);
    info.m_angularDamping = std::min(1.0f, rb.angularDrag() * 0.02f);
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.2f;
    auto body = std::make_unique<btRigidBody>(info);
    // Sweeping starts once a ball moves more than half its radius in a step: for radius 0.12 and a
    // 0.02 step, above 3 units per second. The swept sphere is smaller than the ball.
    body->setCcdMotionThreshold(0.5f * r);
    body->setCcdSweptSphereRadius(0.8f * r);
    world_.addRigidBody(body.get());
    balls_.push_back(std::move(body));
    shapes_.push_back(std::move(shape));
}

void RawBulletCourt::throwBall(size_t i, eng::Vec3 from, eng::Vec3 impulse) {
    // An index past the last ball is ignored.
    if (i >= balls_.size()) return;
    btRigidBody& b = *balls_[i];
    btTransform t = b.getWorldTransform();
    t.setOrigin(bt(from));
    b.setWorldTransform(t);
    // Bullet keeps this second pose for interpolation; left alone, it would still hold the place
    // before the throw.
    b.setInterpolationWorldTransform(t);
    // Replaces the old velocity instead of adding to it: impulse 3 on mass 0.6 gives 5.
    b.setLinearVelocity(bt(impulse) * b.getInvMass());
    b.setAngularVelocity(btVector3(-20, 0, 0));
    // Setting velocities doesn't wake a sleeping body.
    b.activate(true);
}

void RawBulletCourt::step(float dt) {
    if (basketSpeed_ > 0) {
        // The turn is decided before the move, so the basket can pass the limit by up to one step:
        // at speed 0.5 and dt 0.02 it goes from 0.795 to 0.805, then back.
        if (basketX_ >= 0.8f) movingRight_ = false;
        if (basketX_ <= -0.8f) movingRight_ = true;
        basketX_ += (movingRight_ ? 1.0f : -1.0f) * basketSpeed_ * dt;
        btTransform t = basketStart_;
        t.getOrigin().setX(basketX_);
        // Both bodies get the same pose before the step, from which Bullet derives their kinematic
        // velocity.
        basketBody_->setWorldTransform(t);
        triggerBody_->setWorldTransform(t);
    }
    // Zero substeps makes Bullet advance by exactly dt, with no fixed-step accumulator.
    world_.stepSimulation(dt, 0);
}

}  // namespace hr::bench
