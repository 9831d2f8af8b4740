/*
 * Paints a square, repeating grey texture for a floor pattern. paintFloorTexture picks one painter
 * function, calls it for each pixel, clamps the brightness it returns and writes that to all three
 * colour channels. The painters keep no state of their own and work only from the pixel, the size
 * and fixed seeds. Noise periods and wave counts are whole numbers across the tile, which lets
 * opposite edges meet when the texture repeats.
 */
#include "game/art/floor_textures.hpp"

#include <algorithm>
#include <cmath>

#include "game/art/noise.hpp"

namespace hoop::art {

namespace {

using eng::Vec2;

// Each painter returns a brightness for pixel (x, y) of a size x size tile.
using Painter = float (*)(int x, int y, int size);

float fract(float v) {
    return v - std::floor(v);
}

// Boards running up the texture (toward the basket), eight across, staggered joints.
float planks(int x, int y, int size) {
    int boardWidth = size / 8;
    int board = x / boardWidth;
    int boardLength = size / 2;
    // The hash shifts the joints of each board. With size 256 and an offset of 40, joints fall at
    // y = 216 and y = 88; the modulo below wraps the shifted row, so the boards still join up at
    // the tile's edge.
    int offset = static_cast<int>(hash3(board, 0, 0, 51) % static_cast<std::uint32_t>(boardLength));
    int along = (y + offset) % size;
    int piece = along / boardLength;
    float tone = 0.86f + 0.12f * unitHash(board, piece, 0, 52);
    float fx = static_cast<float>(x) / static_cast<float>(boardWidth);
    float fy = static_cast<float>(y) / static_cast<float>(size);
    float grain = tileFbm(Vec2{fx * 3.0f, fy * 2.0f}, 24, 2, 3, 53);
    float rings = 0.5f + 0.5f * std::sin((fx * 9.0f + grain * 6.0f) * 6.2832f);
    float b = tone * (0.9f + 0.06f * rings + 0.06f * grain);
    if (x % boardWidth == 0) b *= 0.62f;      // gap between boards
    if (along % boardLength == 0) b *= 0.7f;  // end joint
    return b;
}

float asphalt(int x, int y, int size) {
    float s = static_cast<float>(size);
    float grit = tileFbm(Vec2{x / s * 8, y / s * 8}, 8, 8, 4, 54);
    float stone = unitHash(x, y, 0, 55);
    float b = 0.72f + 0.22f * grit;
    if (stone > 0.93f) b += 0.12f;
    if (stone < 0.04f) b -= 0.1f;
    return b;
}

float sand(int x, int y, int size) {
    float s = static_cast<float>(size);
    float drift = tileFbm(Vec2{x / s * 4, y / s * 4}, 4, 4, 3, 56);
    float ripple = 0.5f + 0.5f * std::sin((y / s * 10 + drift * 1.5f) * 6.2832f);
    return 0.85f + 0.07f * ripple + 0.08f * unitHash(x, y, 0, 57) - 0.05f * drift;
}

// Four by four stone tiles with grout, each tile its own shade and faint veins.
float tiles(int x, int y, int size) {
    int tile = size / 4;
    int tx = x / tile, ty = y / tile;
    float s = static_cast<float>(size);
    float tone = 0.84f + 0.12f * unitHash(tx, ty, 0, 58);
    float veins = std::fabs(std::sin((x / s * 3 + y / s * 2) * 6.2832f +
                                     5 * tileFbm(Vec2{x / s * 4, y / s * 4}, 4, 4, 4, 59)));
    // Capping veins * 4 at 1 keeps the darkening to thin lines: only where the sine is within 0.25
    // of zero does the brightness drop, down to 0.94 of the tone at the centre.
    float b = tone * (0.94f + 0.06f * std::min(1.0f, veins * 4));
    if (x % tile < 2 || y % tile < 2) b *= 0.6f;
    return b;
}

// Mowed turf: two light and two dark bands, blades of grass as pixel noise.
float turf(int x, int y, int size) {
    float s = static_cast<float>(size);
    float band = ((y * 4 / size) & 1) ? 0.92f : 1.0f;
    float clump = tileFbm(Vec2{x / s * 8, y / s * 8}, 8, 8, 3, 60);
    return band * (0.8f + 0.12f * clump + 0.1f * unitHash(x, y, 0, 61));
}

float ice(int x, int y, int size) {
    float s = static_cast<float>(size);
    Cell c = tileCells(Vec2{x / s * 5, y / s * 5}, 5, 62);
    float crack = line(c.f2 - c.f1, 0.01f, 0.02f);
    float cloud = tileFbm(Vec2{x / s * 4, y / s * 4}, 4, 4, 3, 63);
    // The fraction moves in steps of 1/32 = 0.03125, so only a remainder of 0 is under 0.03 and a
    // scratch is one pixel wide in each row, every 32 pixels.
    float scratch = fract(static_cast<float>(x + 2 * y) / 32.0f) < 0.03f ? 0.04f : 0.0f;
    return 0.88f + 0.08f * cloud + 0.08f * crack + scratch;
}

// Diamond plate: raised, alternately tilted studs on brushed steel.
float metal(int x, int y, int size) {
    int cell = size / 16;
    int cx = x / cell, cy = y / cell;
    float lx = (static_cast<float>(x % cell) + 0.5f) / static_cast<float>(cell) - 0.5f;
    float ly = (static_cast<float>(y % cell) + 0.5f) / static_cast<float>(cell) - 0.5f;
    bool tilt = ((cx + cy) & 1) != 0;
    float u = tilt ? (lx + ly) : (lx - ly);
    float v = tilt ? (lx - ly) : (lx + ly);
    float stud = (std::fabs(u) < 0.36f && std::fabs(v) < 0.09f) ? 1.0f : 0.0f;
    // One noise step spans 64 pixels across but a single pixel up, which stretches the noise into
    // horizontal streaks.
    float brushed =
        tileNoise(Vec2{static_cast<float>(x) / 64, static_cast<float>(y)}, size / 64, size, 64);
    // The two long halves of a stud get opposite shading, 0.12 up and 0.08 down, which makes it
    // look raised.
    float lit = stud * (v > 0 ? 0.12f : -0.08f);
    return 0.8f + 0.06f * brushed + lit;
}

Painter painterFor(FloorPattern p) {
    switch (p) {
        case FloorPattern::Planks:
            return planks;
        case FloorPattern::Asphalt:
            return asphalt;
        case FloorPattern::Sand:
            return sand;
        case FloorPattern::Tiles:
            return tiles;
        case FloorPattern::Turf:
            return turf;
        case FloorPattern::Ice:
            return ice;
        case FloorPattern::Metal:
            return metal;
    }
    return planks;
}

}  // namespace

std::shared_ptr<eng::Texture> paintFloorTexture(FloorPattern pattern, int size) {
    // Below 64 the size / 64 period in metal would be 0, and below 16 its cell size would be 0 and
    // cause a division by zero.
    size = std::max(size, 64);
    auto texture = eng::Texture::create(size, size);
    texture->name = floorPatternName(pattern);
    texture->wrap = eng::WrapMode::Repeat;
    Painter paint = painterFor(pattern);
    auto& pixels = texture->mutablePixels();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Bright details can add up past 1: asphalt reaches 0.72 + 0.22 + 0.12 = 1.06 on a
            // light stone where grit is 1.
            float b = eng::clamp01(paint(x, y, size));
            pixels[static_cast<size_t>(y * size + x)] = eng::toRgba8(eng::Color{b, b, b, 1});
        }
    texture->markChanged();
    return texture;
}

}  // namespace hoop::art
