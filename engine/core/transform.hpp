#pragma once
// Where an object is: local position, rotation and scale relative to its parent, and the
// world values derived from them (cached, recomputed on demand after a change anywhere
// up the parent chain). Every object has exactly one; it is part of the object.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

class Object;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    Object& object() const { return owner_; }

    // Local values (relative to the parent; world values for a root object).
    // The local setters are inline: animation writes a thousand bones a frame through them.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        markDirty();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        markDirty();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(Quat::euler(degrees)); }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        markDirty();
    }
    // Position, rotation and scale at once, with one change notification.
    void setLocal(Vec3 position, Quat rotation, Vec3 s) {
        localPosition_ = position;
        localRotation_ = rotation.normalized();
        localScale_ = s;
        markDirty();
    }

    // World values.
    Vec3 position() const;
    void setPosition(Vec3 p);
    Quat rotation() const;
    void setRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees) { setRotation(Quat::euler(degrees)); }
    void setPositionAndRotation(Vec3 p, Quat q);
    // World scale, ignoring any shear a rotated, non-uniformly scaled parent introduces.
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    void translate(Vec3 delta, Space space = Space::Self);
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    // Turns forward toward `target` (world), keeping up as close to `worldUp` as possible.
    void lookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vec3 transformPoint(Vec3 local) const { return localToWorldMatrix().transformPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    // Hierarchy (the same as the owning objects').
    Transform* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& child(int i) const { return *children_[static_cast<size_t>(i)]; }
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'. Inactive children count.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(1 << 30); }

    // Rises whenever this transform's world placement may have changed (its own values or
    // any ancestor's). Systems that mirror transforms (physics, rendering) compare it with
    // the value they last saw instead of recomputing.
    std::uint64_t version() const { return version_; }
    // Rises whenever any transform anywhere gets a new parent (a child created or
    // destroyed included) or a new place among its siblings. Caches of hierarchy order
    // (the UI's draw order) compare it; moving things does not touch it.
    static std::uint64_t hierarchyVersion();

private:
    friend class Object;
    friend class Engine;
    // A dirty transform's descendants are dirty too, so there is nothing more to mark.
    void markDirty() {
        if (!dirty_) markDirtyFromClean();
    }
    void markDirtyFromClean();
    void ensureWorld() const;
    void attach(Transform* newParent, int index);

    Object& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};

    mutable bool dirty_ = true;
    mutable bool matrixDirty_ = true;
    mutable Mat4 world_{};
    mutable Vec3 worldPosition_{};
    mutable Quat worldRotation_{};
    mutable Vec3 worldScale_{1, 1, 1};
    std::uint64_t version_ = 1;
};

}  // namespace eng
