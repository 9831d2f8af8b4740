#pragma once
// Deterministic noise for the generated looks: integer hashing, value noise, fractal sums
// and cellular (Voronoi) distances. Everything is a pure function of its inputs and a
// seed, so the same look is painted the same on every run and every compiler; nothing
// here touches a global generator.
//
// Ball textures sample the 3D variants on the unit sphere, so a pattern has no seam where
// the texture wraps around and no pinch at the poles.
#include <cstdint>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"

namespace hoop::art {

// Inline: the painters call these millions of times per texture.
constexpr std::uint32_t hash(std::uint32_t x) {
    // A well-mixed 32-bit integer hash (lowbias32).
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
constexpr std::uint32_t hash3(int x, int y, int z, std::uint32_t seed) {
    // One mixing round over a linear combination: plenty for textures, and cheap enough
    // to call eight times per noise sample.
    return hash(static_cast<std::uint32_t>(x) * 0x8da6b343U ^
                static_cast<std::uint32_t>(y) * 0xd8163841U ^
                static_cast<std::uint32_t>(z) * 0xcb1ab31fU ^ seed * 0x9e3779b9U);
}
// [0, 1) from a lattice point.
constexpr float unitHash(int x, int y, int z, std::uint32_t seed) {
    return static_cast<float>(hash3(x, y, z, seed) >> 8) * (1.0f / 16777216.0f);
}

// Smooth value noise in [0, 1].
float valueNoise(eng::Vec3 p, std::uint32_t seed);
float valueNoise(eng::Vec2 p, std::uint32_t seed);
// Sum of `octaves` value noises, each twice the frequency and half the weight; [0, 1].
float fbm(eng::Vec3 p, int octaves, std::uint32_t seed);
float fbm(eng::Vec2 p, int octaves, std::uint32_t seed);

// Distances to the nearest and second nearest cell point, and the nearest cell's hash.
struct Cell {
    float f1 = 0;
    float f2 = 0;
    std::uint32_t id = 0;
};
Cell cells(eng::Vec3 p, std::uint32_t seed);
Cell cells(eng::Vec2 p, std::uint32_t seed);

// Tileable 2D variants for textures that repeat: the lattice wraps every `periodX` by
// `periodY` units (each fbm octave doubles the periods along with the frequency).
float tileNoise(eng::Vec2 p, int periodX, int periodY, std::uint32_t seed);
float tileFbm(eng::Vec2 p, int periodX, int periodY, int octaves, std::uint32_t seed);
Cell tileCells(eng::Vec2 p, int period, std::uint32_t seed);

constexpr float smoothstep(float edge0, float edge1, float x) {
    float t = eng::clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}
// 1 on a line of half-width `halfWidth` around distance 0, fading over `soft`.
constexpr float line(float distance, float halfWidth, float soft) {
    float d = distance < 0 ? -distance : distance;
    return 1 - smoothstep(halfWidth, halfWidth + soft, d);
}

// Hue in [0, 1), saturation and value in [0, 1].
eng::Color hsv(float hue, float saturation, float value);
constexpr eng::Color mix(eng::Color a, eng::Color b, float t) {
    return eng::lerp(a, b, t);
}
constexpr eng::Color shade(eng::Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace hoop::art
