/*
 * Paints the pieces of a hint, a pointing hand, a ring and a fading trail, side by side into one
 * texture and cuts a sprite for each. paintHintTexture gives each piece a painter set to its own
 * cell, and hintArt repeats the same rectangles for the sprites, so a change to a cell must reach
 * both. Shapes are distance functions filled in layers, with later fills drawn over earlier ones.
 * The sprites are created once, on the first call, and shared afterwards.
 */
#include "game/art/hint_art.hpp"

#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Rect;
using eng::Vec2;
using namespace palette;

constexpr int kHand = 256;   // drawn about 230 px wide at the 1080 x 1920 reference
constexpr int kRing = 128;   // drawn up to about 200 px
constexpr int kTrailW = 64;  // drawn 48 px wide, stretched to the flick's length
// The cells sit in a row, 256 + 128 + 64 = 448 pixels wide; the ring starts at x = 256 and the
// trail at x = 384.
constexpr int kWidth = kHand + kRing + kTrailW;
constexpr int kHeight = kHand;

// The hand, in units of its cell (y up): index finger up, the others curled on the palm,
// the thumb out to the left, a cuff at the wrist.
float handShape(Vec2 u) {
    // The capsule's upper centre sits one radius, 0.075, below kHandFingertip.y, so the finger
    // ends exactly at that point.
    const float finger = sdf::segment(u, {kHandFingertip.x, 0.55f},
                                      {kHandFingertip.x, kHandFingertip.y - 0.075f}, 0.075f);
    const float palm = sdf::roundedBox(u, {0.53f, 0.38f}, {0.19f, 0.17f}, 0.1f);
    const float middle = sdf::segment(u, {0.56f, 0.48f}, {0.56f, 0.545f}, 0.066f);
    const float ring = sdf::segment(u, {0.665f, 0.46f}, {0.665f, 0.51f}, 0.06f);
    const float little = sdf::segment(u, {0.755f, 0.42f}, {0.755f, 0.455f}, 0.05f);
    const float thumb = sdf::segment(u, {0.37f, 0.33f}, {0.24f, 0.47f}, 0.062f);
    const float wrist = sdf::roundedBox(u, {0.54f, 0.19f}, {0.15f, 0.08f}, 0.04f);
    return sdf::unite(sdf::unite(sdf::unite(finger, palm), sdf::unite(middle, ring)),
                      sdf::unite(sdf::unite(little, thumb), wrist));
}

float cuffShape(Vec2 u) {
    return sdf::roundedBox(u, {0.54f, 0.1f}, {0.175f, 0.075f}, 0.035f);
}

void paintHand(PixelPainter& p) {
    const float s = p.width();
    auto unit = [s](Vec2 q) { return q * (1 / s); };
    auto whole = [&](Vec2 q) { return sdf::unite(handShape(unit(q)), cuffShape(unit(q))) * s; };
    p.shadow(
        [&](Vec2 q) {
            // Sampling the shape at a shifted point moves it the opposite way: the shadow falls
            // 0.02 of the cell to the right and 0.025 down, about 5 and 6 pixels.
            return whole(q + Vec2{-0.02f * s, 0.025f * s});
        },
        kUiOutline.withAlpha(0.5f), 0.05f * s);
    // The outline: the shape grown by a rim, in the interface's outline colour.
    p.fill([&](Vec2 q) { return whole(q) - 0.022f * s; }, kUiOutline);
    p.fill([&](Vec2 q) { return handShape(unit(q)) * s; },
           [&](Vec2 q) {
               return verticalGradient(q.y / s, 0.15f, 0.9f, eng::lerp(kUiTextDim, kUiText, 0.55f),
                                       kUiText);
           });
    // The curled fingers' creases, and the nail of the pointing finger.
    for (float x : {0.61f, 0.71f})
        p.fill(
            [&](Vec2 q) {
                // Each crease lies where two neighbouring fingers overlap: 0.61 is between the
                // ring finger's left side at 0.605 and the middle finger's right side at 0.626.
                return sdf::segment(unit(q), {x, 0.43f}, {x, 0.5f}, 0.006f) * s;
            },
            kUiTextDim);
    p.fill(
        [&](Vec2 q) {
            return sdf::roundedBox(unit(q), {kHandFingertip.x, kHandFingertip.y - 0.07f},
                                   {0.035f, 0.04f}, 0.03f) *
                   s;
        },
        eng::lerp(kUiTextDim, kUiText, 0.6f));
    // Filled after the hand, because the wrist reaches down to 0.11 and would otherwise cover the
    // cuff's upper part, which ends at 0.175.
    p.fill(
        [&](Vec2 q) { return cuffShape(unit(q)) * s; },
        [&](Vec2 q) { return verticalGradient(q.y / s, 0.03f, 0.17f, kUiOrangeDeep, kUiOrange); });
}

void paintRing(PixelPainter& p) {
    const float s = p.width();
    p.fill([&](Vec2 q) { return sdf::outline(sdf::circle(q, p.centre(), 0.4f * s), 0.05f * s); },
           kUiYellow);
    // The disc ends at 0.3 of the cell and the band around it begins at 0.35, which leaves a gap
    // between them.
    p.fill([&](Vec2 q) { return sdf::circle(q, p.centre(), 0.3f * s); },
           kUiYellow.withAlpha(0.25f));
}

void paintTrail(PixelPainter& p) {
    const float w = p.width(), h = p.height();
    p.fill(
        [&](Vec2 q) {
            return sdf::segment(q, {w / 2, w / 2}, {w / 2, h - w / 2}, w * 0.36f);
        },
        [&](Vec2 q) {
            // Opacity grows with height, from about 0.1 at the bottom through 0.55 halfway to
            // nearly 1 at the top.
            const float t = eng::clamp01(q.y / h);
            return kUiYellow.withAlpha(0.1f + 0.9f * t);
        });
}

}  // namespace

std::shared_ptr<eng::Texture> paintHintTexture() {
    auto t = eng::Texture::create(kWidth, kHeight, Color::clear());
    t->name = "_UI/Hint";
    t->filter = eng::FilterMode::Trilinear;
    PixelPainter hand(*t, Rect{0, 0, kHand, kHand});
    hand.clear(kUiOutline);
    paintHand(hand);
    PixelPainter ring(*t, Rect{kHand, 0, kRing, kRing});
    ring.clear(kUiYellow);
    paintRing(ring);
    PixelPainter trail(*t, Rect{kHand + kRing, 0, kTrailW, kHeight});
    trail.clear(kUiYellow);
    paintTrail(trail);
    return t;
}

const HintArt& hintArt() {
    static const HintArt art = [] {
        HintArt a;
        // The size, name and filter given here repeat those set in paintHintTexture, so change
        // them together.
        a.texture =
            lazyCachedTexture("_UI/Hint", {kWidth, kHeight, "_UI/Hint", eng::FilterMode::Trilinear},
                              &paintHintTexture);
        a.hand = eng::Sprite::create(a.texture, Rect{0, 0, kHand, kHand});
        a.hand->name = "_UI/Hint/Hand";
        a.ring = eng::Sprite::create(a.texture, Rect{kHand, 0, kRing, kRing});
        a.ring->name = "_UI/Hint/Ring";
        a.trail = eng::Sprite::create(a.texture, Rect{kHand + kRing, 0, kTrailW, kHeight});
        a.trail->name = "_UI/Hint/Trail";
        return a;
    }();
    return art;
}

}  // namespace hoop::art
