/*
 * A small value type for colours, with arithmetic that works on all four components, alpha
 * included, and clamps nothing.
 */
#pragma once
// Linear RGBA colour, components 0..1 (values above 1 are allowed for emission).
#include <cstdint>

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Scaling also scales alpha; withAlpha can put the old one back when only the brightness
    // should change.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

    // 0xRRGGBB, with optional alpha.
    static constexpr Color hex(std::uint32_t rgb, float alpha = 1) {
        // Bits above the lowest 24 are ignored. 0xff8000 gives r = 1, g = 128 / 255 (about 0.502)
        // and b = 0.
        return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f,
                static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                static_cast<float>(rgb & 0xff) / 255.0f, alpha};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// t is not clamped: 0 gives a, 1 gives b, and 2 goes as far again beyond b.
constexpr Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}
inline Color tweenLerp(Color a, Color b, float t) {
    return lerp(a, b, t);
}

}  // namespace eng
