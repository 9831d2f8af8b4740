/*
 * Halves a picture step by step into one texel buffer: the sizes and offsets of the levels are
 * worked out first, then each level is averaged from the one before it. Level 0 is only a pointer
 * to the caller's pixels, so that vector must stay alive and unmoved while level(0) is read.
 */
#include "engine/render/gl/mip_levels.hpp"

#include <algorithm>
#include <cstdint>

namespace eng::gl {

// Counts halvings of the longer side, rounded down: 5 x 3 gives 3, matching build()'s 5 x 3, 2 x
// 1, 1 x 1.
int mipLevelCount(int width, int height) {
    int n = 1;
    for (int s = std::max(width, height); s > 1; s /= 2)
        ++n;
    return n;
}

void MipLevels::build(const std::vector<Rgba8>& base, int width, int height) {
    base_ = base.data();
    sizes_.clear();
    sizes_.push_back({width, height, 0});
    size_t total = 0;
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        sizes_.push_back({w, h, total});
        total += static_cast<size_t>(w) * static_cast<size_t>(h);
    }
    // Sized before any level is filled, since `from` may point into this buffer while `out` writes
    // to it.
    texels_.resize(total);
    for (size_t i = 1; i < sizes_.size(); ++i) {
        const Level from = level(static_cast<int>(i) - 1);
        const Size to = sizes_[i];
        Rgba8* out = texels_.data() + to.offset;
        // Along a side that did not halve (it was 1), both samples are the same texel.
        const int dx = from.width > 1 ? 1 : 0, dy = from.height > 1 ? 1 : 0;
        for (int y = 0; y < to.height; ++y) {
            const Rgba8* row0 = from.pixels + static_cast<size_t>(y * (dy + 1)) * from.width;
            const Rgba8* row1 = row0 + static_cast<size_t>(dy) * from.width;
            for (int x = 0; x < to.width; ++x) {
                // An odd side loses its last texel: from 5 wide, x stops at 1 and columns 0 to 3
                // are read.
                const int x0 = x * (dx + 1), x1 = x0 + dx;
                auto avg = [&](std::uint8_t Rgba8::*c) {
                    // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2.
                    const int sum = row0[x0].*c + row0[x1].*c + row1[x0].*c + row1[x1].*c;
                    return static_cast<std::uint8_t>((sum + 2) / 4);
                };
                out[static_cast<size_t>(y) * to.width + x] = {avg(&Rgba8::r), avg(&Rgba8::g),
                                                              avg(&Rgba8::b), avg(&Rgba8::a)};
            }
        }
    }
}

MipLevels::Level MipLevels::level(int i) const {
    const Size& s = sizes_[static_cast<size_t>(i)];
    return {s.width, s.height, i == 0 ? base_ : texels_.data() + s.offset};
}

}  // namespace eng::gl
