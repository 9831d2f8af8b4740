#pragma once
// The twenty ball looks of the store, in ball id order (id 1 is the free classic ball).
// A look is data: the name shared by the ball's material and its store picture
// ("Ball/<name>"), the pattern its texture is painted with, the pattern's colours and
// the material's lighting parameters. assets/Config/BallsData.json names these looks.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/color.hpp"

namespace hoop::art {

enum class BallPattern : std::uint8_t {
    Classic,
    Retro,
    Street,
    Glow,
    Gold,
    Chrome,
    Camo,
    Galaxy,
    Rainbow,
    Lava,
    Ice,
    Neon,
    Beach,
    Tiger,
    Marble,
    Vintage,
    Checker,
    Ocean,
    Sakura,
    Ruby,
};

struct BallLook {
    int id = 0;
    const char* name = "";
    BallPattern pattern = BallPattern::Classic;
    eng::Color base;    // main surface colour
    eng::Color second;  // pattern colours, their use depends on the pattern
    eng::Color third;
    eng::Color seam;  // the seam lines
    float specular = 0.25f;
    float shininess = 24.0f;
    float rimLight = 0.15f;
    eng::Color emission = eng::Color::black();
};

inline constexpr int kBallLookCount = 20;

// All looks, index = ball id - 1.
const std::array<BallLook, kBallLookCount>& ballLooks();
// The look of ball `id`, or nullptr outside 1..kBallLookCount.
const BallLook* ballLook(int id);

}  // namespace hoop::art
