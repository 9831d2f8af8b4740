#pragma once
// Paints a ball look into an equirectangular texture (longitude across, latitude up).
//
// Texture coordinates follow the usual UV sphere: u = 0..1 once around the ball starting
// at +z and turning toward +x, v = 0 at the south pole (-y) to 1 at the north pole (+y).
// Every pattern is computed from the 3D point on the unit sphere, so it is seamless.
#include <memory>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"
#include "game/art/ball_looks.hpp"

namespace hoop::art {

inline constexpr int kBallTextureWidth = 256;
inline constexpr int kBallTextureHeight = 128;

// The texture coordinates of a point of the unit sphere.
eng::Vec2 sphereUV(eng::Vec3 direction);

// Angular distance (approximately) from `d` to the nearest seam of an eight-panel
// basketball: two great circles crossing at +-z and a curved seam around each of +-x.
float seamDistance(eng::Vec3 d);

// The colour of `look` at the unit-sphere point `d`, whose texture coordinates are `uv`.
eng::Color ballColor(const BallLook& look, eng::Vec3 d, eng::Vec2 uv);

std::shared_ptr<eng::Texture> paintBallTexture(const BallLook& look, int width = kBallTextureWidth,
                                               int height = kBallTextureHeight);

}  // namespace hoop::art
