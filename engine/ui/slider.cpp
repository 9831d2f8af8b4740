/*
 * Keeps a value within a range and shows it by moving the anchors of a fill and a handle
 * rectangle. Pointer input is turned into a fraction of the track, then into a value, and ends in
 * set(), as do the value, range and whole-number setters. There the value is clamped, stored,
 * drawn and, if it changed, told to the listeners.
 */
#include "engine/ui/slider.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng {

void Slider::setDirection(Direction d) {
    direction_ = d;
    updateVisuals();
}

void Slider::setRange(float min, float max) {
    if (!ui::acceptFinite("slider minValue", min) || !ui::acceptFinite("slider maxValue", max))
        return;
    // Equal ends are accepted; normalizedValue() then reads 0.
    if (min > max) {
        log::warningf("slider: range %g..%g refused (min above max); keeping %g..%g",
                      static_cast<double>(min), static_cast<double>(max), static_cast<double>(min_),
                      static_cast<double>(max_));
        return;
    }
    min_ = min;
    max_ = max;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    whole_ = whole;
    set(value_, true);
}

float Slider::clampValue(float v) const {
    v = clampf(v, min_, max_);
    if (whole_) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    if (ui::acceptFinite("slider value", v)) set(v, true);
}

void Slider::setValueWithoutNotify(float v) {
    if (ui::acceptFinite("slider value", v)) set(v, false);
}

// Redraws even when the value is unchanged, because the range may have moved under it: 5 sits at
// 0.5 in 0..10 but at 0.25 in 0..20. Listeners run last, so they find the new value and visuals in
// place.
void Slider::set(float v, bool notify) {
    float c = clampValue(v);
    bool changed = c != value_;
    value_ = c;
    updateVisuals();
    if (changed && notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    if (max_ - min_ <= 0) return 0;
    return clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float n) {
    if (ui::acceptFinite("slider normalized value", n)) set(lerp(min_, max_, clamp01(n)), true);
}

int Slider::axis() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Slider::updateVisuals() {
    float n = normalizedValue();
    int a = axis();
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
        setAxis(lo, a, reversed() ? 1 - n : 0);
        setAxis(hi, a, reversed() ? 1 : n);
        fill->setAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        float at = reversed() ? 1 - n : n;
        setAxis(lo, a, at);
        setAxis(hi, a, at);
        handle->setAnchors(lo, hi);
    }
}

// The handle's anchors are fractions of its parent, so the pointer is measured against that same
// rectangle; the fill's parent and then the slider's own rectangle stand in when there is none.
RectTransform* Slider::track() const {
    for (RectTransform* r : {handleRect.get(), fillRect.get()})
        if (r)
            if (RectTransform* p = r->parentRect()) return p;
    return object().getComponent<RectTransform>();
}

UiEventMask Slider::uiEventMask() const {
    return Selectable::uiEventMask() |
           uiEvents({UiEvent::InitializePotentialDrag, UiEvent::BeginDrag, UiEvent::Drag,
                     UiEvent::EndDrag});
}

void Slider::Start() {
    Selectable::Start();
    // Brings the rectangles into line with the value, since assigning fillRect or handleRect does
    // not redraw by itself.
    updateVisuals();
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    // An offset left from an earlier press would shift this one.
    grabOffset_ = {};
    RectTransform* t = track();
    RectTransform* handle = handleRect.get();
    if (t && handle && handle->containsScreenPoint(e.position)) {
        // Grabbing the handle keeps it under the finger where it was taken.
        Rect hr = handle->rectIn(*t);
        // With the handle's centre at 50 and the press at 56 the offset is 6, so a drag to 66 puts
        // the centre at 60. The value does not change on the press itself.
        grabOffset_ = t->screenToLocal(e.position) - hr.center();
        return;
    }
    updateFromPointer(e.position);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    // Dragging begins without the pointer first having to travel the threshold distance.
    e.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& e) {
    updateFromPointer(e.position);
}

void Slider::updateFromPointer(Vec2 screen) {
    RectTransform* t = track();
    if (!t) return;
    Rect r = t->rect();
    int a = axis();
    float length = a == 0 ? r.width : r.height;
    if (length <= 0) return;
    Vec2 local = t->screenToLocal(screen) - grabOffset_;
    // r.x is the track's left edge relative to its pivot. For a width of 200 and pivot 0.5 it is
    // -100, so a local x of 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
    float n = ((a == 0 ? local.x - r.x : local.y - r.y)) / length;
    if (reversed()) n = 1 - n;
    setNormalizedValue(clamp01(n));
}

}  // namespace eng
