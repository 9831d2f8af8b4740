/*
 * Paints the interface's pictures into one atlas texture and builds the theme whose sprites are
 * rectangles of it. A fixed table of cell sizes is packed into rows, and that layout serves twice:
 * paintAtlas paints each cell inside its rectangle, and uiTheme cuts the sprite from the same
 * rectangle. Layout stays in reference pixels; the chosen scale comes in when the texture is sized
 * and painted. uiTheme stores its result in the engine's resources, so later calls return the
 * stored theme. The painters describe shapes as distance fields, negative inside, with y growing
 * upward.
 */
#include "game/art/ui_theme.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/palette.hpp"
#include "game/art/picture_scale.hpp"
#include "game/art/pixel_painter.hpp"
#include "game/art/ui_icons.hpp"
#include "game/art/ui_lettering.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Rect;
using eng::Vec2;
using namespace palette;

// Cells of the interface atlas, in packing order. Sizes are pixels at the 1080 x 1920
// reference, so the interface is drawn 1:1 on a full-HD phone.
enum Cell : int {
    kReady,
    kGo,
    kPanel,
    kButton,
    kButtonSecondary,
    kHudFrame,
    kBarBackground,
    kBarFill,
    kKnob,
    kPill,
    // Icon i sits in cell kFirstIcon + i, so the icons stay one unbroken run at the end and a new
    // cell goes before them.
    kFirstIcon,
    kCellCount = kFirstIcon + kIconCount
};

// Layout pixels, not texels. With a gutter on both sides the widest cell that fits is 1024 - 4 - 4
// = 1016.
constexpr int kAtlasWidth = 1024;
constexpr int kGutter = 4;  // clear pixels between cells, so filtering never reaches a neighbour

// Filled by name, so reordering the enum cannot pair a size with the wrong cell. A new Cell entry
// needs its size set here; icons are covered by the loop.
constexpr std::array<Vec2, kCellCount> kCellSizes = [] {
    std::array<Vec2, kCellCount> s{};
    s[kReady] = {768, 288};
    s[kGo] = {560, 288};
    s[kPanel] = {160, 160};
    s[kButton] = {192, 128};
    s[kButtonSecondary] = {192, 128};
    s[kHudFrame] = {240, 192};
    s[kBarBackground] = {64, 48};
    s[kBarFill] = {64, 40};
    s[kKnob] = {72, 72};
    s[kPill] = {64, 48};
    for (int i = kFirstIcon; i < kCellCount; ++i)
        s[static_cast<size_t>(i)] = {128, 128};
    return s;
}();

// Rows left to right; a cell that does not fit starts the next row.
struct Layout {
    std::array<Rect, kCellCount> cells{};
    int height = 0;
};

// Walks the cells once in enum order; rowHeight is the tallest cell of the current row so far. The
// result depends on constants only, so the separate calls in uiAtlas and uiTheme agree on each
// rectangle.
Layout pack() {
    Layout l;
    float x = kGutter, y = kGutter, rowHeight = 0;
    for (int i = 0; i < kCellCount; ++i) {
        Vec2 s = kCellSizes[static_cast<size_t>(i)];
        // The right gutter counts too. READY leaves x at 4 + 768 + 4 = 776; GO! would need 776 +
        // 560 + 4 = 1340, more than 1024, so it opens the next row at y = 4 + 288 + 4 = 296.
        if (x + s.x + kGutter > kAtlasWidth) {
            x = kGutter;
            y += rowHeight + kGutter;
            rowHeight = 0;
        }
        l.cells[static_cast<size_t>(i)] = {x, y, s.x, s.y};
        x += s.x + kGutter;
        rowHeight = std::max(rowHeight, s.y);
    }
    // Exactly as tall as what it holds (GL ES 3 and GL 3.3 take any size).
    l.height = static_cast<int>(y + rowHeight) + kGutter;
    return l;
}

// A rounded card: a soft shadow, a rim lit along its top, a body with a gradient.
void paintCard(eng::Texture& t, Rect cell, float scale, float radius, Color rimTop, Color rimBottom,
               Color top, Color bottom, float rim, float lip, bool glossy) {
    PixelPainter p(t, cell, scale);
    p.clear(bottom);
    const float w = p.width(), h = p.height();
    // The body gives up `lip` pixels of height and moves up by half of that, which leaves the lip
    // room below it within the 6 pixel margin. On a 128 high button with lip 10 the body spans 16
    // to 122 and the lip's copy 6 to 112.
    const Vec2 c{w * 0.5f, h * 0.5f + lip * 0.5f};
    const Vec2 half{w * 0.5f - 6, (h - lip) * 0.5f - 6};
    auto outer = [&](Vec2 q) { return sdf::roundedBox(q, c, half, radius); };
    // Adding to q samples the shape higher up, so its picture lands lower: the shadow falls 3
    // pixels below the card.
    p.shadow([&](Vec2 q) { return outer(q + Vec2{0, 3}); }, kUiOutline.withAlpha(0.45f), 5);
    if (lip > 0) {
        // The button's pressed-in lip: the same shape, lower and darker.
        p.fill(
            [&](Vec2 q) {
                return outer(q + Vec2{0, lip});
            },
            eng::lerp(bottom, Color::black(), 0.35f));
    }
    p.fill(outer, [&](Vec2 q) {
        return verticalGradient(q.y, c.y - half.y, c.y + half.y, rimBottom, rimTop);
    });
    // Taking the rim off the radius as well keeps the corners concentric and the rim evenly wide:
    // the panel's 44 becomes 37 inside a rim of 7. The floor of 2 keeps the radius positive for a
    // wide rim.
    auto inner = [&](Vec2 q) {
        return sdf::roundedBox(q, c, half - Vec2{rim, rim}, std::max(radius - rim, 2.0f));
    };
    // The gradient still spans the outer height, so the body begins and ends slightly short of the
    // two pure colours.
    p.fill(inner,
           [&](Vec2 q) { return verticalGradient(q.y, c.y - half.y, c.y + half.y, bottom, top); });
    // A gloss on the upper half of the body.
    auto gloss = [&](Vec2 q) { return sdf::intersect(inner(q), c.y + half.y * 0.05f - q.y); };
    if (glossy) p.fill(gloss, Color::white().withAlpha(0.1f));
}

// The 6 pixel margin and the radius of 44 put the end of the corners 50 pixels in. The sprite's
// border of 60 in uiTheme has to stay beyond that, or the corners would stretch with the panel.
void paintPanel(eng::Texture& t, Rect cell, float scale) {
    paintCard(t, cell, scale, 44, kUiHighlight, kUiRim, eng::lerp(kUiNavy, kUiRim, 0.18f),
              kUiNavyDeep, 7, 0, false);
}

// Two colours are enough for a button, as the rim is derived from them. Radius and lip bear on the
// borders in uiTheme: the body's lower corners end at 16 + 40 = 56 above the cell's foot, the
// upper ones 6 + 40 = 46 below its top.
void paintButton(eng::Texture& t, Rect cell, float scale, Color top, Color bottom) {
    paintCard(t, cell, scale, 40, eng::lerp(top, Color::white(), 0.45f), bottom, top, bottom, 4, 10,
              true);
}

// Both gradient colours are translucent, so what lies behind the figure shows through. The stroke
// reuses the box's field and comes last, so it follows the edge exactly and covers it.
void paintHudFrame(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    p.clear(kUiNavyDeep);
    const Vec2 c = p.centre();
    const Vec2 half{p.width() * 0.5f - 8, p.height() * 0.5f - 8};
    auto box = [&](Vec2 q) { return sdf::roundedBox(q, c, half, 30); };
    p.fill(box, [&](Vec2 q) {
        return verticalGradient(q.y, c.y - half.y, c.y + half.y, kUiNavyDeep.withAlpha(0.78f),
                                kUiNavy.withAlpha(0.62f));
    });
    p.fill([&](Vec2 q) { return sdf::outline(box(q), 1.5f); }, kUiRim.withAlpha(0.8f));
}

// The inner capsule is 4 pixels smaller above and below and sits 1 lower, so the rim shows 5
// pixels at the top and 3 at the foot.
void paintBarBackground(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    p.clear(kUiNavyDeep);
    const Vec2 c = p.centre();
    const Vec2 half{p.width() * 0.5f - 3, p.height() * 0.5f - 3};
    auto box = [&](Vec2 q) { return sdf::roundedBox(q, c, half, half.y); };
    p.fill(box, kUiRim);
    p.fill(
        [&](Vec2 q) {
            return sdf::roundedBox(q, c - Vec2{0, 1}, half - Vec2{3, 4}, half.y - 4);
        },
        [&](Vec2 q) { return verticalGradient(q.y, 0, p.height(), kUiOutline, kUiNavyDeep); });
}

// White (the image's colour tints it), lighter along its top.
void paintBarFill(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    p.clear(Color::white());
    // A constant -1 is inside everywhere, so the cell is filled to its square edges. The factor
    // 1.6 reaches full white at v = 0.625, 25 pixels up the 40 high cell, and min holds it there.
    p.fill([&](Vec2) { return -1.0f; },
           [&](Vec2 q) {
               float v = q.y / p.height();
               return eng::lerp(Color::hex(0xC8C8C8), Color::white(), std::min(1.0f, v * 1.6f));
           });
}

// A rounded bar in white (the image's colour tints it), lighter along its top.
void paintPill(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    p.clear(Color::white());
    const Vec2 c = p.centre();
    // The same outer capsule as the bar background. Borders of 23 in uiTheme leave 18 of the 64
    // pixels across and 2 of the 48 upward to stretch.
    const Vec2 half{p.width() * 0.5f - 3, p.height() * 0.5f - 3};
    p.fill([&](Vec2 q) { return sdf::roundedBox(q, c, half, half.y); },
           [&](Vec2 q) {
               return verticalGradient(q.y, c.y - half.y, c.y + half.y, Color::hex(0xC4C4C4),
                                       Color::white());
           });
}

// A slider's handle: a white disc, lit from above, with a rim and a soft shadow.
void paintKnob(eng::Texture& t, Rect cell, float scale) {
    PixelPainter p(t, cell, scale);
    p.clear(Color::white());
    const Vec2 c = p.centre();
    const float r = p.width() * 0.5f - 7;
    p.shadow(
        [&](Vec2 q) {
            return sdf::circle(q + Vec2{0, 3}, c, r);
        },
        kUiOutline.withAlpha(0.5f), 5);
    p.fill([&](Vec2 q) { return sdf::circle(q, c, r); }, kUiTextDim);
    // Raised by 1 and 3 smaller in radius, so the rim is 2 pixels wide at the top and 4 at the
    // bottom.
    p.fill(
        [&](Vec2 q) {
            return sdf::circle(q, c + Vec2{0, 1}, r - 3);
        },
        [&](Vec2 q) {
            return verticalGradient(q.y, c.y - r, c.y + r, Color::hex(0xDDE4F2), Color::white());
        });
}

// uiAtlas and paintAtlas both size the texture through this rounding, so the declared shape
// matches the painted one at the same scale.
int texels(float layout, float scale) {
    return static_cast<int>(std::lround(layout * scale));
}

// The parts write to one texture at once, so each may touch only its own cells. They capture
// locals by reference and must be finished before this returns.
std::shared_ptr<eng::Texture> paintAtlas(const Layout& l, float scale) {
    auto t = eng::Texture::create(texels(kAtlasWidth, scale),
                                  texels(static_cast<float>(l.height), scale), Color::clear());
    t->name = "interface atlas";
    t->texelScale = scale;
    auto cell = [&](int i) { return l.cells[static_cast<size_t>(i)]; };
    // Every cell is its own: the two words and the rest are painted at once.
    paintPartsAtOnce(
        {[&] {
             paintLettering(*t, cell(kReady), "READY", {kUiYellow, kUiOrange, kUiOutline}, scale);
         },
         [&] {
             paintLettering(*t, cell(kGo), "GO!",
                            {eng::lerp(kUiGreen, Color::white(), 0.25f), kUiGreenDeep, kUiOutline},
                            scale);
         },
         [&] {
             paintPanel(*t, cell(kPanel), scale);
             paintButton(*t, cell(kButton), scale, kUiOrange, kUiOrangeDeep);
             paintButton(*t, cell(kButtonSecondary), scale, kUiTeal, kUiTealDeep);
             paintHudFrame(*t, cell(kHudFrame), scale);
             paintBarBackground(*t, cell(kBarBackground), scale);
             paintBarFill(*t, cell(kBarFill), scale);
             paintKnob(*t, cell(kKnob), scale);
             paintPill(*t, cell(kPill), scale);
             for (int i = 0; i < kIconCount; ++i)
                 paintIcon(*t, cell(kFirstIcon + i), static_cast<Icon>(i), scale);
         }});
    return t;
}

}  // namespace

// The layout is static so the painting lambda can use it uncaptured, even after this function has
// returned; the scale is a local and is captured by value.
std::shared_ptr<eng::Texture> uiAtlas() {
    static const Layout layout = pack();
    const InterfacePictureScale s = interfacePictureScale();
    TextureShape shape{texels(kAtlasWidth, s.paint),
                       texels(static_cast<float>(layout.height), s.paint), "interface atlas",
                       s.exact ? eng::FilterMode::Bilinear : eng::FilterMode::Trilinear};
    shape.texelScale = s.paint;
    // Each scale's atlas is a picture of its own (and kept on disk under its own name).
    return lazyCachedTexture(pictureKey("_UI/Atlas", s), shape,
                             [paint = s.paint] { return paintAtlas(layout, paint); });
}

// The reference points at the theme held by the engine's resources and is good only while they
// keep it.
const UiTheme& uiTheme(eng::Engine& engine) {
    constexpr const char* kPath = "_UI/Theme";
    eng::Resources& res = engine.resources();
    if (res.contains(kPath)) return *res.find<UiTheme>(kPath);

    static const Layout layout = pack();
    auto theme = std::make_shared<UiTheme>();
    theme->atlas = uiAtlas();
    auto sprite = [&](int i, const char* name, eng::Vec4 border = {}) {
        auto s = eng::Sprite::create(theme->atlas, layout.cells[static_cast<size_t>(i)]);
        s->name = name;
        s->setBorder(border);
        return s;
    };
    theme->ready = sprite(kReady, "ready");
    theme->go = sprite(kGo, "go");
    theme->panel = sprite(kPanel, "panel", {60, 60, 60, 60});
    theme->button = sprite(kButton, "button", {56, 58, 56, 54});
    theme->buttonSecondary = sprite(kButtonSecondary, "button secondary", {56, 58, 56, 54});
    theme->hudFrame = sprite(kHudFrame, "hud frame");
    theme->barBackground = sprite(kBarBackground, "bar background", {23, 23, 23, 23});
    theme->barFill = sprite(kBarFill, "bar fill");
    theme->knob = sprite(kKnob, "knob");
    theme->pill = sprite(kPill, "pill", {23, 23, 23, 23});
    // Entry i here, kIconNames[i] and Icon i, which paintAtlas paints into cell kFirstIcon + i,
    // must mean the same picture. Reordering one list alone puts wrong pictures behind the
    // members.
    std::shared_ptr<eng::Sprite>* icons[kIconCount] = {
        &theme->iconPause, &theme->iconPlay,  &theme->iconMusic, &theme->iconEffects,
        &theme->iconCoin,  &theme->iconVideo, &theme->iconHome,  &theme->iconReplay,
        &theme->iconClose, &theme->iconRecord};
    static constexpr const char* kIconNames[kIconCount] = {
        "pause", "play", "music", "effects", "coin", "video", "home", "replay", "close", "record"};
    for (int i = 0; i < kIconCount; ++i)
        *icons[i] = sprite(kFirstIcon + i, kIconNames[i]);
    res.add(kPath, theme);
    return *theme;
}

}  // namespace hoop::art
