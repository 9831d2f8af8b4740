#pragma once
// The portrait backdrops behind the court (512 x 1024 by default): one painter per
// scene kind, coloured by the court look's sky, horizon and accent colours.
#include <memory>

#include "engine/render/sprite.hpp"
#include "game/art/court_looks.hpp"

namespace hoop::art {

inline constexpr int kBackdropWidth = 512;
inline constexpr int kBackdropHeight = 1024;

std::shared_ptr<eng::Texture> paintBackdrop(const CourtLook& look, int width = kBackdropWidth,
                                            int height = kBackdropHeight);
std::shared_ptr<eng::Sprite> makeBackdropSprite(const CourtLook& look, int width = kBackdropWidth,
                                                int height = kBackdropHeight);

}  // namespace hoop::art
