#pragma once
// The court that goes with each ball: a floor material, a trim material for the ramp and
// side boards, and a portrait backdrop picture. Index = ball id - 1. The names are the
// resource names of "_Grounds/Materials/<name>" and "_Grounds/Sprites/<name>", as the
// ball table (assets/Config/BallsData.json) writes them.
#include <array>
#include <cstdint>

#include "engine/core/color.hpp"
#include "game/art/ball_looks.hpp"

namespace hoop::art {

// Light, nearly neutral pattern textures; the floor material's colour tints them.
enum class FloorPattern : std::uint8_t { Planks, Asphalt, Sand, Tiles, Turf, Ice, Metal };

enum class BackdropScene : std::uint8_t {
    Arena,      // stands of a crowd under a ring of lights
    City,       // a skyline with lit windows
    Beach,      // sun, sea and sand
    Space,      // stars, a nebula and a planet
    Forest,     // rows of pines in mist
    Volcano,    // a smoking cone with lava streams
    Mountains,  // snowy peaks
    Synthwave,  // a striped sun over a neon grid
    Gym,        // a brick wall with high windows
    Hills,      // rolling hills under a big sun
};

struct CourtLook {
    const char* floorName = "";
    FloorPattern floor = FloorPattern::Planks;
    eng::Color floorTint;
    float floorSpecular = 0.3f;
    float floorShininess = 24.0f;

    const char* trimName = "";
    eng::Color trimColor;
    float trimSpecular = 0.35f;

    const char* backdropName = "";
    BackdropScene scene = BackdropScene::Arena;
    eng::Color sky;        // top of the picture
    eng::Color horizon;    // middle band
    eng::Color accent;     // lights, sun, windows
    bool rainbow = false;  // Hills: a rainbow arc over the hills
};

const std::array<CourtLook, kBallLookCount>& courtLooks();
const char* floorPatternName(FloorPattern pattern);

}  // namespace hoop::art
