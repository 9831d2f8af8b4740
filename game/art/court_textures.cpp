#include "game/art/court_textures.hpp"

#include <algorithm>
#include <cmath>

#include "game/art/palette.hpp"
#include "game/art/pixel_painter.hpp"

namespace hoop::art {

using eng::Color;
using eng::Vec2;
using namespace palette;

int backboardTextureHeight(const BoardFace& face, int width) {
    width = std::max(width, 64);
    const float ppu = static_cast<float>(width) / face.width;
    return std::max(32, static_cast<int>(std::lround(face.height * ppu)));
}

std::shared_ptr<eng::Texture> paintBackboard(const BoardFace& face, int width) {
    width = std::max(width, 64);
    const float ppu = static_cast<float>(width) / face.width;  // pixels per scene unit
    const int height = backboardTextureHeight(face, width);
    auto t = eng::Texture::create(width, height, kBoardFrame);
    t->name = "backboard";
    PixelPainter p(*t, {0, 0, static_cast<float>(width), static_cast<float>(height)});
    const float w = p.width(), h = p.height();
    const Vec2 mid = p.centre();

    // The frame is the texture's own fill; the white face inside it, lighter at the top
    // with a faint diagonal sheen, as a glossy board catches the arena lights.
    const float frame = 0.045f * ppu;
    p.fill(
        [&](Vec2 q) {
            return sdf::roundedBox(q, mid, {w / 2 - frame, h / 2 - frame}, frame * 0.6f);
        },
        [&](Vec2 q) {
            Color c = verticalGradient(q.y, 0, h, kBoardShade, kBoardWhite);
            float sheen = std::fabs((q.x - 0.35f * w) + (q.y - 0.5f * h) * 0.9f);
            float s = std::max(0.0f, 1 - sheen / (0.09f * w));
            return eng::lerp(c, Color::white(), 0.35f * s * s);
        });
    // A thin orange pinstripe inside the frame.
    const float stripe = 0.012f * ppu, inset = frame + 0.03f * ppu;
    p.fill(
        [&](Vec2 q) {
            return sdf::outline(
                sdf::roundedBox(q, mid, {w / 2 - inset, h / 2 - inset}, frame * 0.4f), stripe / 2);
        },
        kRingOrange);
    // The shooter's square: its lower edge level with the ring.
    const float line = 0.028f * ppu;
    Vec2 sq{face.squareWidth * ppu, face.squareHeight * ppu};
    Vec2 sqCentre{mid.x, face.ringHeight * ppu + sq.y / 2};
    p.fill(
        [&](Vec2 q) {
            return sdf::outline(
                sdf::roundedBox(q, sqCentre, sq * 0.5f - Vec2{line / 2, line / 2}, 0), line / 2);
        },
        kRingOrange);
    return t;
}

std::shared_ptr<eng::Texture> paintNet(int size) {
    size = std::max(size, 8);
    auto t = eng::Texture::create(size, size, kNetWhite.withAlpha(0));
    t->name = "net";
    t->wrap = eng::WrapMode::Repeat;
    const float s = static_cast<float>(size);
    const float halfCord = s * 0.07f;
    // The tile's two diagonals: repeated, they knot into a lattice of diamonds.
    PixelPainter p(*t, {0, 0, s, s});
    p.fill(
        [&](Vec2 q) {
            auto wrapDist = [&](float v) {
                float m = std::fmod(v, s);
                if (m < 0) m += s;
                return std::min(m, s - m) * 0.70710678f;
            };
            return std::min(wrapDist(q.x + q.y), wrapDist(q.x - q.y)) - halfCord;
        },
        [&](Vec2 q) {
            // Knots (where the cords cross, at the tile's corners and centre) a touch brighter.
            float dx = std::fmod(q.x, s / 2), dy = std::fmod(q.y, s / 2);
            float k =
                sdf::length({std::min(dx, s / 2 - dx), std::min(dy, s / 2 - dy)}) / (s * 0.25f);
            return eng::lerp(kNetWhite, kNetShade, eng::clamp01(k));
        });
    return t;
}

}  // namespace hoop::art
