#pragma once
// Tileable court-floor pattern textures, light and nearly neutral so that a floor
// material's colour gives them their tint (one wood texture serves every wooden court).
#include <memory>

#include "engine/render/texture.hpp"
#include "game/art/court_looks.hpp"

namespace hoop::art {

inline constexpr int kFloorTextureSize = 256;

std::shared_ptr<eng::Texture> paintFloorTexture(FloorPattern pattern, int size = kFloorTextureSize);

}  // namespace hoop::art
