/*
 * Keeps a UI rectangle's size and position consistent with its parent's rectangle. The Transform's
 * local position is the stored position, and the anchored position is derived from it by
 * subtracting a cached anchor reference point. Most layout setters check their input, edit a copy
 * of the current placement and pass it to apply(), which recomputes the cached values, moves the
 * Transform, raises the rectangle version and tells the children. Each child keeps its anchored
 * position while its reference point moves, and passes the change on only if its own size changed.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace eng {
namespace {

// Shared by all rectangles, so each version handed out is unique. It starts above the zero that
// layout groups begin with, which makes their first look a full one.
std::uint64_t g_rectEpoch = 1;

Vec2 mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Returns the axis-aligned box around the four transformed corners. All four are needed because of
// rotation: a 100 x 100 square turned by 45 degrees gives a box about 141 wide. Taking minimum and
// maximum keeps the size non-negative under mirrored scales.
Rect boundsOf(const Mat4& m, const Rect& r) {
    Vec3 c[4] = {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x + r.width, r.y, 0}),
                 m.transformPoint({r.x, r.y + r.height, 0}),
                 m.transformPoint({r.x + r.width, r.y + r.height, 0})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// ---------------------------------------------------------------- derived values

std::uint64_t RectTransform::anyRectVersion() {
    return g_rectEpoch;
}

void RectTransform::bumpRectVersion() {
    rectVersion_ = ++g_rectEpoch;
}

// Finds the parent's rectangle again when the parent has changed and refreshes the cached size and
// reference point. With the same parent and a known rectangle, or with no parent at all, it
// returns at once.
void RectTransform::resolveParent() {
    const Transform* parent = transform().parent();
    RectTransform* found = nullptr;
    if (resolved_ && parent == parentSeen_) {
        if (parentRect_ || !parent) return;
        // A parent without a RectTransform is looked at again each time, so one added to
        // it later is picked up, and one destroyed is noticed (a rare layout).
        found = parent->object().getComponent<RectTransform>();
        if (!found && !hadParentRect_) return;
    } else {
        found = parent ? parent->object().getComponent<RectTransform>() : nullptr;
    }
    parentSeen_ = parent;
    parentRect_ = found;
    hadParentRect_ = found != nullptr;
    Vec2 oldSize = size_;
    bool wasResolved = resolved_;
    resolved_ = true;
    recompute();  // the local position stays; anchoredPosition follows from it
    // The first resolution raises the version but does not notify children; later ones do both,
    // and only when the size really changed.
    if (!wasResolved || size_ != oldSize) {
        bumpRectVersion();
        if (wasResolved) notifyChildren();
    }
}

// Without a parent rectangle the size is just sizeDelta. For a parent rectangle at (-540, -960) of
// 1080 x 1920, anchors (0, 0) to (1, 1) and a sizeDelta of (-40, -40) give 1040 x 1880. The
// reference point lies between the two anchor corners at the pivot's fraction.
void RectTransform::recompute() {
    RectTransform* p = parentRect_;
    Rect pr = p ? p->rect() : Rect{};
    Vec2 ps{pr.width, pr.height};
    size_ = mul(ps, anchorMax_ - anchorMin_) + sizeDelta_;
    Vec2 lo = Vec2{pr.x, pr.y} + mul(ps, anchorMin_);
    Vec2 hi = Vec2{pr.x, pr.y} + mul(ps, anchorMax_);
    anchorRef_ = lo + mul(hi - lo, pivot_);
}

void RectTransform::setLocalXY(Vec2 v) {
    Vec3 lp = transform().localPosition();
    // Leaves z alone and skips the write when nothing moves.
    if (lp.x != v.x || lp.y != v.y) transform().setLocalPosition({v.x, v.y, lp.z});
}

void RectTransform::notifyChildren() {
    for (Transform* c : transform().children())
        if (auto* rt = c->object().getComponent<RectTransform>()) rt->parentRectChanged();
}

void RectTransform::parentRectChanged() {
    // The cached reference point is not valid for this parent, so there is no anchored position to
    // preserve; the rectangle is resolved afresh instead.
    if (!resolved_ || transform().parent() != parentSeen_ || !parentRect_) {
        sync();
        return;
    }
    // Must be read before recompute() replaces the reference point. If that point moves from x =
    // 100 to 150 while the anchored x is -10, the child goes from 90 to 140 and keeps its distance
    // from the anchor.
    Vec2 anchored = anchoredPosition();
    Vec2 oldSize = size_;
    recompute();
    setLocalXY(anchorRef_ + anchored);
    if (size_ != oldSize) {
        bumpRectVersion();
        notifyChildren();
    }
}

void RectTransform::apply(const Placement& p) {
    // Brings the cached values up to date first, so the old size and placement compared below are
    // the real ones.
    sync();
    Vec2 oldSize = size_;
    Vec2 oldPivot = pivot_;
    Placement before = placement();
    anchorMin_ = p.anchorMin;
    anchorMax_ = p.anchorMax;
    pivot_ = p.pivot;
    sizeDelta_ = p.sizeDelta;
    recompute();
    setLocalXY(anchorRef_ + p.anchoredPosition);
    // The anchored position is left out on purpose: a mere move does not raise the version, so
    // layout groups are not woken by dragging.
    if (before.anchorMin != p.anchorMin || before.anchorMax != p.anchorMax || oldPivot != p.pivot ||
        before.sizeDelta != p.sizeDelta)
        bumpRectVersion();
    // A pivot change shifts the rectangle around its origin even at the same size, so children
    // have to be placed again as well.
    if (size_ != oldSize || pivot_ != oldPivot) notifyChildren();
}

// ---------------------------------------------------------------- layout values

Vec2 RectTransform::anchoredPosition() const {
    self().sync();
    Vec3 lp = transform().localPosition();
    return Vec2{lp.x, lp.y} - anchorRef_;
}

RectTransform::Placement RectTransform::placement() const {
    return {anchorMin_, anchorMax_, pivot_, anchoredPosition(), sizeDelta_};
}

void RectTransform::setPlacement(const Placement& p) {
    // All five values are checked before anything is written, so one bad value refuses the whole
    // placement.
    if (!ui::acceptFinite("rect anchorMin", p.anchorMin) ||
        !ui::acceptFinite("rect anchorMax", p.anchorMax) ||
        !ui::acceptFinite("rect pivot", p.pivot) ||
        !ui::acceptFinite("rect anchoredPosition", p.anchoredPosition) ||
        !ui::acceptFinite("rect sizeDelta", p.sizeDelta))
        return;
    apply(p);
}

// The anchored position and sizeDelta stay as they are, so the rectangle itself changes. With a
// parent 200 wide, sizeDelta 50 and both anchors at 0.5, moving the minimum to 0 grows the width
// from 50 to 150.
void RectTransform::setAnchorMin(Vec2 v) {
    if (!ui::acceptFinite("rect anchorMin", v)) return;
    Placement p = placement();
    p.anchorMin = v;
    apply(p);
}

void RectTransform::setAnchorMax(Vec2 v) {
    if (!ui::acceptFinite("rect anchorMax", v)) return;
    Placement p = placement();
    p.anchorMax = v;
    apply(p);
}

void RectTransform::setAnchors(Vec2 min, Vec2 max) {
    if (!ui::acceptFinite("rect anchorMin", min) || !ui::acceptFinite("rect anchorMax", max))
        return;
    Placement p = placement();
    p.anchorMin = min;
    p.anchorMax = max;
    apply(p);
}

void RectTransform::setPivot(Vec2 v) {
    if (!ui::acceptFinite("rect pivot", v)) return;
    Placement p = placement();
    p.pivot = v;
    apply(p);
}

void RectTransform::setSizeDelta(Vec2 v) {
    if (!ui::acceptFinite("rect sizeDelta", v)) return;
    Placement p = placement();
    p.sizeDelta = v;
    apply(p);
}

void RectTransform::setAnchoredPosition(Vec2 v) {
    if (!ui::acceptFinite("rect anchoredPosition", v)) return;
    // Moving changes neither size nor pivot, so apply() is not needed; the reference point just
    // has to be current.
    sync();
    setLocalXY(anchorRef_ + v);
}

// The lower-left corner measured from the lower-left anchor point; the parent's size cancels out.
Vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - mul(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + mul(sizeDelta_, Vec2{1, 1} - pivot_);
}

void RectTransform::setOffsetMin(Vec2 v) {
    if (!ui::acceptFinite("rect offsetMin", v)) return;
    Placement p = placement();
    Vec2 d = v - offsetMin();
    p.sizeDelta -= d;
    p.anchoredPosition += mul(d, Vec2{1, 1} - pivot_);
    apply(p);
}

void RectTransform::setOffsetMax(Vec2 v) {
    if (!ui::acceptFinite("rect offsetMax", v)) return;
    Placement p = placement();
    Vec2 d = v - offsetMax();
    p.sizeDelta += d;
    p.anchoredPosition += mul(d, pivot_);
    apply(p);
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
    if (!ui::acceptFinite("rect size", size)) return;
    sync();
    int a = static_cast<int>(axis);
    RectTransform* parent = parentRect_;
    float parentSize = parent ? axisOf(parent->size(), a) : 0.0f;
    Placement p = placement();
    // Solves the size formula of recompute() for sizeDelta: a width of 1000 in a parent of 1080
    // with anchors 0 and 1 needs -80. The anchored position is kept, so the rectangle grows around
    // its pivot.
    setAxis(p.sizeDelta, a, size - parentSize * (axisOf(anchorMax_, a) - axisOf(anchorMin_, a)));
    apply(p);
}

// ---------------------------------------------------------------- geometry

Vec3 RectTransform::localPosition() const {
    return transform().localPosition();
}
void RectTransform::setLocalPosition(Vec3 p) {
    // Writes the Transform directly; the anchored position follows because it is derived from the
    // local position.
    if (ui::acceptFinite("rect local position", p)) transform().setLocalPosition(p);
}
Vec3 RectTransform::position() const {
    return transform().position();
}
void RectTransform::setPosition(Vec3 p) {
    if (ui::acceptFinite("rect position", p)) transform().setPosition(p);
}
Vec3 RectTransform::localScale() const {
    return transform().localScale();
}
void RectTransform::setLocalScale(Vec3 s) {
    if (ui::acceptFinite("rect local scale", s)) transform().setLocalScale(s);
}

Rect RectTransform::worldRect() const {
    return boundsOf(transform().localToWorldMatrix(), rect());
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
    Vec3 s = transform().lossyScale();
    // A scale of zero on either axis leaves no area to hit and cannot be inverted, so the test
    // ends here.
    if (s.x == 0 || s.y == 0) return false;
    // Testing in local space keeps the hit exact for rotated rectangles, where worldRect() would
    // be too large.
    Vec3 local = transform().inverseTransformPoint({screen.x, screen.y, 0});
    return rect().contains({local.x, local.y});
}

Vec2 RectTransform::screenToLocal(Vec2 screen) const {
    Vec3 local = transform().inverseTransformPoint({screen.x, screen.y, 0});
    return {local.x, local.y};
}

Vec2 RectTransform::localToScreen(Vec2 local) const {
    Vec3 w = transform().transformPoint({local.x, local.y, 0});
    return {w.x, w.y};
}

Rect RectTransform::rectIn(const RectTransform& other) const {
    if (&other == this) return rect();
    // Goes through world space, so the two rectangles need not be related in the hierarchy.
    Mat4 m = other.transform().worldToLocalMatrix() * transform().localToWorldMatrix();
    return boundsOf(m, rect());
}

RectTransform* RectTransform::parentRect() const {
    self().sync();
    return parentRect_;
}

void RectTransform::OnDestroy() {
    // Children (even dying ones, whose callbacks may still read their rectangles) and
    // the event system's draw order hold this rectangle by pointer.
    for (Transform* c : transform().children())
        for (const auto& comp : c->object().components())
            if (auto* rt = dynamic_cast<RectTransform*>(comp.get());
                rt && rt->parentRect_ == this) {
                rt->parentRect_ = nullptr;
                rt->parentSeen_ = nullptr;  // a child always has a parent: it looks again
            }
    if (auto* s = engine().system<UiEventSystem>()) s->invalidateDrawOrder();
}

}  // namespace eng
