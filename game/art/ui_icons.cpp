/*
 * Draws interface icons from signed distance functions, negative inside a shape, so one
 * description serves any cell size. paintIcon sends the coin and the medal to their own layered
 * painters; for the others glyphOf picks a shape function, which is drawn as a shadow and then a
 * white glyph. Shapes work in unit coordinates: a painter divides the pixel position by the cell's
 * shorter side and multiplies the distance back by it.
 */
#include "game/art/ui_icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/art/palette.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Vec2;
using namespace palette;

// Shapes in unit coordinates of the cell (0..1, y up); distances in the same units.
using UnitShape = float (*)(Vec2);

// Degrees run counter-clockwise from +x, with y up: 90 is straight above `c`.
Vec2 polar(Vec2 c, float r, float deg) {
    return {c.x + r * std::cos(deg * eng::kDeg2Rad), c.y + r * std::sin(deg * eng::kDeg2Rad)};
}

// A five-pointed star, point up.
float star(Vec2 p, Vec2 c, float r) {
    // Even corners lie on the full radius and odd ones at 0.45 of it, 36 degrees apart from the
    // top: the tip at 90, a notch at 126, the next tip at 162.
    std::array<Vec2, 10> v;
    for (int k = 0; k < 10; ++k)
        v[static_cast<size_t>(k)] =
            polar(c, k % 2 ? r * 0.45f : r, 90 + 36.0f * static_cast<float>(k));
    return sdf::polygon(p, v.data(), 10);
}

// The smaller of two distances is the union of their shapes; the glyphs below are joined the same
// way.
float pause(Vec2 p) {
    return std::min(sdf::roundedBox(p, {0.37f, 0.5f}, {0.075f, 0.25f}, 0.035f),
                    sdf::roundedBox(p, {0.63f, 0.5f}, {0.075f, 0.25f}, 0.035f));
}
float play(Vec2 p) {
    // Subtracting from a distance moves the outline outward by that much and rounds the corners.
    return sdf::triangle(p, {0.36f, 0.27f}, {0.36f, 0.73f}, {0.75f, 0.5f}) - 0.035f;
}
float music(Vec2 p) {
    float heads =
        std::min(sdf::circle(p, {0.33f, 0.3f}, 0.105f), sdf::circle(p, {0.69f, 0.37f}, 0.105f));
    float stems = std::min(sdf::segment(p, {0.42f, 0.3f}, {0.42f, 0.76f}, 0.035f),
                           sdf::segment(p, {0.78f, 0.37f}, {0.78f, 0.83f}, 0.035f));
    // Rises by 0.07 over its length, as the second note sits 0.07 higher than the first. Both
    // stems end inside its thickness.
    float beam = sdf::segment(p, {0.42f, 0.74f}, {0.78f, 0.81f}, 0.055f);
    return std::min({heads, stems, beam});
}
float effects(Vec2 p) {
    float box = sdf::roundedBox(p, {0.26f, 0.5f}, {0.08f, 0.12f}, 0.02f);
    float cone = sdf::triangle(p, {0.26f, 0.5f}, {0.52f, 0.8f}, {0.52f, 0.2f}) - 0.02f;
    // Two sound waves: rings around the cone's mouth, kept to a wedge on its right.
    Vec2 c{0.48f, 0.5f};
    float d = sdf::length(p - c);
    // Taking the absolute value turns each circle into a ring: radii 0.2 and 0.33, each 0.07 wide.
    float waves = std::min(std::fabs(d - 0.2f), std::fabs(d - 0.33f)) - 0.035f;
    // Negative where the point is right of `c` and |dy| is under 1.1 dx, about 48 degrees either
    // way. Dividing by 1.49, roughly the square root of 1 + 1.1², keeps this a true distance, so
    // the cut edges are as sharp as the others. The 0.58 - p.x term below keeps the waves clear of
    // the cone.
    float wedge = (std::fabs(p.y - c.y) - (p.x - c.x) * 1.1f) / 1.49f;
    return std::min({box, cone, sdf::intersect(waves, sdf::intersect(wedge, 0.58f - p.x))});
}
float video(Vec2 p) {
    float body = sdf::roundedBox(p, {0.4f, 0.5f}, {0.25f, 0.19f}, 0.06f);
    float lens = sdf::triangle(p, {0.62f, 0.5f}, {0.86f, 0.7f}, {0.86f, 0.3f}) - 0.025f;
    return std::min(body, lens);
}
float home(Vec2 p) {
    float roof = sdf::triangle(p, {0.13f, 0.52f}, {0.5f, 0.86f}, {0.87f, 0.52f}) - 0.025f;
    float body = sdf::roundedBox(p, {0.5f, 0.37f}, {0.24f, 0.21f}, 0.03f);
    float door = sdf::roundedBox(p, {0.5f, 0.26f}, {0.075f, 0.13f}, 0.02f);
    // The door is cut after roof and body are joined. It reaches down to 0.13, below the body's
    // foot at 0.16, so the opening has no sill.
    return sdf::subtract(std::min(roof, body), door);
}
float replay(Vec2 p) {
    Vec2 c{0.5f, 0.48f};
    float ring = std::fabs(sdf::length(p - c) - 0.26f) - 0.06f;
    // Open at the top right; the arrow head closes the gap's clockwise end.
    float a = std::atan2(p.y - c.y, p.x - c.x) * eng::kRad2Deg;
    float gap = (a > 18 && a < 80) ? 1.0f : -1.0f;
    // Inside the gap the distance is held at 0.02 or more, which counts as outside, so the ring is
    // not drawn there.
    float arc = gap > 0 ? std::max(ring, 0.02f) : ring;
    // A point on the ring's centre line at 80 degrees, where the gap ends; the head's corners are
    // offsets from it.
    Vec2 tip = polar(c, 0.26f, 80);
    float head = sdf::triangle(p, tip + Vec2{-0.17f, 0.0f}, tip + Vec2{0.11f, 0.15f},
                               tip + Vec2{0.11f, -0.15f}) -
                 0.01f;
    return std::min(arc, head);
}
float closeIcon(Vec2 p) {
    return std::min(sdf::segment(p, {0.29f, 0.29f}, {0.71f, 0.71f}, 0.075f),
                    sdf::segment(p, {0.29f, 0.71f}, {0.71f, 0.29f}, 0.075f));
}

// Returns null for Coin and Record, which have no single shape, and for values outside the enum.
UnitShape glyphOf(Icon icon) {
    switch (icon) {
        case Icon::Pause:
            return pause;
        case Icon::Play:
            return play;
        case Icon::Music:
            return music;
        case Icon::Effects:
            return effects;
        case Icon::Video:
            return video;
        case Icon::Home:
            return home;
        case Icon::Replay:
            return replay;
        case Icon::Close:
            return closeIcon;
        default:
            return nullptr;
    }
}

// A gold coin: a rim, a raised face and a star, lit from above.
void paintCoin(PixelPainter& p, Vec2 c, float r, float s) {
    // `c` and `r` are in unit coordinates, `s` is pixels per unit. The layers are painted back to
    // front, so their order matters.
    auto unit = [s](Vec2 q) { return q * (1 / s); };
    p.shadow(
        [&](Vec2 q) {
            return (sdf::circle(unit(q), c + Vec2{0, -0.03f}, r)) * s;
        },
        kUiOutline.withAlpha(0.45f), 0.06f * s);
    p.fill(
        [&](Vec2 q) { return sdf::circle(unit(q), c, r) * s; },
        [&](Vec2 q) { return verticalGradient(q.y / s, c.y - r, c.y + r, kCoinDeep, kCoinGold); });
    // The gradient is reversed here, dark at the top, so this band looks sunken between the rim
    // and the lighter face. With r = 0.4 the discs have radii 0.4, 0.312 and 0.28.
    p.fill(
        [&](Vec2 q) { return sdf::circle(unit(q), c, r * 0.78f) * s; },
        [&](Vec2 q) { return verticalGradient(q.y / s, c.y - r, c.y + r, kCoinGold, kCoinDeep); });
    p.fill([&](Vec2 q) { return sdf::circle(unit(q), c, r * 0.7f) * s; },
           [&](Vec2 q) {
               return verticalGradient(q.y / s, c.y - r, c.y + r, kCoinDeep,
                                       eng::lerp(kCoinGold, Color::white(), 0.25f));
           });
    // A dark copy of the star, 0.012 lower, shows under the light one as its edge.
    p.fill([&](Vec2 q) { return star(unit(q) + Vec2{0, 0.012f}, c, r * 0.45f) * s; }, kCoinDeep);
    p.fill([&](Vec2 q) { return star(unit(q), c, r * 0.45f) * s; },
           eng::lerp(kCoinGold, Color::white(), 0.45f));
}

void paintMedal(PixelPainter& p, float s) {
    auto unit = [s](Vec2 q) { return q * (1 / s); };
    const std::array<Vec2, 4> left{{{0.24f, 0.96f}, {0.44f, 0.96f}, {0.58f, 0.5f}, {0.40f, 0.46f}}};
    const std::array<Vec2, 4> right{
        {{0.56f, 0.96f}, {0.76f, 0.96f}, {0.60f, 0.46f}, {0.42f, 0.5f}}};
    for (const auto* ribbon : {&left, &right}) {
        p.fill([&](Vec2 q) { return sdf::polygon(unit(q), ribbon->data(), 4) * s; },
               [&](Vec2 q) {
                   return verticalGradient(q.y / s, 0.5f, 0.96f,
                                           eng::lerp(kMedalRibbon, Color::black(), 0.25f),
                                           kMedalRibbon);
               });
    }
    // Comes last, to hide the ribbons' lower ends: they stop near 0.5, while the coin reaches up
    // to 0.63.
    paintCoin(p, {0.5f, 0.36f}, 0.27f, s);
}

}  // namespace

void paintIcon(eng::Texture& target, eng::Rect cell, Icon icon, float scale) {
    PixelPainter p(target, cell, scale);
    // The shorter side sets the scale, so in an oblong cell the icon keeps its proportions.
    const float s = std::min(p.width(), p.height());
    if (icon == Icon::Coin) {
        p.clear(kCoinDeep);
        paintCoin(p, {0.5f, 0.5f}, 0.4f, s);
        return;
    }
    if (icon == Icon::Record) {
        p.clear(kCoinDeep);
        paintMedal(p, s);
        return;
    }
    UnitShape shape = glyphOf(icon);
    // An icon without a shape leaves the cell untouched, as this comes before the clear.
    if (!shape) return;
    p.clear(Color::white());
    // The distance must go back to pixels, since edges are smoothed over about a pixel: with s =
    // 64, a unit distance of 0.01 is 0.64 pixels.
    auto inPixels = [&](Vec2 q) { return shape(q * (1 / s)) * s; };
    // A soft shadow below, then the glyph.
    p.shadow(
        [&](Vec2 q) {
            // Sampling higher up moves the shape down, so the shadow falls below the glyph.
            return inPixels(q + Vec2{0, 0.035f * s});
        },
        kUiOutline.withAlpha(0.4f), 0.05f * s);
    p.fill(inPixels, Color::white());
}

}  // namespace hoop::art
