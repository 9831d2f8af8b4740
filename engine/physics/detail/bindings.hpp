#pragma once
// Internal: what ties a collider or a body to its Bullet objects. Only the physics
// module includes this (it pulls in Bullet).
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/math.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/no_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng::detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// A collider's Bullet shape at its current world scale. The centre offset is not part
// of it: static objects put it into their world transform, bodies into a compound.
struct ShapeSet {
    std::unique_ptr<btCollisionShape> shape;
    // A torus: one capsule, placed around the ring. The compound `shape` of them is for
    // a body; a static ring puts each capsule in Bullet on its own instead, because a
    // compound allocates afresh whenever a ball comes near it.
    std::unique_ptr<btCollisionShape> part;
    std::vector<btTransform> partPlacements;
    btVector3 inertiaPerMass{0, 0, 0};  // principal moments for a mass of 1
    float innerRadius = 0;              // smallest radius (CCD)
    Vec3 offset{};                      // centre offset, scaled
    Vec3 builtScale{1, 1, 1};
};

// A static object's box about its origin (the shape's box is its origin plus and minus
// this), for the basis it was worked out for: a sliding part keeps its basis, so its
// box is found by two sums instead of the shape's own box routine every step.
struct BoundsCache {
    btMatrix3x3 basis = btMatrix3x3::getIdentity();
    btVector3 extent = btVector3(0, 0, 0);
    bool valid = false;
};

struct ColliderBinding {
    ShapeSet shapes;
    // The collider as static objects (one, or one per torus capsule); out of Bullet
    // while the collider shapes a body.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<BoundsCache> bounds;  // one per object
    bool staticInWorld = false;
    Rigidbody* body = nullptr;  // the body this collider shapes, if any
    bool registered = false;
    std::uint64_t seenVersion = 0;  // transform version last mirrored
    std::uint64_t movedStep = 0;    // the step at which it last followed its transform
    bool warnedScale = false;
    // The body above it in the hierarchy (cached: the broadphase asks for every pair
    // it sees, every step), valid while the body epoch and the hierarchy's version hold.
    const Rigidbody* owner = nullptr;
    std::uint64_t ownerEpoch = 0;
    std::uint64_t ownerVersion = 0;
    // The parts turned by the collider's rotation (basis and origin, before its position
    // is added), for the rotation they were worked out for: a sliding basket only
    // moves, so its parts are turned once instead of every step. Cleared with the shapes.
    std::vector<btTransform> turnedParts;
    btQuaternion turnedBy{0, 0, 0, 0};
    // Where the collider's origin may go, turned by `boxedTurn`, with every one of its
    // objects still inside the padded box the broadphase holds for it (less an allowance
    // for rounding): there each object's own check would find its box still good, so the
    // checks are skipped. Empty (lo above hi) until worked out, and after any change of
    // shapes or of the broadphase's boxes.
    btVector3 boxedLo{1, 1, 1}, boxedHi{0, 0, 0};
    btQuaternion boxedTurn{0, 0, 0, 0};
    void forgetBoxes() {
        boxedLo = btVector3(1, 1, 1);
        boxedHi = btVector3(0, 0, 0);
    }
};

// Moves whenever a body joins or leaves a world: cached owners are then recomputed.
inline std::uint64_t g_bodyEpoch = 1;

enum class BodyMode { Static, Kinematic, Dynamic };

struct BodyBinding {
    BodyBinding();

    btEmptyShape empty;                            // shape while no collider is attached
    std::unique_ptr<btCompoundShape> offsetShape;  // the collider, moved off the origin
    btRigidBody body;
    Collider* collider = nullptr;
    bool registered = false;
    bool inWorld = false;
    std::uint64_t seenVersion = 0;
    btTransform lastWritten = btTransform::getIdentity();
    bool forceWrite = false;  // write the body back even if it did not move
    Vec3 stepVelocity{};      // velocity as the step began (contact reports)
    bool inContact = false;   // had solid contact points in the last step
    bool halfKick = false;    // owes the second half of this step's gravity
};

// Friend access to the components' private parts.
struct Access {
    static ColliderBinding& binding(Collider& c) { return *c.binding_; }
    static const ColliderBinding& binding(const Collider& c) { return *c.binding_; }
    static BodyBinding& binding(Rigidbody& b) { return *b.binding_; }
    static const BodyBinding& binding(const Rigidbody& b) { return *b.binding_; }
};

inline Collider* colliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

inline BodyMode modeOf(const Collider& c) {
    const Rigidbody* b = Access::binding(c).body;
    if (!b) return BodyMode::Static;
    return b->isKinematic() ? BodyMode::Kinematic : BodyMode::Dynamic;
}

}  // namespace eng::detail
