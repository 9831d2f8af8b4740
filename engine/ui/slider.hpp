#pragma once
// A slider: a value between minValue and maxValue, shown by a fill rectangle and a
// handle, dragged along its track.
//
// Setting the value from code clamps it to the range (whole numbers: rounded, halves
// away from zero) and calls the value-changed listeners when it changed;
// setValueWithoutNotify() does the same silently. NaN is refused with a warning.
//
// The track is the handle's parent rectangle (else the fill's parent, else the
// slider's own): a press on the track jumps the value there, a drag follows the finger;
// a press on the handle itself keeps the finger's offset from the handle's centre.
// The fill gets anchors from the start of the track to the value, the handle anchors at
// the value (their sizeDelta and anchoredPosition are left alone).
#include <cstdint>

#include "engine/core/listeners.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {

class Slider : public Selectable {
public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Listeners<float> onValueChanged;

    Direction direction() const { return direction_; }
    void setDirection(Direction d);

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // min must not exceed max; a refused range (or NaN) leaves the old one, with a
    // warning. The value is re-clamped and listeners told when it moves.
    void setRange(float min, float max);
    void setMinValue(float min) { setRange(min, max_); }
    void setMaxValue(float max) { setRange(min_, max); }
    void setWholeNumbers(bool whole);

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float n);

    // Re-applies the value to the fill and handle (done by every change; for a scene
    // builder that assigns fillRect / handleRect after setting the value).
    void updateVisuals();

    UiEventMask uiEventMask() const override;
    void Start() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

private:
    float clampValue(float v) const;
    void set(float v, bool notify);
    RectTransform* track() const;
    int axis() const;
    bool reversed() const;
    void updateFromPointer(Vec2 screen);

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
    bool whole_ = false;
    Direction direction_ = Direction::LeftToRight;
    Vec2 grabOffset_{};  // finger - handle centre, in the track's space
};

}  // namespace eng
