/*
 * Paints a strip of four square cells, three medals and then a head, and cuts it into sprites. The
 * first call of rankArt gets the texture through cachedTexture, with paint as the painter, and
 * later calls return the same object. The cell order is written out in both paint and rankArt, so
 * a change to one needs the other.
 */
#include "game/art/rank_art.hpp"

#include <string>

#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Rect;
using eng::Vec2;
using namespace palette;

constexpr int kCell = 128;  // the medals are drawn 120 px wide, the head 130: about 1:1

// deep is also the colour its cell is cleared to, so filtered edges blend toward the medal's own
// metal.
struct Metal {
    Color light, deep, ribbon;
};

// A medal on a V of ribbon: a disc with a bevelled rim, a lighter face and a star.
void paintMedal(PixelPainter& p, const Metal& m) {
    const float s = p.width();
    // Shapes are laid out in fractions of the cell, and each distance is multiplied by s again
    // because fill fades over pixels. A point 0.01 outside is 1.28 pixels away at 128 and gets no
    // coverage; unscaled it would get 0.49.
    auto unit = [s](Vec2 q) { return q * (1 / s); };
    const Color ribbonDark = eng::lerp(m.ribbon, Color::black(), 0.3f);
    // The bands cross near y = 0.5, the right one on top; their lower ends vanish under the disc,
    // which reaches up to y = 0.7.
    const Vec2 left[4] = {{0.22f, 0.98f}, {0.44f, 0.98f}, {0.58f, 0.52f}, {0.38f, 0.48f}};
    const Vec2 right[4] = {{0.56f, 0.98f}, {0.78f, 0.98f}, {0.62f, 0.48f}, {0.42f, 0.52f}};
    for (const Vec2* band : {left, right})
        p.fill(
            [&](Vec2 q) { return sdf::polygon(unit(q), band, 4) * s; },
            [&](Vec2 q) { return verticalGradient(q.y / s, 0.5f, 0.98f, ribbonDark, m.ribbon); });
    const Vec2 c{0.5f, 0.38f};
    const float r = 0.32f;
    p.shadow(
        [&](Vec2 q) {
            return sdf::circle(unit(q), c + Vec2{0, -0.03f}, r) * s;
        },
        kUiOutline.withAlpha(0.45f), 0.05f * s);
    p.fill([&](Vec2 q) { return sdf::circle(unit(q), c, r) * s; },
           [&](Vec2 q) { return verticalGradient(q.y / s, c.y - r, c.y + r, m.deep, m.light); });
    // The gradient runs the other way here, light at the bottom. The next disc covers all but a
    // ring from 0.7 to 0.78 of the radius, which reads as a bevel.
    p.fill([&](Vec2 q) { return sdf::circle(unit(q), c, r * 0.78f) * s; },
           [&](Vec2 q) {
               return verticalGradient(q.y / s, c.y - r, c.y + r,
                                       eng::lerp(m.light, Color::white(), 0.3f), m.deep);
           });
    p.fill([&](Vec2 q) { return sdf::circle(unit(q), c, r * 0.7f) * s; },
           [&](Vec2 q) { return verticalGradient(q.y / s, c.y - r, c.y + r, m.deep, m.light); });
}

// A friend without a picture: a light figure (head and shoulders) on a dark disc.
void paintHead(PixelPainter& p) {
    const float s = p.width();
    auto unit = [s](Vec2 q) { return q * (1 / s); };
    const Vec2 c{0.5f, 0.5f};
    p.fill([&](Vec2 q) { return sdf::circle(unit(q), c, 0.48f) * s; }, kUiNavyDeep);
    // The rim spans radii 0.45 to 0.48: flush with the disc's edge, and starting where the figure
    // is clipped.
    p.fill([&](Vec2 q) { return sdf::outline(sdf::circle(unit(q), c, 0.465f), 0.015f) * s; },
           kUiRim);
    auto figure = [&](Vec2 q) {
        const Vec2 u = unit(q);
        // The head ends at y = 0.43 and the shoulders begin at 0.38, a gap of 6.4 pixels at this
        // cell size.
        const float head = sdf::circle(u, {0.5f, 0.6f}, 0.17f);
        const float body = sdf::roundedBox(u, {0.5f, 0.18f}, {0.3f, 0.2f}, 0.18f);
        // Only what lies inside the disc.
        return sdf::intersect(
                   sdf::unite(head, sdf::subtract(body, sdf::circle(u, {0.5f, 0.6f}, 0.22f))),
                   sdf::circle(u, c, 0.45f)) *
               s;
    };
    p.fill(figure, [&](Vec2 q) {
        return verticalGradient(q.y / s, 0.05f, 0.8f, kUiTextDim.withAlpha(0.8f), kUiTextDim);
    });
}

std::shared_ptr<eng::Texture> paint() {
    auto texture = eng::Texture::create(kCell * 4, kCell);
    texture->name = "_UI/Rank";
    texture->filter = eng::FilterMode::Bilinear;
    const Metal metals[3] = {{kCoinGold, kCoinDeep, kMedalRibbon},
                             {kMedalSilver, kMedalSilverDeep, kUiRim},
                             {kMedalBronze, kMedalBronzeDeep, kUiTealDeep}};
    for (int i = 0; i < 3; ++i) {
        PixelPainter p(*texture, Rect{static_cast<float>(i * kCell), 0, kCell, kCell});
        p.clear(metals[i].deep);
        paintMedal(p, metals[i]);
    }
    PixelPainter head(*texture, Rect{3 * kCell, 0, kCell, kCell});
    head.clear(kUiNavyDeep);
    paintHead(head);
    return texture;
}

}  // namespace

const RankArt& rankArt() {
    // A function-local static is built once even if several threads call first, and the returned
    // reference stays valid until the process exits.
    static const RankArt art = [] {
        RankArt a;
        a.texture = cachedTexture("ui/rank", &paint);
        for (int i = 0; i < 3; ++i) {
            a.medals[i] = eng::Sprite::create(a.texture,
                                              Rect{static_cast<float>(i * kCell), 0, kCell, kCell});
            a.medals[i]->name = "_UI/Rank/Medal" + std::to_string(i + 1);
        }
        a.defaultHead = eng::Sprite::create(a.texture, Rect{3 * kCell, 0, kCell, kCell});
        a.defaultHead->name = "_UI/Rank/DefaultHead";
        return a;
    }();
    return art;
}

}  // namespace hoop::art
