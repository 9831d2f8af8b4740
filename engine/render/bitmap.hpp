#pragma once
// An RGBA8 picture in memory, bottom row first (as OpenGL reads a framebuffer back and as
// a Texture stores its pixels).
#include <vector>

#include "engine/render/texture.hpp"

namespace eng {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Rgba8> pixels;

    bool empty() const { return pixels.empty(); }
    // (x, y) with y up from the bottom row; clamped to the edges.
    Rgba8 at(int x, int y) const {
        x = x < 0 ? 0 : (x >= width ? width - 1 : x);
        y = y < 0 ? 0 : (y >= height ? height - 1 : y);
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

}  // namespace eng
