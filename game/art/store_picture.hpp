#pragma once
// The ball store's pictures ("Ball/<ball>"): a rounded card showing the ball in front of
// its court in miniature (the backdrop above, the floor with its trim below), so the
// grid shows what a game with that ball will look like. Painted from the same looks as
// the game's ball material, floor, trim and backdrop.
//
// Painting one costs a few milliseconds, so the store asks for them after it opens and
// spreads them over its first frames (game/store/store_pictures.hpp). Each is painted
// once per process and interface scale (picture_scale.hpp: half size, and no mipmaps,
// in a 540 x 960 window); every engine of the run shares the pixels.
#include <memory>

#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/ball_looks.hpp"
#include "game/art/court_looks.hpp"

namespace hoop::art {

inline constexpr int kStorePictureSize = 256;

std::shared_ptr<eng::Texture> paintStorePicture(const eng::Material& ballMaterial,
                                                const CourtLook& court,
                                                int size = kStorePictureSize);
// The picture of `look`, painted on the first call for that look in this process.
std::shared_ptr<eng::Sprite> storePictureSprite(const eng::Material& ballMaterial,
                                                const BallLook& look);
// Whether the picture of `look` has been painted in this process (so asking costs
// nothing).
bool storePicturePainted(const BallLook& look);
// Forgets every painted picture (benchmarks of a first opening).
void forgetStorePictures();

}  // namespace hoop::art
