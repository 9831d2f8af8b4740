#pragma once
// Small value types shared by the UI components, and the check every UI setter uses to
// refuse non-finite input.
#include <cstdint>

#include "engine/core/math.hpp"

namespace eng {

enum class Axis : std::uint8_t { Horizontal = 0, Vertical = 1 };

// A point of a rectangle: text alignment, a layout group's child alignment.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// The anchor as fractions of the rectangle (0, 0) lower-left .. (1, 1) upper-right.
constexpr Vec2 anchorFraction(TextAnchor a) {
    int i = static_cast<int>(a);
    return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

// Inner margins of a layout group, in its own units.
struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
    constexpr bool operator==(const RectOffset&) const = default;
};

constexpr float axisOf(Vec2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
constexpr void setAxis(Vec2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

namespace ui {

// True when every value is finite; otherwise writes one warning naming `what` (the
// component and field, e.g. "slider value") and returns false, so the setter keeps its
// old value.
bool acceptFinite(const char* what, float v);
bool acceptFinite(const char* what, Vec2 v);
bool acceptFinite(const char* what, Vec3 v);

}  // namespace ui
}  // namespace eng
