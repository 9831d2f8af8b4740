/*
 * Keeps a tree of transforms whose world values are worked out lazily. Setters write local values
 * and mark the subtree dirty; world getters go through ensureWorld, which brings the parent up to
 * date before deriving this node. World setters convert into the parent's space first, so only
 * local values are ever the source. Sibling order lives in the parent's children_, and changing it
 * raises a global counter.
 */
#include "engine/core/transform.hpp"

#include <algorithm>

#include "engine/core/object.hpp"

namespace eng {
namespace {
// Shared by all transforms, so each change hands out a version number not given before.
std::uint64_t g_transformVersion = 1;
std::uint64_t g_hierarchyVersion = 1;
}  // namespace

std::uint64_t Transform::hierarchyVersion() {
    return g_hierarchyVersion;
}

void Transform::markDirtyFromClean() {
    // Reading any world value cleans the whole chain up to the root, so a dirty
    // transform's descendants are all dirty as well, and nobody has read this transform
    // since its version last moved: markDirty() stops there.
    dirty_ = true;
    version_ = ++g_transformVersion;
    for (Transform* c : children_)
        c->markDirty();
}

void Transform::ensureWorld() const {
    if (!dirty_) return;
    if (parent_) {
        parent_->ensureWorld();
        worldRotation_ = (parent_->worldRotation_ * localRotation_).normalized();
        worldScale_ = scale(parent_->worldScale_, localScale_);
        // With an unrotated parent at x = 10 and scale 2, a local x of 3 lands at 10 + 2 * 3 = 16.
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    dirty_ = false;
    matrixDirty_ = true;
}

Vec3 Transform::position() const {
    ensureWorld();
    return worldPosition_;
}

Quat Transform::rotation() const {
    ensureWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    ensureWorld();
    return worldScale_;
}

const Mat4& Transform::localToWorldMatrix() const {
    // Must come before the test below, because ensureWorld is what marks the matrix stale.
    ensureWorld();
    if (matrixDirty_) {
        // Built from the parent's matrix so a rotated, non-uniformly scaled parent's shear
        // is kept exactly.
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        matrixDirty_ = false;
    }
    return world_;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    ensureWorld();
    // Undoes position, rotation and scale in the reverse of the order ensureWorld applies them:
    // world x 16 gives (16 - 10) / 2 = 3.
    Vec3 d = worldRotation_.inverse() * (world - worldPosition_);
    // An axis scaled to zero cannot be undone; it yields 0 rather than infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(d.x, worldScale_.x), safeDiv(d.y, worldScale_.y), safeDiv(d.z, worldScale_.z)};
}

void Transform::setPosition(Vec3 p) {
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
    setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = (parent_->rotation().inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    markDirty();
}

void Transform::translate(Vec3 delta, Space space) {
    // Only rotation is applied, so the distance moved stays in world units whatever the scale.
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat r = Quat::euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // The limit is on the squared length, so targets within about 1e-6 units give no usable
    // direction and the rotation stays.
    if (dir.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, worldUp));
}

Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty() && at) {
        // For "arm/hand" the first pass looks up "arm" and leaves "hand" for the next. Only the
        // first child of a matching name is followed, with no going back to a later namesake.
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->owner_.name() == part) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    // An empty path leaves at on this transform, which is reported as not found.
    return const_cast<Transform*>(at == this ? nullptr : at);
}

bool Transform::isChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
    // Clamped after the erase, so index counts places among the other siblings: of three, two
    // remain and 2 means last.
    index = std::clamp(index, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + index, this);
    ++g_hierarchyVersion;
}

void Transform::attach(Transform* newParent, int index) {
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::find(c.begin(), c.end(), this));
    }
    parent_ = newParent;
    if (parent_) {
        auto& c = parent_->children_;
        // A negative index appends; one past the end is cut to the end.
        index =
            index < 0 ? static_cast<int>(c.size()) : std::min(index, static_cast<int>(c.size()));
        c.insert(c.begin() + index, this);
    }
    ++g_hierarchyVersion;
    // Local values are kept, so the world placement follows the new parent. A clean node under a
    // dirty parent would also break the rule markDirty relies on.
    markDirty();
}

}  // namespace eng
