#pragma once
// Colliders: the shapes the physics world knows. Each one has a centre offset in its
// object's space, a trigger switch and a physics material. Sizes are in the object's
// space too: the object's world scale (lossyScale) applies, and a change of scale is
// picked up at the next fixed step.
//
// A collider on an object with an enabled Rigidbody shapes that body (the first enabled
// collider of the object does; further ones stay separate, see Rigidbody). Any other
// collider is static: it follows its transform whenever that moves, so a sliding basket
// carries its ring, board and trigger volumes, and it never moves by itself.
//
// Lifecycle: OnEnable adds the collider to the world, OnDisable takes it out and sends
// the exit events of every contact it still had. Subclasses (none outside this module
// today) must call the base versions.
//
// Bad sizes (zero or negative) are warned about and clamped to kMinColliderSize; NaN or
// infinite values are refused with a warning and the previous value stays.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct Access;
struct ColliderBinding;
}  // namespace detail

inline constexpr float kMinColliderSize = 1e-4f;

// Combined between two colliders by averaging (friction and bounciness each).
struct PhysicsMaterial {
    float bounciness = 0.0f;  // 0 (no bounce) .. 1 (elastic); clamped
    float friction = 0.6f;    // 0 .. any; clamped at 0
    // Resistance to rolling (a ball on a floor slowly rolls to a stop); 0 .. any.
    float rollingFriction = 0.0f;
};

class Collider : public Component {
public:
    enum class Type { Sphere, Box, Capsule, Torus };

    ~Collider() override;

    Type type() const { return type_; }
    // Offset of the shape's centre in the object's space (scaled with the object).
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    const PhysicsMaterial& material() const { return material_; }
    void setMaterial(PhysicsMaterial m);

    // Creation order over the whole process; contact events go out in this order.
    std::uint32_t id() const { return id_; }
    // The body this collider shapes, if any.
    Rigidbody* attachedRigidbody() const;
    // In a physics world right now (enabled on an active object, with a world present).
    bool inWorld() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit Collider(Type type);
    // Subclasses call this after a size change.
    void sizeChanged();
    // Validates a size: NaN / infinite -> false (refused, warned); <= 0 -> clamped.
    bool acceptSize(float& value, const char* what) const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend struct detail::Access;

    Type type_;
    std::uint32_t id_;
    Vec3 center_{};
    bool trigger_ = false;
    PhysicsMaterial material_{};
    PhysicsWorld* world_ = nullptr;  // set while registered
    std::unique_ptr<detail::ColliderBinding> binding_;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Type::Sphere) {}
    explicit SphereCollider(float radius) : Collider(Type::Sphere), radius_(radius) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    // The radius in world units: radius × the largest absolute component of lossyScale.
    float worldRadius() const;
    // The centre in world space.
    Vec3 worldCenter() const;

private:
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Type::Box) {}
    explicit BoxCollider(Vec3 size) : Collider(Type::Box), size_(size) {}
    // Full edge lengths (not half extents).
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

private:
    Vec3 size_{1, 1, 1};
};

class CapsuleCollider final : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    CapsuleCollider() : Collider(Type::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    // End to end, caps included; never shorter than twice the radius.
    float height() const { return height_; }
    void setHeight(float h);
    Axis direction() const { return direction_; }
    void setDirection(Axis a);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Axis direction_ = Axis::Y;
};

// A ring lying in the object's x-z plane (its axis is the object's y), built from
// `segments` capsules around the circle: what a basketball ring needs. The capsules'
// ends sit slightly outside the major radius so that the chain's mean radius matches it.
class TorusCollider final : public Collider {
public:
    static constexpr int kMinSegments = 3;
    static constexpr int kMaxSegments = 64;

    TorusCollider() : Collider(Type::Torus) {}
    float majorRadius() const { return majorRadius_; }
    void setMajorRadius(float r);
    float tubeRadius() const { return tubeRadius_; }
    void setTubeRadius(float r);
    int segments() const { return segments_; }
    // Clamped to kMinSegments..kMaxSegments with a warning.
    void setSegments(int n);

private:
    float majorRadius_ = 0.5f;
    float tubeRadius_ = 0.05f;
    int segments_ = 16;
};

}  // namespace eng
