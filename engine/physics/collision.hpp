#pragma once
// What the physics world tells components about contacts and ray hits. All pointers
// are valid for the span of the callback (or of the call that filled a RaycastHit);
// keep a Ref<> to hold on to anything longer.
#include <array>
#include <cstdint>

#include "engine/core/math.hpp"

namespace eng {

class Collider;
class Object;
class Rigidbody;

// One point of a contact, in world space. The normal points from the other collider
// toward the one receiving the callback (the direction it is pushed).
struct ContactPoint {
    Vec3 point;
    Vec3 normal;
    float separation = 0;  // negative: penetration depth
};

// Passed to OnCollisionEnter / Stay / Exit of every component of both objects.
struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;    // the other collider
    Object* object = nullptr;        // its object: tag and name
    Rigidbody* rigidbody = nullptr;  // its body, null for a collider without one
    // Velocity of the receiver minus that of the other object, as the step began: for an
    // enter this is the impact velocity.
    Vec3 relativeVelocity;
    // The impulse the solver applied to the receiver through this contact in the step.
    Vec3 impulse;
    int contactCount = 0;  // 0 in OnCollisionExit
    std::array<ContactPoint, kMaxContacts> contacts{};

    const ContactPoint& contact(int i) const { return contacts[static_cast<size_t>(i)]; }
};

// The nearest hit of PhysicsWorld::raycast.
struct RaycastHit {
    Collider* collider = nullptr;
    Object* object = nullptr;
    Rigidbody* rigidbody = nullptr;  // null for a collider without a body
    Vec3 point;
    Vec3 normal;  // unit, facing the ray's origin
    float distance = 0;
};

// Layer masks for ray casts: bit n selects layer n (Object::layer()).
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
constexpr std::uint32_t layerMask(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

}  // namespace eng
