#pragma once
// A small immediate-mode 2D painter over the finished 3D picture: filled rectangles,
// textured rectangles, text. Coordinates are screen pixels, origin bottom-left, y up.
// Things are drawn in call order, each over the previous.
//
// The GL renderer hands one to the UI and to every overlay drawer each frame
// (engine/render/overlay.hpp); tests may implement it to record the calls.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"

namespace eng {

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };
enum class FontWeight : std::uint8_t { Regular, Bold };

struct TextStyle {
    float size = 32;  // pixels from the font's ascent to its descent
    Color color = Color::white();
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    FontWeight weight = FontWeight::Regular;
    bool wrap = false;      // break lines at spaces to fit the box's width
    float lineSpacing = 1;  // times the font's own line height
};

class Painter2D {
public:
    virtual ~Painter2D() = default;

    virtual ScreenSize size() const = 0;
    virtual void fillRect(Rect r, Color c) = 0;
    // `uv` in 0..1 texture coordinates (0, 0 the bottom-left texel corner).
    virtual void drawImage(Rect r, const std::shared_ptr<Texture>& texture, Rect uv,
                           Color tint) = 0;
    // Any four corners (bottom-left, bottom-right, top-left, top-right of the picture):
    // rotated or sheared pictures.
    virtual void drawQuad(const Vec2 (&corners)[4], const std::shared_ptr<Texture>& texture,
                          Rect uv, Color tint) = 0;
    // The rectangle of `sprite` stretched over `r`.
    void drawSprite(Rect r, const Sprite& sprite, Color tint);
    // Text laid out in `box` (lines break at '\n'; with style.wrap also at spaces).
    virtual void drawText(std::string_view text, Rect box, const TextStyle& style) = 0;
    // Width and height the text takes on one line (height: one line of this size).
    virtual Vec2 measureText(std::string_view text, float size, FontWeight weight) = 0;
    // Everything drawn until the matching pop is cut to `r` (intersected with the
    // enclosing clip).
    virtual void pushClip(Rect r) = 0;
    virtual void popClip() = 0;
};

// The texture rectangle of a sprite in 0..1 coordinates.
Rect spriteUv(const Sprite& sprite);

}  // namespace eng
