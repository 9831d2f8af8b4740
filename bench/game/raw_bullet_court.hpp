#pragma once
// The reference the game's frame is held against: the same bodies in a plain Bullet
// world, stepped the way a hand-written Bullet program would step them, with none of
// our layer (no components, no contact events, no net).
//
//   RawBulletCourt raw(engine);   // copies every active collider of the loaded scene
//   raw.throwBall(i, impulse);    // a ball from the front line, as the swipe throws it
//   raw.step(0.02f);              // slides the basket, one Bullet step
//
// The basket is what a Bullet program would make of it: one kinematic compound body
// for its solid parts and one for its trigger volumes, each moved once per step. The
// court's other colliders are static objects, the balls dynamic spheres with the
// game's mass, friction, bounce and continuous-collision settings.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hr::bench {

class RawBulletCourt {
public:
    // Mirrors the colliders of `engine`'s active objects; the basket is the object named
    // `basketName` with everything under it.
    RawBulletCourt(const eng::Engine& engine, const char* basketName);
    ~RawBulletCourt();
    RawBulletCourt(const RawBulletCourt&) = delete;
    RawBulletCourt& operator=(const RawBulletCourt&) = delete;

    // Basket slide speed in units per second (0: it stands still); it turns at +-0.8.
    void setBasketSpeed(float speed) { basketSpeed_ = speed; }
    // Puts ball i at `from` and throws it with `impulse` and a backspin.
    void throwBall(size_t i, eng::Vec3 from, eng::Vec3 impulse);
    void step(float dt);

    size_t ballCount() const { return balls_.size(); }
    int staticObjects() const { return static_cast<int>(statics_.size()); }

private:
    void addBall(const eng::Collider& c, const eng::Rigidbody& rb);

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btRigidBody>> balls_;
    btCompoundShape basketSolid_, basketTriggers_;
    std::unique_ptr<btRigidBody> basketBody_, triggerBody_;
    btTransform basketStart_;
    float basketX_ = 0, basketSpeed_ = 0;
    bool movingRight_ = true;
};

}  // namespace hr::bench
