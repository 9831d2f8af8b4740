#pragma once
// Registers every generated look with the engine's resources, lazily: a look's pixels
// are painted the first time someone looks it up, then cached by the resource store.
//
//   "_Balls/Materials/<ball>"     the ball materials (textured), see makeBallMaterials
//   "Ball/<ball>"                 the store pictures (256 x 256 cards, store_picture.hpp)
//   "_Grounds/Materials/<name>"   court floors and trims, two per ball
//   "_Grounds/Sprites/<name>"     portrait backdrops, one per ball
//   "_Grounds/Textures/<pattern>" the floor pattern textures the floors share
//
// The names are those of ball_looks.cpp and court_looks.cpp; the ball table
// (assets/Config/BallsData.json) refers to them.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/material.hpp"
#include "game/art/ball_looks.hpp"

namespace hoop::art {

inline constexpr std::string_view kBallMaterialPrefix = "_Balls/Materials/";
inline constexpr std::string_view kBallPicturePrefix = "Ball/";
inline constexpr std::string_view kGroundMaterialPrefix = "_Grounds/Materials/";
inline constexpr std::string_view kGroundSpritePrefix = "_Grounds/Sprites/";
inline constexpr std::string_view kFloorTexturePrefix = "_Grounds/Textures/";

// A new material for `look` with a freshly painted texture.
std::shared_ptr<eng::Material> makeBallMaterial(const BallLook& look);

// Adds every look to `resources`. Registering again changes nothing (the first
// registration and whatever it has already generated stay).
void registerLooks(eng::Resources& resources);
void registerLooks(eng::Engine& engine);

// The twenty ball materials in ball id order (index = id - 1), as the configuration
// service's ballMaterials needs them. Registers the looks first when needed; the
// textures are painted here on the first call and shared by later ones.
std::vector<std::shared_ptr<eng::Material>> makeBallMaterials(eng::Resources& resources);

}  // namespace hoop::art
