#pragma once
// The physics world: a System (engine.addSystem<PhysicsWorld>()) over Bullet. Each fixed
// step (0.02 game seconds, after every FixedUpdate of that step) it
//   1. moves static colliders and kinematic bodies to their transforms (and dynamic
//      bodies whose transform someone else set),
//   2. runs one Bullet step of exactly dt (same inputs, bit-identical trajectories),
//   3. writes dynamic bodies back to their transforms,
//   4. steps every cloth (unless nothing will see the frames: Engine::framesSeen),
//   5. sends collision and trigger enter / stay / exit to every component of both
//      objects (disabled ones too, so a callback may enable them), found by comparing
//      this step's touching pairs with the previous step's, in the order of the
//      colliders' creation ids.
// Callbacks may create, destroy, deactivate or move anything: the world stays valid.
//
// Contacts: a pair with a trigger in it counts when at least one of the two has a
// Rigidbody, kinematic or asleep included (a held ball still enters a trigger, and a
// trigger sliding with the basket reaches a ball resting in its way); pairs of solid
// colliders count when at least one of them is a dynamic body (a resting ball reports
// OnCollisionStay with the wall it sleeps against). Two colliders without a body never
// report to each other. All layers collide with each other. A collider that goes away
// (disabled, deactivated, destroyed) sends the exit events of its contacts right then
// and nothing after.
//
// Gravity is integrated exactly for bodies in free flight (half the velocity change
// before the step, half after), so a thrown ball follows the analytic parabola at
// every step; bodies in contact get the whole change before the step, as the solver
// expects.
//
// Limits worth knowing: contacts are found where things stood as the step began, so an
// enter can come one step after the touching pose; fast bodies are swept against
// colliders without a body only (two balls do not sweep against each other); a
// collider without a body that is moved wakes the sleeping balls it meets and pushes
// them out, but carries no velocity into them (a kinematic Rigidbody does).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/collision.hpp"

namespace eng {

class Cloth;
class Collider;
class Rigidbody;
namespace detail {
struct WorldImpl;
}

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    int solverIterations = 10;
    // A body sleeps after about two seconds below both thresholds.
    float sleepLinearThreshold = 0.1f;   // units/s
    float sleepAngularThreshold = 0.2f;  // rad/s
    // Continuous collision for fast small bodies: when one step moves a body farther
    // than ccdMotionFraction × its smallest radius, it is swept with a sphere of
    // ccdSweptSphereFraction × that radius, so a ball at 20 units/s cannot tunnel
    // through a ring tube or a thin board. Sweeping from half a radius a step on also
    // keeps balls from sinking into what they land on (a deep overlap costs Bullet a
    // penetration search, and reports the hit a step late).
    float ccdMotionFraction = 0.5f;
    float ccdSweptSphereFraction = 0.8f;
    // Relative speeds below this do not bounce (resting contacts stay at rest).
    float bounceThreshold = 0.5f;
    // A solid pair counts as touching while its contact points are closer than this;
    // a trigger pair while they overlap (negative distance).
    float contactOffset = 0.005f;
    // Ray casts never reach farther than this (an infinite maximum distance reads as it).
    float maxRayDistance = 1000.0f;
    // The broadphase (sweep and prune) sorts boxes within a cube of this half size about
    // the origin, and holds this many collision objects (a collider's parts count one
    // each) at once. Things beyond the cube still meet, only found less sharply; a
    // collider or body past the count is left out of the world with a warning.
    float broadphaseHalfExtent = 100.0f;
    int maxObjects = 2048;
};

class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld() override;

    // The world of an engine, or null when none was added.
    static PhysicsWorld* of(const Engine& engine) { return engine.system<PhysicsWorld>(); }

    void fixedStep(float dt) override;

    const PhysicsSettings& settings() const { return settings_; }
    Vec3 gravity() const { return settings_.gravity; }
    // NaN or infinite values are refused with a warning.
    void setGravity(Vec3 g);

    // The nearest non-trigger collider on a layer in `layerMask` that the ray meets
    // within maxDistance. A collider that contains the ray's origin is not hit.
    bool raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask, RaycastHit& out) const;

    std::uint64_t stepCount() const { return stepCount_; }
    int colliderCount() const { return static_cast<int>(colliders_.size()); }
    int bodyCount() const { return static_cast<int>(bodies_.size()); }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Cloth;
    friend struct detail::WorldImpl;

    // Registration (component lifecycle).
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void addCloth(Cloth& c);
    void removeCloth(Cloth& c);
    // A collider's size, centre, trigger switch or material changed.
    void colliderChanged(Collider& c);
    // A body's kinematic switch, mass or constraints changed.
    void bodyChanged(Rigidbody& b);
    // Moves a body to its transform right away (Rigidbody::setPosition).
    void syncBodyNow(Rigidbody& b);

    void relink(Object& object);
    void addStatic(Collider& c);
    void removeStatic(Collider& c);
    void rebuildShape(Collider& c);
    void syncFromTransforms();
    void beforeStep(float dt);
    void afterStep(float dt);

    PhysicsSettings settings_;
    std::unique_ptr<detail::WorldImpl> impl_;
    std::vector<Collider*> colliders_;  // registered, in registration order
    std::vector<Rigidbody*> bodies_;
    std::vector<Cloth*> cloths_;
    std::uint64_t stepCount_ = 0;
    bool stepping_ = false;
};

}  // namespace eng
