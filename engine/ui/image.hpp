#pragma once
// A picture on a canvas: a sprite (or none: a plain coloured rectangle) drawn into the
// object's rectangle, tinted by the colour.
//
//   Simple  the sprite stretched over the rectangle (preserveAspect: fitted inside it,
//           keeping the sprite's proportions, around the pivot).
//   Sliced  nine-slice by the sprite's border: corners keep their pixel size (one sprite
//           pixel per reference pixel, shrunk together when the rectangle is too small),
//           edges stretch along one axis, the centre along both. A sprite without a
//           border draws as Simple.
//   Filled  only a part of the sprite, fillAmount (0..1) of it along fillMethod from
//           fillOrigin (a countdown bar or a charge meter).
//
// buildQuads() turns all this into rectangles with texture coordinates, which is what
// the renderer draws; it needs no window.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/render/sprite.hpp"
#include "engine/ui/graphic.hpp"

namespace eng {

enum class ImageType : std::uint8_t { Simple, Sliced, Filled };
enum class FillMethod : std::uint8_t { Horizontal, Vertical };
// Start: fills from the left (horizontal) or bottom (vertical); End: from the right / top.
enum class FillOrigin : std::uint8_t { Start, End };

class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    // Drawn instead of `sprite` while set (a pressed look, a locked ball).
    std::shared_ptr<Sprite> overrideSprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    bool preserveAspect = false;
    bool fillCenter = true;  // Sliced: draw the middle part

    const std::shared_ptr<Sprite>& activeSprite() const {
        return overrideSprite ? overrideSprite : sprite;
    }

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN refused with a warning.
    void setFillAmount(float amount);

    // Sizes the rectangle to the active sprite's pixel size (nothing without a sprite).
    void setNativeSize();

    // One drawn rectangle: where, in the object's local space (that of
    // RectTransform::rect()), and which part of the texture (0..1, origin bottom-left).
    struct Quad {
        Rect position;
        Rect uv;
        bool operator==(const Quad&) const = default;
    };
    static constexpr int kMaxQuads = 9;
    using Quads = std::array<Quad, kMaxQuads>;
    // The rectangles to draw for `area` (normally rect()); returns how many were written.
    int buildQuads(Rect area, Quads& out) const;
    int buildQuads(Quads& out) { return buildQuads(rectTransform().rect(), out); }

private:
    float fillAmount_ = 1;
};

}  // namespace eng
