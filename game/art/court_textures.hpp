#pragma once
// The pictures of the basket: the backboard's face (a white board in a dark frame with
// the orange shooter's square above the ring) and the net's knotted mesh (a tile of
// diamonds with see-through holes, repeated around and down the cloth).
#include <memory>

#include "engine/render/texture.hpp"

namespace hoop::art {

// Proportions of the board and where the ring meets it, as fractions of its face.
struct BoardFace {
    float width = 1.8f;  // scene units
    float height = 1.05f;
    float ringHeight = 0.15f;  // the ring's height above the board's lower edge
    float squareWidth = 0.59f;
    float squareHeight = 0.45f;
};

inline constexpr int kBoardTextureWidth = 512;
inline constexpr int kNetTextureSize = 64;

std::shared_ptr<eng::Texture> paintBackboard(const BoardFace& face, int width = kBoardTextureWidth);
// The height paintBackboard gives a texture `width` pixels wide (the board's aspect).
int backboardTextureHeight(const BoardFace& face, int width = kBoardTextureWidth);
std::shared_ptr<eng::Texture> paintNet(int size = kNetTextureSize);

}  // namespace hoop::art
