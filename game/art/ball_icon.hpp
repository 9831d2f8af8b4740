#pragma once
// The store picture of a ball: the ball's material rendered as a lit sphere on a
// transparent square, tilted so a crossing of the seams faces the viewer.
#include <memory>

#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"

namespace hoop::art {

inline constexpr int kBallIconSize = 256;

std::shared_ptr<eng::Texture> renderBallIcon(const eng::Material& material,
                                             int size = kBallIconSize);
std::shared_ptr<eng::Sprite> makeBallIconSprite(const eng::Material& material,
                                                int size = kBallIconSize);

}  // namespace hoop::art
