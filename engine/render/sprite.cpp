/*
 * Builds a sprite covering a whole texture.
 */
#include "engine/render/sprite.hpp"

namespace eng {

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    // Measured before the texture is moved away below.
    Rect r{0, 0, texture->layoutWidth(), texture->layoutHeight()};
    return std::make_shared<Sprite>(std::move(texture), r, Vec2{0.5f, 0.5f});
}

}  // namespace eng
