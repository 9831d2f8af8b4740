/*
 * Moves a content rectangle behind a viewport in answer to drag events, and keeps it moving
 * between them. The drag handlers place the content directly from the pointer; LateUpdate measures
 * its speed during the drag, then spends that speed on a glide or springs the content back inside.
 * Both paths take fresh edges from bounds() and ask offsetFor() how far a planned position lies
 * outside. The scroll position itself lives in the content's anchoredPosition, so a move made by
 * other code is also noticed in LateUpdate and reported to the listeners.
 */
#include "engine/ui/scroll_rect.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace eng {
namespace {

// Gaps up to this many local units count as lying on the edge, so float rounding does not start
// the spring.
constexpr float kEdgeSlack = 0.001f;

// Pulling past the edge moves the content less and less (asymptotically one viewport).
float rubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    // A pull of 100 in a viewport of 100 gives (1 - 1 / 1.55) * 100, about 35.5; however long the
    // pull, the result does not exceed viewSize.
    float s = (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize;
    return overStretching < 0 ? -s : s;
}

// Critically damped approach of `current` to `target` over about `smoothTime` seconds.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x) and stays within 0..1 for any non-negative dt, so a long frame cannot
    // make the spring blow up.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0) == (out > target)) {
        out = target;
        // The speed goes too, or the next step would carry the value out again.
        velocity = 0;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return object().getComponent<RectTransform>();
}

UiEventMask ScrollRect::uiEventMask() const {
    return kDragUiEvents;
}

// Measures both rectangles in the viewport's local space so that their edges can be subtracted.
// Returns false, with b unfilled, when either is missing.
bool ScrollRect::bounds(Bounds& b) const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return false;
    Rect vr = view->rect();
    Rect cr = c->rectIn(*view);
    b.viewMin = {vr.x, vr.y};
    b.viewSize = {vr.width, vr.height};
    b.contentMin = {cr.x, cr.y};
    b.contentSize = {cr.width, cr.height};
    // Content smaller than the viewport is treated as viewport-sized, placed by its pivot
    // (a left-pivoted row of one page sits at the left).
    Vec2 pivot = c->pivot();
    for (int a = 0; a < 2; ++a) {
        float excess = axisOf(b.viewSize, a) - axisOf(b.contentSize, a);
        if (excess > 0) {
            // Content 40 wide in a view of 100 has an excess of 60: pivot 0 leaves its start
            // alone, pivot 0.5 moves the start back by 30.
            setAxis(b.contentMin, a, axisOf(b.contentMin, a) - excess * axisOf(pivot, a));
            setAxis(b.contentSize, a, axisOf(b.viewSize, a));
        }
    }
    return true;
}

// A negative offset closes a gap at the left or bottom, a positive one at the right or top. With
// the view at 0..100 and content planned at 20..320, minOffset is -20 and becomes the offset.
Vec2 ScrollRect::offsetFor(const Bounds& b, Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    for (int a = 0; a < 2; ++a) {
        if (!axisOn(a)) continue;
        float min = axisOf(b.contentMin, a) + axisOf(delta, a);
        float max = min + axisOf(b.contentSize, a);
        float minOffset = axisOf(b.viewMin, a) - min;
        float maxOffset = axisOf(b.viewMin, a) + axisOf(b.viewSize, a) - max;
        if (minOffset < -kEdgeSlack)
            setAxis(offset, a, minOffset);
        else if (maxOffset > kEdgeSlack)
            setAxis(offset, a, maxOffset);
    }
    return offset;
}

float ScrollRect::normalized(int a) const {
    Bounds b;
    if (!bounds(b)) return 0;
    float hidden = axisOf(b.contentSize, a) - axisOf(b.viewSize, a);
    float gap = axisOf(b.viewMin, a) - axisOf(b.contentMin, a);
    // Nothing is hidden, so there is no range to divide by; the answer is just which side of the
    // view's start the content lies on.
    if (hidden <= kEdgeSlack) return gap > kEdgeSlack ? 1.0f : 0.0f;
    return gap / hidden;
}

void ScrollRect::setNormalized(int a, float v) {
    if (!ui::acceptFinite("scroll view normalized position", v)) return;
    setAxis(velocity_, a, 0);  // a position from code ends any glide on this axis
    Bounds b;
    RectTransform* c = content.get();
    if (!c || !bounds(b)) return;
    if (movementType == MovementType::Clamped) v = clamp01(v);
    float hidden = axisOf(b.contentSize, a) - axisOf(b.viewSize, a);
    if (hidden <= 0) return;
    // Inverts normalized(): with the view at 0 and 200 units hidden, v = 0.25 wants the content's
    // start at -50, and delta is the way there from its present start.
    float delta = axisOf(b.viewMin, a) - v * hidden - axisOf(b.contentMin, a);
    if (delta == 0) return;
    Vec2 p = c->anchoredPosition();
    setAxis(p, a, axisOf(p, a) + delta);
    c->setAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    if (!view || !c) return;
    // From the press, not from where the threshold was crossed: the content stays under
    // the finger.
    pointerStart_ = view->screenToLocal(e.pressPosition);
    contentStart_ = c->anchoredPosition();
    dragging_ = true;
    velocity_ = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    // Without a successful OnBeginDrag the start points are stale, so the move is ignored; the
    // same holds after OnDisable in mid-drag.
    if (!dragging_ || !view || !c) return;
    Vec2 delta = view->screenToLocal(e.position) - pointerStart_;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    Vec2 position = contentStart_ + delta;
    Bounds b;
    if (bounds(b)) {
        // bounds() describes the content where it is now, so the planned move is passed as a
        // difference from the current position.
        Vec2 offset = offsetFor(b, position - c->anchoredPosition());
        // This puts the content exactly on its edge; the elastic case then gives back a damped
        // part of the overshoot. Pulled 100 too far in a view of 100, it rests about 35.5 past the
        // edge.
        position += offset;
        if (movementType == MovementType::Elastic)
            for (int a = 0; a < 2; ++a)
                if (axisOf(offset, a) != 0)
                    setAxis(position, a,
                            axisOf(position, a) -
                                rubberDelta(axisOf(offset, a), axisOf(b.viewSize, a)));
    }
    c->setAnchoredPosition(position);
}

// Leaves velocity_ alone: the speed gathered while dragging is what the glide starts from.
void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    // The first LateUpdate after enabling again then only records the position, and reports no
    // move.
    havePrev_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    Bounds b;
    if (!c || !bounds(b)) return;
    float dt = engine().time().unscaledDeltaTime();
    Vec2 position = c->anchoredPosition();
    if (!dragging_ && dt > 0) {
        // A zero delta asks how far the content is outside right now.
        Vec2 offset = offsetFor(b, {});
        if (offset != Vec2{} || velocity_ != Vec2{}) {
            for (int a = 0; a < 2; ++a) {
                float v = axisOf(velocity_, a);
                float p = axisOf(position, a);
                if (movementType == MovementType::Elastic && axisOf(offset, a) != 0) {
                    // The spring inherits the glide's speed through v, so content thrown past its
                    // edge slows and returns without a jolt. It works with inertia off as well.
                    p = smoothDamp(p, p + axisOf(offset, a), v, elasticity, dt);
                    if (std::fabs(v) < 1) v = 0;
                } else if (inertia) {
                    // Raising the rate to dt makes the slowdown independent of frame rate: at
                    // 0.135, a speed of 1000 is 135 after one second. Below 1 unit per second it
                    // is cut to zero, as the decay alone would take very long to end.
                    v *= std::pow(clamp01(decelerationRate), dt);
                    if (std::fabs(v) < 1) v = 0;
                    p += v * dt;
                } else {
                    v = 0;
                }
                setAxis(velocity_, a, v);
                setAxis(position, a, p);
            }
            if (movementType == MovementType::Clamped) {
                // The glide may have crossed an edge in this step, so the new position is checked
                // before it is written, and the speed is dropped on the axis that hit.
                Vec2 off = offsetFor(b, position - c->anchoredPosition());
                position += off;
                for (int a = 0; a < 2; ++a)
                    if (axisOf(off, a) != 0) setAxis(velocity_, a, 0);
            }
            c->setAnchoredPosition(position);
        }
    }
    if (dragging_ && inertia && dt > 0 && havePrev_) {
        Vec2 measured = (position - prevPosition_) / dt;
        // Blends the measured speed in gradually, so one uneven frame does not decide the throw:
        // at dt = 0.02 a fifth of the difference is taken, from 0.1 s upwards all of it.
        float k = std::min(1.0f, dt * 10);
        velocity_ = velocity_ + (measured - velocity_) * k;
    }
    if (!havePrev_ || position != prevPosition_) {
        bool moved = havePrev_;
        // Stored before the listeners run, so content they move themselves is seen as a new change
        // on the next frame.
        prevPosition_ = position;
        havePrev_ = true;
        if (moved) onValueChanged.invoke(normalizedPosition());
    }
}

}  // namespace eng
