#pragma once
// Anti-aliased shapes painted into a texture, for the generated pictures that are not
// noise (the interface's sprites, the backboard): each shape is a signed distance in
// pixels (negative inside), its colour composited over what is already there with a
// coverage that fades across one pixel, so edges are smooth at the size they are drawn.
//
//   PixelPainter p(*texture, {0, 0, 128, 128});
//   p.clear(palette::kUiNavy);                       // colour of the see-through pixels
//   p.fill([](Vec2 q) { return sdf::circle(q, {64, 64}, 50); }, Color::white());
//
// Coordinates are pixels of the cell, origin at its bottom-left corner, y up (as the
// texture stores rows). Pixel (x, y) is sampled at its centre (x + 0.5, y + 0.5).
//
// A painter with a scale paints a cell laid out in layout pixels into texels `scale`
// times as many (0.5: half as wide): shapes, bounds and softness stay in layout pixels,
// and edges still fade across one texel, so a picture painted for the size it is shown
// at is as crisp there as one painted large and shrunk.
#include <algorithm>
#include <cmath>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace hoop::art {

namespace sdf {

inline float length(eng::Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// A rectangle of half size `half` around `centre` with corners rounded by `radius`.
inline float roundedBox(eng::Vec2 p, eng::Vec2 centre, eng::Vec2 half, float radius) {
    float r = std::min({radius, half.x, half.y});
    float qx = std::fabs(p.x - centre.x) - half.x + r, qy = std::fabs(p.y - centre.y) - half.y + r;
    float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}
inline float circle(eng::Vec2 p, eng::Vec2 centre, float r) {
    return length(p - centre) - r;
}
// A stroke of half width `halfWidth` along the segment a..b, with round ends.
inline float segment(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b, float halfWidth) {
    eng::Vec2 pa = p - a, ba = b - a;
    float len2 = ba.x * ba.x + ba.y * ba.y;
    float h = len2 > 0 ? eng::clamp01((pa.x * ba.x + pa.y * ba.y) / len2) : 0.0f;
    return length(pa - ba * h) - halfWidth;
}
// A triangle (either winding).
float triangle(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b, eng::Vec2 c);
// A simple polygon of `n` corners (either winding; even-odd inside).
float polygon(eng::Vec2 p, const eng::Vec2* corners, int n);
// The band of half width `halfWidth` around a shape's edge.
inline float outline(float d, float halfWidth) {
    return std::fabs(d) - halfWidth;
}
inline float unite(float a, float b) {
    return std::min(a, b);
}
inline float subtract(float a, float b) {
    return std::max(a, -b);
}
inline float intersect(float a, float b) {
    return std::max(a, b);
}

}  // namespace sdf

class PixelPainter {
public:
    // Paints into `cell` (layout pixels; texels at `scale` times them, clipped to the
    // texture).
    PixelPainter(eng::Texture& target, eng::Rect cell, float scale = 1.0f);

    float width() const { return w_; }
    float height() const { return h_; }
    eng::Vec2 centre() const { return {w_ * 0.5f, h_ * 0.5f}; }

    // Every pixel of the cell becomes `c` at alpha 0: the colour bilinear filtering blends
    // in at the edges of what is painted next (so the edges get no dark fringe).
    void clear(eng::Color c);

    // Composites shade(p) over the cell where shape(p) < 0. `bounds` limits the pixels
    // visited (cell coordinates; default: the whole cell).
    template <class Shape, class Shade>
    void fill(Shape shape, Shade shade, eng::Rect bounds) {
        const float s = scale_, inv = 1 / scale_;
        int x0 = std::max(0, static_cast<int>(std::floor(bounds.x * s)));
        int y0 = std::max(0, static_cast<int>(std::floor(bounds.y * s)));
        int x1 = std::min(texelsW_, static_cast<int>(std::ceil((bounds.x + bounds.width) * s)));
        int y1 = std::min(texelsH_, static_cast<int>(std::ceil((bounds.y + bounds.height) * s)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                eng::Vec2 p{(static_cast<float>(x) + 0.5f) * inv,
                            (static_cast<float>(y) + 0.5f) * inv};
                float coverage = eng::clamp01(0.5f - shape(p) * s);
                if (coverage <= 0) continue;
                eng::Color c = shade(p);
                blend(x, y, c, c.a * coverage);
            }
    }
    template <class Shape, class Shade>
    void fill(Shape shape, Shade shade) {
        fill(shape, shade, eng::Rect{0, 0, w_, h_});
    }
    template <class Shape>
    void fill(Shape shape, eng::Color c) {
        fill(shape, [c](eng::Vec2) { return c; });
    }
    template <class Shape>
    void fill(Shape shape, eng::Color c, eng::Rect bounds) {
        fill(
            shape, [c](eng::Vec2) { return c; }, bounds);
    }

    // A soft shadow: `alpha` of `c` fading out over `softness` pixels outside the shape.
    template <class Shape>
    void shadow(Shape shape, eng::Color c, float softness) {
        fill([&](eng::Vec2 p) { return shape(p) - softness; },
             [&](eng::Vec2 p) {
                 float t = eng::clamp01(1 - std::max(shape(p), 0.0f) / softness);
                 return c.withAlpha(c.a * t * t);
             });
    }

private:
    void blend(int x, int y, eng::Color c, float alpha);

    eng::Texture& target_;
    float scale_;
    int ox_, oy_;  // texels
    float w_, h_;  // layout pixels
    int texelsW_, texelsH_;
};

// Vertical gradient helper: `bottom` at y = y0, `top` at y = y1.
inline eng::Color verticalGradient(float y, float y0, float y1, eng::Color bottom, eng::Color top) {
    float t = y1 != y0 ? eng::clamp01((y - y0) / (y1 - y0)) : 0.0f;
    return eng::lerp(bottom, top, t);
}

}  // namespace hoop::art
