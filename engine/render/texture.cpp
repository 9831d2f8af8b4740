/*
 * Converts colours between floats and bytes, builds mipmap chains and manages pixels painted on
 * demand. A set paint_ means the pixels are absent: pixels() and mutablePixels() then call
 * paintNow(), and dropPixels() sets paint_ again from repaint_. Sampling reads through pixel(), so
 * it too can trigger painting.
 */
#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

Rgba8 toRgba8(Color c) {
    auto q = [](float v) {
        // Rounds to nearest: 0.5 becomes 127.5, then 128.
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {q(c.r), q(c.g), q(c.b), q(c.a)};
}

Color toColor(Rgba8 p) {
    return {static_cast<float>(p.r) / 255.0f, static_cast<float>(p.g) / 255.0f,
            static_cast<float>(p.b) / 255.0f, static_cast<float>(p.a) / 255.0f};
}

Texture::Texture(int width, int height, Color fill)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), toRgba8(fill)) {}

std::shared_ptr<Texture> Texture::lazy(int width, int height, Painter paint) {
    // Starts at 1 x 1 so no full-size buffer is allocated before it is needed.
    auto t = std::make_shared<Texture>(1, 1);
    t->width_ = std::max(width, 1);
    t->height_ = std::max(height, 1);
    t->pixels_.clear();
    t->pixels_.shrink_to_fit();
    // Copied before the move on the next line empties the argument.
    t->repaint_ = paint;
    t->paint_ = std::move(paint);
    t->paintedOnce_ = false;
    return t;
}

std::shared_ptr<Texture> Texture::lazyWhole(int width, int height, Painter paint) {
    auto t = lazy(width, height, std::move(paint));
    t->painterFills_ = true;
    return t;
}

void halveInto(int w, int h, const Rgba8* src, int w2, int h2, Rgba8* dst) {
    for (int y = 0; y < h2; ++y) {
        // The clamp matters for a side of 1: row 0 then serves as both source rows.
        const Rgba8* r0 =
            src + static_cast<size_t>(std::min(2 * y, h - 1)) * static_cast<size_t>(w);
        const Rgba8* r1 =
            src + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * static_cast<size_t>(w);
        Rgba8* out = dst + static_cast<size_t>(y) * static_cast<size_t>(w2);
        for (int x = 0; x < w2; ++x) {
            int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            auto mean = [&](auto channel) {
                // Adding 2 before dividing rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1, not 0.
                return static_cast<std::uint8_t>(
                    (channel(r0[x0]) + channel(r0[x1]) + channel(r1[x0]) + channel(r1[x1]) + 2) /
                    4);
            };
            out[x] = {mean([](const Rgba8& p) { return int{p.r}; }),
                      mean([](const Rgba8& p) { return int{p.g}; }),
                      mean([](const Rgba8& p) { return int{p.b}; }),
                      mean([](const Rgba8& p) { return int{p.a}; })};
        }
    }
}

// A 4 x 2 picture yields levels of 2 x 1 and 1 x 1; a buffer whose size disagrees with w x h
// yields none.
std::vector<std::vector<Rgba8>> makeMipmaps(int w, int h, const std::vector<Rgba8>& level0) {
    std::vector<std::vector<Rgba8>> levels;
    if (level0.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) return levels;
    const Rgba8* src = level0.data();
    while (w > 1 || h > 1) {
        int w2 = std::max(1, w / 2), h2 = std::max(1, h / 2);
        std::vector<Rgba8>& dst =
            levels.emplace_back(static_cast<size_t>(w2) * static_cast<size_t>(h2));
        halveInto(w, h, src, w2, h2, dst.data());
        // Growing the outer vector moves the inner ones but not their heap buffers, so this
        // pointer stays valid in the next round.
        src = dst.data();
        w = w2;
        h = h2;
    }
    return levels;
}

void Texture::dropPixels() const {
    if (!repaint_ || paint_) return;
    // The swap releases the memory, which clear() would keep as capacity.
    std::vector<Rgba8>().swap(pixels_);
    mipmaps_.clear();
    paint_ = repaint_;
}

void Texture::paintNow() const {
    Painter paint = std::move(paint_);
    // A moved-from function is in an unspecified state, so it is nulled explicitly; the pixels
    // count as present from here on.
    paint_ = nullptr;
    paintedOnce_ = true;
    // Done before the painter runs, so levels it hands to setMipmaps() are kept.
    mipmaps_.clear();
    if (painterFills_)
        std::vector<Rgba8>().swap(pixels_);
    else
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Rgba8{});
    if (paint) paint(pixels_, width_, height_);
    // A painter that got the size wrong leaves a texture of the size it announced.
    pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
}

Rgba8 Texture::pixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Texture::setPixel(int x, int y, Rgba8 p) {
    // Returns before mutablePixels(), so a write outside the picture doesn't take the repainter
    // away.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    mutablePixels()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
        p;
}

Color Texture::sample(float u, float v) const {
    // Texel centres sit at halves: with width 4, u = 0.5 gives 1.5, an even blend of texels 1 and
    // 2; u = 0 gives -0.5, where pixel() clamps the left neighbour to texel 0.
    float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width_) - 0.5f;
    float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height_) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    Color a = lerp(toColor(pixel(x0, y0)), toColor(pixel(x0 + 1, y0)), tx);
    Color b = lerp(toColor(pixel(x0, y0 + 1)), toColor(pixel(x0 + 1, y0 + 1)), tx);
    return lerp(a, b, ty);
}

}  // namespace eng
