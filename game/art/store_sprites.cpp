/*
 * Paints the store's selection frame and in-use badge side by side into one small texture and cuts
 * a nine-sliced sprite from each cell. The first call to storeSprites does the painting; later
 * calls return the same static pair, which shares that texture.
 */
#include "game/art/store_sprites.hpp"

#include "game/art/palette.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

namespace {

using eng::Color;
using eng::Rect;
using eng::Vec2;
using namespace palette;

constexpr int kWidth = 256, kHeight = 128;
constexpr Rect kFrameCell{0, 0, 128, 128};
// Starts 4 texels past the frame's cell, so bilinear sampling at one picture's edge does not pick
// up the other.
constexpr Rect kBadgeCell{132, 0, 120, 96};

void paintFrame(eng::Texture& t) {
    PixelPainter p(t, kFrameCell);
    // Transparent yellow, not transparent black, so filtering at the glow's edge does not darken
    // it.
    p.clear(kUiYellow.withAlpha(0));
    const Vec2 c = p.centre();
    // The inset leaves the ring's line and glow room inside the cell.
    const Vec2 half{p.width() * 0.5f - 14, p.height() * 0.5f - 14};
    auto ring = [&](Vec2 q) { return sdf::outline(sdf::roundedBox(q, c, half, 36), 4); };
    p.shadow(ring, kUiYellow.withAlpha(0.55f), 10);
    p.fill(ring, kUiYellow);
}

void paintBadge(eng::Texture& t) {
    PixelPainter p(t, kBadgeCell);
    p.clear(kUiGreenDeep.withAlpha(0));
    const Vec2 c = p.centre();
    const Vec2 half{p.width() * 0.5f - 6, p.height() * 0.5f - 8};
    auto pill = [&](Vec2 q) { return sdf::roundedBox(q, c + Vec2{0, 2}, half, half.y); };
    p.shadow([&](Vec2 q) { return pill(q + Vec2{0, 3}); }, kUiOutline.withAlpha(0.45f), 5);
    p.fill(pill, kUiGreenDeep);
    // Three texels smaller than the pill but centred three higher: the tops meet at the same
    // height, and 6 texels of deep green show below as a raised edge.
    auto body = [&](Vec2 q) {
        return sdf::roundedBox(q, c + Vec2{0, 5}, half - Vec2{3, 3}, half.y - 3);
    };
    p.fill(body, kUiGreen);
    // The check, in the pill's left cap.
    const Vec2 a{c.x - half.x + 18, c.y + 4}, b{c.x - half.x + 30, c.y - 8},
        d{c.x - half.x + 50, c.y + 18};
    auto check = [&](Vec2 q) {
        return sdf::unite(sdf::segment(q, a, b, 5), sdf::segment(q, b, d, 5));
    };
    p.fill([&](Vec2 q) { return check(q + Vec2{0, 2}); }, kUiOutline.withAlpha(0.35f));
    p.fill(check, kUiText);
}

}  // namespace

const StoreSprites& storeSprites() {
    static const StoreSprites sprites = [] {
        auto t = eng::Texture::create(kWidth, kHeight, Color::clear());
        t->name = "store interface";
        t->filter = eng::FilterMode::Bilinear;
        paintFrame(*t);
        paintBadge(*t);
        t->markChanged();
        StoreSprites s;
        s.selectFrame = eng::Sprite::create(t, kFrameCell);
        s.selectFrame->name = "select frame";
        s.selectFrame->setBorder({48, 48, 48, 48});
        s.inUseBadge = eng::Sprite::create(t, kBadgeCell);
        s.inUseBadge->name = "in use badge";
        // The check ends 61 texels from the cell's left, inside the 64 border, so stretching the
        // badge leaves it unchanged.
        s.inUseBadge->setBorder({64, 44, 44, 44});
        return s;
    }();
    return sprites;
}

}  // namespace hoop::art
