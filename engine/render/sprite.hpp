#pragma once
// A sprite: a rectangle of a texture (in the texture's layout pixels, origin bottom-left:
// its texels unless it was painted at another scale, see Texture::texelScale), a pivot
// (0..1 within the rectangle) and optional nine-slice borders (layout pixels: left,
// bottom, right, top) for panels that stretch without blurring their corners.
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace eng {

class Sprite : public Resource {
public:
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f})
        : texture_(std::move(texture)), rect_(rect), pivot_(pivot) {}
    // The whole texture (its layout size), pivot at its centre.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, Rect rect,
                                          Vec2 pivot = {0.5f, 0.5f}) {
        return std::make_shared<Sprite>(std::move(texture), rect, pivot);
    }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Vec2 pivot() const { return pivot_; }
    Vec4 border() const { return border_; }  // x left, y bottom, z right, w top
    void setBorder(Vec4 b) { border_ = b; }
    bool hasBorder() const {
        return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0;
    }
    float pixelsPerUnit = 100;
    std::string name;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vec2 pivot_;
    Vec4 border_{};
};

}  // namespace eng
