#include "game/art/menu_art.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"
#include "game/art/picture_scale.hpp"
#include "game/art/pixel_painter.hpp"
#include "game/art/ui_lettering.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Rect;
using eng::Vec2;
using namespace palette;

constexpr int kSize = 1024;
// Cells in layout pixels (texels at scale 1): two title words, the backdrop, a row of icons.
constexpr Rect kHoop{4, 4, 760, 260};
constexpr Rect kRush{4, 268, 760, 260};
constexpr Rect kBackdrop{768, 4, 252, 448};
constexpr float kIcon = 120;
constexpr float kIconRow = 536;
Rect iconCell(int i) {
    return {4 + static_cast<float>(i) * (kIcon + 4), kIconRow, kIcon, kIcon};
}

// ---------------------------------------------------------------- icon shapes (unit cell, y up)

Vec2 rotate(Vec2 p, Vec2 c, float deg) {
    const float a = deg * eng::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
    Vec2 d = p - c;
    return {c.x + d.x * cs + d.y * sn, c.y - d.x * sn + d.y * cs};
}

float gear(Vec2 p) {
    const Vec2 c{0.5f, 0.5f};
    float d = sdf::circle(p, c, 0.24f);
    for (int k = 0; k < 8; ++k) {
        Vec2 q = rotate(p, c, 45.0f * static_cast<float>(k));
        d = std::min(d, sdf::roundedBox(q, {0.5f, 0.76f}, {0.065f, 0.08f}, 0.02f));
    }
    return sdf::subtract(d, sdf::circle(p, c, 0.1f));
}

float googleG(Vec2 p) {
    const Vec2 c{0.5f, 0.5f};
    float ring = std::fabs(sdf::length(p - c) - 0.25f) - 0.065f;
    // Open at the upper right, between 0 and 50 degrees.
    const float a = std::atan2(p.y - c.y, p.x - c.x) * eng::kRad2Deg;
    if (a > 2 && a < 50) ring = 1;
    const float bar = sdf::roundedBox(p, {0.64f, 0.47f}, {0.13f, 0.055f}, 0.01f);
    return std::min(ring, bar);
}

float facebookF(Vec2 p) {
    float stem = sdf::segment(p, {0.5f, 0.2f}, {0.5f, 0.64f}, 0.065f);
    // The hook over the top: the upper left quarter of a ring, from the stem to the right.
    const Vec2 c{0.64f, 0.64f};
    float hook = std::fabs(sdf::length(p - c) - 0.14f) - 0.065f;
    if (p.y < c.y || p.x > c.x + 0.04f) hook = 1;
    float bar = sdf::segment(p, {0.36f, 0.52f}, {0.68f, 0.52f}, 0.055f);
    return std::min({stem, hook, bar});
}

float share(Vec2 p) {
    const Vec2 a{0.68f, 0.74f}, b{0.32f, 0.5f}, c{0.68f, 0.26f};
    return std::min({sdf::circle(p, a, 0.1f), sdf::circle(p, b, 0.1f), sdf::circle(p, c, 0.1f),
                     sdf::segment(p, a, b, 0.035f), sdf::segment(p, b, c, 0.035f)});
}

float heart(Vec2 p) {
    float lobes =
        std::min(sdf::circle(p, {0.37f, 0.6f}, 0.15f), sdf::circle(p, {0.63f, 0.6f}, 0.15f));
    float point = sdf::triangle(p, {0.23f, 0.55f}, {0.77f, 0.55f}, {0.5f, 0.2f}) - 0.02f;
    return std::min(lobes, point);
}

float spin(Vec2 p) {
    const Vec2 c{0.5f, 0.46f};
    float rim = std::fabs(sdf::length(p - c) - 0.28f) - 0.045f;
    float spokes = std::min({sdf::segment(p, c + Vec2{-0.2f, -0.2f}, c + Vec2{0.2f, 0.2f}, 0.03f),
                             sdf::segment(p, c + Vec2{-0.2f, 0.2f}, c + Vec2{0.2f, -0.2f}, 0.03f),
                             sdf::segment(p, c + Vec2{0, -0.28f}, c + Vec2{0, 0.28f}, 0.03f),
                             sdf::segment(p, c + Vec2{-0.28f, 0}, c + Vec2{0.28f, 0}, 0.03f)});
    float hub = sdf::circle(p, c, 0.07f);
    float pointer = sdf::triangle(p, {0.42f, 0.9f}, {0.58f, 0.9f}, {0.5f, 0.76f}) - 0.01f;
    return std::min({rim, spokes, hub, pointer});
}

float more(Vec2 p) {
    float d = 1;
    for (Vec2 c : {Vec2{0.35f, 0.65f}, Vec2{0.65f, 0.65f}, Vec2{0.35f, 0.35f}, Vec2{0.65f, 0.35f}})
        d = std::min(d, sdf::roundedBox(p, c, {0.11f, 0.11f}, 0.035f));
    return d;
}

using UnitShape = float (*)(Vec2);

// A white glyph with a soft shadow, like the interface's other icons.
void paintGlyph(eng::Texture& t, Rect cell, float scale, UnitShape shape) {
    PixelPainter p(t, cell, scale);
    const float s = std::min(p.width(), p.height());
    p.clear(Color::white());
    auto inPixels = [&](Vec2 q) { return shape(q * (1 / s)) * s; };
    p.shadow(
        [&](Vec2 q) {
            return inPixels(q + Vec2{0, 0.035f * s});
        },
        kUiOutline.withAlpha(0.4f), 0.05f * s);
    p.fill(inPixels, Color::white());
}

// ---------------------------------------------------------------- the backdrop

// An arena at night: a deep blue falling to near black, two spotlights from the roof,
// rows of crowd lights and the arc of the free-throw circle on the floor.
void paintBackdrop(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    const float w = p.width(), h = p.height();
    p.fill([](Vec2) { return -1.0f; },
           [&](Vec2 q) { return verticalGradient(q.y, 0, h, kUiOutline, kArenaBlue); });
    // The spotlights: soft cones widening downward.
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 top{w * (0.5f + side * 0.32f), h + 10};
        const Vec2 bottom{w * (0.5f - side * 0.05f), h * 0.25f};
        p.fill(
            [&](Vec2 q) {
                const float u = eng::clamp01((top.y - q.y) / (top.y - bottom.y));
                const float centre = top.x + (bottom.x - top.x) * u;
                const float half = 6 + u * w * 0.22f;
                return std::max(std::fabs(q.x - centre) - half, q.y - top.y);
            },
            [&](Vec2 q) {
                const float u = eng::clamp01((top.y - q.y) / (top.y - bottom.y));
                return kSpotWhite.withAlpha(0.13f * (1 - u));
            });
    }
    // Crowd lights: a few rows of small dots in the upper middle.
    for (int row = 0; row < 4; ++row) {
        const float y = h * (0.62f + 0.05f * static_cast<float>(row));
        for (int i = 0; i < 24; ++i) {
            const float jitter = std::fmod(static_cast<float>(i * 37 + row * 11), 7.0f) - 3.5f;
            const Vec2 c{(static_cast<float>(i) + 0.5f) * w / 24 + jitter, y + jitter * 0.6f};
            const float glow = 0.25f + 0.2f * std::fmod(static_cast<float>(i * 13 + row * 5), 3.0f);
            p.fill([&](Vec2 q) { return sdf::circle(q, c, 1.3f); }, kSpotWhite.withAlpha(glow));
        }
    }
    // The floor: a warm wooden band at the foot with the free-throw circle's arc.
    p.fill([&](Vec2 q) { return q.y - h * 0.12f; },
           [&](Vec2 q) {
               return verticalGradient(q.y, 0, h * 0.12f, eng::lerp(kMaple, kUiOutline, 0.55f),
                                       eng::lerp(kMaple, kUiOutline, 0.25f));
           });
    p.fill(
        [&](Vec2 q) {
            return std::fabs(sdf::circle(q, {w * 0.5f, -h * 0.02f}, w * 0.36f)) - 2;
        },
        Color::white().withAlpha(0.35f), Rect{0, 0, w, h * 0.12f});
}

constexpr int kHeight = kSize / 2 + 192;

int texels(int layout, float scale) {
    return static_cast<int>(std::lround(static_cast<float>(layout) * scale));
}

std::shared_ptr<eng::Texture> paintMenuArt(float scale) {
    auto t = eng::Texture::create(texels(kSize, scale), texels(kHeight, scale), Color::clear());
    t->name = "menu art";
    t->texelScale = scale;
    const LetteringStyle title{kUiYellow, kUiOrange, kUiOutline, 0.62f, 0.16f};
    // The two words and the rest are separate cells: painted at once.
    paintPartsAtOnce({[&] { paintLettering(*t, kHoop, "HOOP", title, scale); },
                      [&] { paintLettering(*t, kRush, "RUSH", title, scale); },
                      [&] {
                          // The backdrop is a picture of its own (menuBackdrop()).
                          const std::array<UnitShape, 7> icons{gear,  googleG, facebookF, share,
                                                               heart, spin,    more};
                          for (size_t i = 0; i < icons.size(); ++i)
                              paintGlyph(*t, iconCell(static_cast<int>(i)), scale, icons[i]);
                      }});
    return t;
}

// The backdrop is stretched over the whole screen, larger than its cell at any window
// size: painted at the reference size whatever the interface's scale, on its own.
std::shared_ptr<eng::Texture> menuBackdrop() {
    const auto w = static_cast<int>(kBackdrop.width), h = static_cast<int>(kBackdrop.height);
    return lazyCachedTexture("_UI/MenuBackdrop", {w, h, "menu backdrop", eng::FilterMode::Bilinear},
                             [w = w, h = h] {
                                 auto t = eng::Texture::create(w, h, Color::clear());
                                 paintBackdrop(*t, {0, 0, kBackdrop.width, kBackdrop.height}, 1.0f);
                                 return t;
                             });
}

MenuArt makeArt(const InterfacePictureScale& s) {
    MenuArt a;
    TextureShape shape{texels(kSize, s.paint), texels(kHeight, s.paint), "menu art",
                       s.exact ? eng::FilterMode::Bilinear : eng::FilterMode::Trilinear};
    shape.texelScale = s.paint;
    // Lazy: painted at its first draw, or ahead on a worker (paintAheadForStart).
    a.texture = lazyCachedTexture(pictureKey("_UI/MenuArt", s), shape,
                                  [scale = s.paint] { return paintMenuArt(scale); });
    auto sprite = [&](Rect r, const char* name) {
        auto sp = eng::Sprite::create(a.texture, r);
        sp->name = name;
        return sp;
    };
    a.titleHoop = sprite(kHoop, "title hoop");
    a.titleRush = sprite(kRush, "title rush");
    a.backdrop = eng::Sprite::create(menuBackdrop(), {0, 0, kBackdrop.width, kBackdrop.height});
    a.backdrop->name = "menu backdrop";
    a.iconSettings = sprite(iconCell(0), "settings");
    a.iconGoogle = sprite(iconCell(1), "google");
    a.iconFacebook = sprite(iconCell(2), "facebook");
    a.iconShare = sprite(iconCell(3), "share");
    a.iconLike = sprite(iconCell(4), "like");
    a.iconSpin = sprite(iconCell(5), "spin");
    a.iconMore = sprite(iconCell(6), "more games");
    return a;
}

}  // namespace

const MenuArt& menuArt() {
    // One set per scale painted at (main thread only, like every texture); the set of
    // the scale in force.
    static std::map<std::pair<float, bool>, MenuArt> arts;
    const InterfacePictureScale s = interfacePictureScale();
    auto it = arts.find({s.paint, s.exact});
    if (it == arts.end()) it = arts.emplace(std::pair{s.paint, s.exact}, makeArt(s)).first;
    return it->second;
}

}  // namespace hoop::art
