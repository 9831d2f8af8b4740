#pragma once
// The rectangle of a UI object, laid out relative to its parent's rectangle.
//
// Terms (all in the parent's local units, which under a canvas are reference pixels):
//   anchors   anchorMin / anchorMax: fractions of the parent's rectangle. Equal anchors
//             pin the object to one point of the parent; spread anchors stretch it.
//   pivot     the point of the object's own rectangle (fractions) that sits at its
//             Transform's local position; also the centre of its scale and rotation.
//   size      = parent size * (anchorMax - anchorMin) + sizeDelta.
//   anchor reference point = lerp(parent point at anchorMin, parent point at anchorMax,
//             pivot), per axis.
//   anchoredPosition = localPosition.xy - anchor reference point.
//
// The Transform's local position is the truth: anything may write it (a tween, game
// code, Transform::setPosition), and anchoredPosition is derived from it. What the
// RectTransform keeps is the relation to the parent: when the parent's rectangle
// changes size or pivot, or this object's anchors, pivot or sizeDelta change, the
// anchoredPosition and sizeDelta are kept and the local position moves accordingly
// (an object anchored to the right edge stays at the right edge; a stretched one
// resizes). When the object gets a new parent, its local position is kept and its
// anchoredPosition is derived anew against the new parent's rectangle.
//
// An object whose parent has no RectTransform (a plain layout in a test, or a root that
// is not a canvas) lays out against an empty rectangle at the parent's origin, so its
// size is sizeDelta and its anchoredPosition its local position.
//
// Under a screen-overlay canvas the world position of every UI object is its position
// in screen pixels (the canvas's transform maps reference pixels to screen pixels), so
// worldRect() is the object's rectangle on the screen.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/ui_types.hpp"

namespace eng {

class RectTransform : public Component {
public:
    // All of a rectangle's layout values at once.
    struct Placement {
        Vec2 anchorMin{0.5f, 0.5f};
        Vec2 anchorMax{0.5f, 0.5f};
        Vec2 pivot{0.5f, 0.5f};
        Vec2 anchoredPosition{};
        Vec2 sizeDelta{100, 100};
        bool operator==(const Placement&) const = default;
    };

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    // Setters keep anchoredPosition and sizeDelta (except the one being set); a
    // non-finite value is refused with a warning.
    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    // Edges relative to the anchors: offsetMin the lower-left corner from the anchorMin
    // point, offsetMax the upper-right corner from the anchorMax point. Setting one moves
    // that corner only.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);
    // Makes the rectangle `size` long on `axis` with its anchors as they are (changes
    // sizeDelta; a dialog sized to the screen with stretching anchors stays stretched).
    void setSizeWithCurrentAnchors(Axis axis, float size);

    Placement placement() const;
    void setPlacement(const Placement& p);

    // The rectangle in this object's local space: its lower-left corner relative to the
    // pivot, and its size.
    Rect rect() const {
        self().sync();
        return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
    }
    Vec2 size() const {
        self().sync();
        return size_;
    }

    // The Transform's values, here for readability of UI code.
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p);
    Vec3 position() const;  // screen pixels under a screen-overlay canvas
    void setPosition(Vec3 p);
    Vec3 localScale() const;
    void setLocalScale(Vec3 s);

    // The rectangle in world space: screen pixels under a screen-overlay canvas, with
    // the canvas's and every parent's scale applied (the bounds of the corners when
    // something is rotated).
    Rect worldRect() const;
    // Whether a screen point lies inside the rectangle (exact for rotated objects); never
    // for a rectangle scaled to zero on an axis.
    bool containsScreenPoint(Vec2 screen) const;
    // A screen point in this object's local space (the space of rect()).
    Vec2 screenToLocal(Vec2 screen) const;
    Vec2 localToScreen(Vec2 local) const;
    // This rectangle expressed in `other`'s local space (bounds of the corners).
    Rect rectIn(const RectTransform& other) const;

    // The parent's RectTransform; null for a root or a parent without one.
    RectTransform* parentRect() const;
    // Rises whenever the rectangle's anchors, pivot or size change (not its position);
    // layout groups compare it to see whether a child changed.
    std::uint64_t rectVersion() const {
        self().sync();
        return rectVersion_;
    }
    // Rises whenever any rectangle anywhere changes its anchors, pivot or size: layouts
    // that saw no change of it since their last look skip comparing their children.
    static std::uint64_t anyRectVersion();

    // Called on the children when this rectangle changed size or pivot (done by the
    // setters themselves; public for the rare caller that moved things around by hand).
    void notifyChildren();

    void OnDestroy() override;

private:
    // Re-resolves the parent after a change of parent (keeps the local position). The
    // check is on every read, so it is inline; the work is not.
    void sync() {
        if (resolved_ && transform().parent() == parentSeen_ && (parentRect_ || !parentSeen_))
            return;
        resolveParent();
    }
    void resolveParent();
    void bumpRectVersion();
    void recompute();
    void setLocalXY(Vec2 v);
    void apply(const Placement& p);
    void parentRectChanged();
    RectTransform& self() const { return const_cast<RectTransform&>(*this); }

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};

    // Derived from the parent's rectangle; valid while `resolved_` and the Transform's
    // parent is still `parentSeen_`.
    Vec2 size_{100, 100};
    Vec2 anchorRef_{};
    // A plain pointer: looking it up is on every path. A parent rectangle that goes
    // away alone tells its children to look again (OnDestroy).
    RectTransform* parentRect_ = nullptr;
    const Transform* parentSeen_ = nullptr;
    bool resolved_ = false;
    bool hadParentRect_ = false;
    std::uint64_t rectVersion_ = 1;
};

}  // namespace eng
