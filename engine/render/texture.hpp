#pragma once
// A texture: RGBA8 pixels in memory plus a size. Row 0 is the bottom row (y up, like the
// screen and like OpenGL's texture space). The renderer uploads it to the GPU on first
// use and again whenever `version` moves.
//
// A lazy texture knows its size at once and paints its pixels the first time anything
// reads or writes them (a draw, a sample, a picture made from it): a game can offer
// twenty ball looks and pay only for the ones shown. Main thread only, like every
// texture; the painter must not read its own texture's pixels.
//
// Pixels that can be painted again need not stay in memory once the GPU holds them: a
// lazy texture keeps its painter for that, and any texture can be given one
// (setRepaint). The renderer drops such pixels after each upload (dropPixels); a later
// read paints them again. Writing through mutablePixels() takes the painter away: the
// pixels are then the only copy of what the texture shows.
//
// A coverage texture (glyph atlases) is white with its alpha as the only thing that
// varies: the GPU keeps one byte a texel of it and draws it as white x coverage, a
// quarter of an RGBA copy. Its pixels in memory stay RGBA (white, coverage in alpha),
// so everything that reads them sees the same picture either way.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/io/resources.hpp"

namespace eng {

enum class FilterMode : std::uint8_t { Point, Bilinear, Trilinear };
enum class WrapMode : std::uint8_t { Clamp, Repeat };
enum class TexelFormat : std::uint8_t { Rgba8, Coverage };

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

Rgba8 toRgba8(Color c);
Color toColor(Rgba8 p);

// The mipmap levels below a width x height picture (bottom row first), down to 1 x 1:
// each texel the rounded mean of the 2 x 2 block under it (an odd edge repeats its last
// row or column), as glGenerateMipmap's box filter gives for 8-bit channels.
void halveInto(int width, int height, const Rgba8* src, int halfWidth, int halfHeight, Rgba8* dst);
std::vector<std::vector<Rgba8>> makeMipmaps(int width, int height,
                                            const std::vector<Rgba8>& level0);
// The size of level `level` (0: the picture itself).
inline int mipSize(int size, int level) {
    for (int i = 0; i < level && size > 1; ++i)
        size /= 2;
    return size;
}

class Texture : public Resource {
public:
    Texture(int width, int height, Color fill = Color::clear());
    static std::shared_ptr<Texture> create(int width, int height, Color fill = Color::clear()) {
        return std::make_shared<Texture>(width, height, fill);
    }

    // Fills `pixels` (width × height, bottom row first) for a lazy texture.
    using Painter = std::function<void(std::vector<Rgba8>& pixels, int width, int height)>;
    static std::shared_ptr<Texture> lazy(int width, int height, Painter paint);
    // As lazy(), but the painter gets an empty vector and makes all of it (it moves in
    // pixels made elsewhere): no cleared buffer of the whole size is made for nothing.
    static std::shared_ptr<Texture> lazyWhole(int width, int height, Painter paint);

    int width() const { return width_; }
    int height() const { return height_; }
    // False until a lazy texture's pixels have been painted once (dropping them after
    // an upload does not make it false again).
    bool painted() const { return paintedOnce_; }
    // Whether the pixels are in memory now.
    bool holdsPixels() const { return !paint_; }
    const std::vector<Rgba8>& pixels() const {
        if (paint_) paintNow();
        return pixels_;
    }
    // Write access; call markChanged() when done so the GPU copy is refreshed.
    std::vector<Rgba8>& mutablePixels() {
        if (paint_) paintNow();
        repaint_ = nullptr;
        mipmaps_.clear();  // made from what is about to change
        return pixels_;
    }
    // How to paint the pixels the texture holds now again (they must come out the same).
    void setRepaint(Painter repaint) { repaint_ = std::move(repaint); }
    bool canRepaint() const { return static_cast<bool>(repaint_); }
    // Frees the pixels of a texture that can paint them again (the next read does);
    // nothing for any other.
    void dropPixels() const;
    void markChanged() { ++version_; }

    // Mipmap levels 1, 2, ... of the pixels, made where the pixels were (a worker that
    // painted them ahead), so that the renderer only uploads them; the renderer takes
    // them at the upload (levels of the wrong sizes are ignored and made again).
    void setMipmaps(std::vector<std::vector<Rgba8>> levels) const { mipmaps_ = std::move(levels); }
    std::vector<std::vector<Rgba8>> takeMipmaps() const { return std::move(mipmaps_); }
    std::uint64_t version() const { return version_; }

    Rgba8 pixel(int x, int y) const;  // clamped to the edges
    void setPixel(int x, int y, Rgba8 p);
    Color sample(float u, float v) const;  // bilinear, clamped; u, v in 0..1

    FilterMode filter = FilterMode::Trilinear;
    WrapMode wrap = WrapMode::Clamp;
    TexelFormat format = TexelFormat::Rgba8;
    std::string name;
    // Texels per pixel of the layout the picture was drawn up in: a picture painted at
    // half the size it was laid out for (an interface shown at half size) is 0.5. Sprites
    // keep their rectangles and borders in layout pixels; only where they sample moves.
    float texelScale = 1.0f;
    float layoutWidth() const { return static_cast<float>(width_) / texelScale; }
    float layoutHeight() const { return static_cast<float>(height_) / texelScale; }

private:
    void paintNow() const;

    int width_;
    int height_;
    // Mutable: painting a lazy texture does not change what it shows.
    mutable std::vector<Rgba8> pixels_;
    mutable Painter paint_;  // set while the pixels are not in memory
    Painter repaint_;        // makes the pixels again, when they can be
    mutable std::vector<std::vector<Rgba8>> mipmaps_;
    mutable bool paintedOnce_ = true;
    bool painterFills_ = false;  // lazyWhole: the painter makes the vector
    std::uint64_t version_ = 1;
};

}  // namespace eng
