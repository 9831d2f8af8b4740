#pragma once
// A rigid body. It is shaped by the first enabled collider on its own object (a body
// without one still moves, but touches nothing); further colliders on the object, and
// colliders on its children, do not add to the body: they follow the object's
// transform like static colliders and never collide with their own body.
//
// Dynamic bodies drive their object's transform after every fixed step. A kinematic
// body follows its transform (set it, the body goes there in the next step, pushing
// dynamic bodies on its way); the switch works both ways at run time and keeps the body
// where it is.
//
// Bad input (a mass that is not positive, a NaN or infinite force, torque, velocity or
// position) is refused with one warning naming the object; the body keeps its state.
//
// Lifecycle: OnEnable puts the body into the world, OnDisable takes it out (its
// collider becomes static). Subclasses must call the base versions.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Collider;
class PhysicsWorld;
namespace detail {
struct Access;
struct BodyBinding;
}  // namespace detail

enum class ForceMode {
    Force,           // continuous: newtons, integrated over the next step (mass matters)
    Acceleration,    // continuous: units/s², over the next step (mass ignored)
    Impulse,         // at once: N·s, velocity changes by impulse / mass
    VelocityChange,  // at once: units/s, mass ignored
};

// Freeze flags (combine with |). Frozen axes are world axes.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) |
                                             static_cast<std::uint32_t>(b));
}
constexpr bool hasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
           static_cast<std::uint32_t>(flag);
}

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    // Refused (false, one warning) unless finite and > 0.
    bool setMass(float kg);
    // Linear and angular drag, per second: each step scales the velocity by
    // 1 / (1 + drag × dt). Negative or NaN values are warned about and read as 0.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    // The fastest the body may spin, rad/s; faster spins are cut back after each step.
    // 7 by default, so a throw's backspin stays a ball's spin, not a drill's.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    Vec3 velocity() const;
    bool setVelocity(Vec3 v);
    // Radians per second about world axes.
    Vec3 angularVelocity() const;
    bool setAngularVelocity(Vec3 w);
    // Forces on a kinematic body have no effect (true is still returned: nothing was
    // wrong with the call). A sleeping body wakes up.
    bool addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    bool addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // Asleep: at rest long enough that the world stopped simulating it (about two
    // seconds below the sleep thresholds). Kinematic bodies never sleep.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    // The body's placement (its object's origin), moved at once, velocity kept.
    Vec3 position() const;
    bool setPosition(Vec3 p);
    Quat rotation() const;
    bool setRotation(Quat q);

    // Principal moments of inertia (local axes) of the dynamic body, from its collider.
    Vec3 inertiaTensor() const;
    // The collider that shapes this body, or null.
    Collider* collider() const;
    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend struct detail::Access;
    bool refuse(const char* what, Vec3 v) const;
    void applyMassProperties();
    void applyFactors();

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    PhysicsWorld* world_ = nullptr;  // set while registered
    std::unique_ptr<detail::BodyBinding> binding_;
};

}  // namespace eng
