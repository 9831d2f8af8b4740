/*
 * Measures signed distances to triangles and polygons and does the texel work behind the painter's
 * fill templates. The constructor turns a cell in layout pixels into a texel origin and a clipped
 * extent, and clear and blend address texels relative to that origin. Each fill turns distances
 * into coverage and passes covered texels to blend, which reads the texture back, so later shapes
 * lie over earlier ones.
 */
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace sdf {

float triangle(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b, eng::Vec2 c) {
    // Distance to the nearest edge, negative inside (same side of all three edges).
    auto edge = [&](eng::Vec2 e0, eng::Vec2 e1) {
        eng::Vec2 e = e1 - e0, w = p - e0;
        float len2 = e.x * e.x + e.y * e.y;
        float h = len2 > 0 ? eng::clamp01((w.x * e.x + w.y * e.y) / len2) : 0.0f;
        eng::Vec2 d = w - e * h;
        return d.x * d.x + d.y * d.y;
    };
    // Squared distances are compared, so one square root at the end is enough.
    float d2 = std::min({edge(a, b), edge(b, c), edge(c, a)});
    auto side = [&](eng::Vec2 e0, eng::Vec2 e1) {
        return (e1.x - e0.x) * (p.y - e0.y) - (e1.y - e0.y) * (p.x - e0.x);
    };
    float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    return inside ? -std::sqrt(d2) : std::sqrt(d2);
}

float polygon(eng::Vec2 p, const eng::Vec2* v, int n) {
    // So far outside that fill's coverage clamps to zero and nothing is painted.
    if (n < 3) return 1e9f;
    float d2 = 1e30f;
    bool inside = false;
    // j trails i and starts at the last corner, which brings in the closing edge.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        eng::Vec2 e = v[j] - v[i], w = p - v[i];
        float len2 = e.x * e.x + e.y * e.y;
        float h = len2 > 0 ? eng::clamp01((w.x * e.x + w.y * e.y) / len2) : 0.0f;
        eng::Vec2 d = w - e * h;
        d2 = std::min(d2, d.x * d.x + d.y * d.y);
        // Crossings of a ray toward +x.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    float d = std::sqrt(d2);
    return inside ? -d : d;
}

}  // namespace sdf

// Initialisers run in declaration order, so scale_ must stay declared before ox_, and w_ before
// texelsW_. At scale 0.5, a cell at x = 64, 100 wide, in a 64-texel texture starts at texel 32 and
// is cut to 64 layout pixels, 32 texels.
PixelPainter::PixelPainter(eng::Texture& target, eng::Rect cell, float scale)
    : target_(target),
      scale_(scale > 0 ? scale : 1.0f),
      ox_(static_cast<int>(cell.x * scale_)),
      oy_(static_cast<int>(cell.y * scale_)),
      w_(std::min(cell.width, (static_cast<float>(target.width()) - cell.x * scale_) / scale_)),
      h_(std::min(cell.height, (static_cast<float>(target.height()) - cell.y * scale_) / scale_)),
      texelsW_(static_cast<int>(w_ * scale_)),
      texelsH_(static_cast<int>(h_ * scale_)) {}

void PixelPainter::clear(eng::Color c) {
    eng::Rgba8 px = eng::toRgba8(c.withAlpha(0));
    for (int y = 0; y < texelsH_; ++y)
        for (int x = 0; x < texelsW_; ++x)
            target_.setPixel(ox_ + x, oy_ + y, px);
}

void PixelPainter::blend(int x, int y, eng::Color c, float alpha) {
    // "Over" in straight alpha: where nothing was painted yet the new colour is taken
    // whole, so half-covered edge pixels keep the shape's own colour.
    eng::Color d = eng::toColor(target_.pixel(ox_ + x, oy_ + y));
    float outA = alpha + d.a * (1 - alpha);
    eng::Color out = c;
    if (outA > 0) {
        // Alpha 0.5 over 0.5 gives outA 0.75, with weights 2/3 new and 1/3 old.
        float kd = d.a * (1 - alpha) / outA, ks = alpha / outA;
        out = {c.r * ks + d.r * kd, c.g * ks + d.g * kd, c.b * ks + d.b * kd, outA};
    }
    out.a = outA;
    target_.setPixel(ox_ + x, oy_ + y, eng::toRgba8(out));
}

}  // namespace hoop::art
