#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

Rgba8 toRgba8(Color c) {
    auto q = [](float v) {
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
    auto t = std::make_shared<Texture>(1, 1);
    t->width_ = std::max(width, 1);
    t->height_ = std::max(height, 1);
    t->pixels_.clear();
    t->pixels_.shrink_to_fit();
    t->repaint_ = paint;
    t->paint_ = std::move(paint);
    t->paintedOnce_ = false;
    return t;
}

void Texture::dropPixels() const {
    if (!repaint_ || paint_) return;
    std::vector<Rgba8>().swap(pixels_);
    paint_ = repaint_;
}

void Texture::paintNow() const {
    Painter paint = std::move(paint_);
    paint_ = nullptr;
    paintedOnce_ = true;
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
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    mutablePixels()[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
        p;
}

Color Texture::sample(float u, float v) const {
    float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(width_) - 0.5f;
    float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(height_) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    Color a = lerp(toColor(pixel(x0, y0)), toColor(pixel(x0 + 1, y0)), tx);
    Color b = lerp(toColor(pixel(x0, y0 + 1)), toColor(pixel(x0 + 1, y0 + 1)), tx);
    return lerp(a, b, ty);
}

}  // namespace eng
