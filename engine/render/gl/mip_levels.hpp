#pragma once
// The smaller pictures of a mipmapped texture, made on the CPU: each level halves the one
// before (sizes rounded down, never below 1, as OpenGL sizes them) by averaging each 2 x 2
// block of texels (a 1-wide side averages pairs). A software rasterizer such as llvmpipe
// compiles a shader the first time glGenerateMipmap runs, tens of milliseconds inside the
// first frame; averaging here costs about a millisecond per million texels and is the
// same picture on every driver.
//
//   MipLevels levels;
//   levels.build(pixels, width, height);          // reuses its buffers
//   for (int i = 1; i < levels.count(); ++i) upload(i, levels.level(i));
#include <vector>

#include "engine/render/texture.hpp"

namespace eng::gl {

class MipLevels {
public:
    struct Level {
        int width = 0, height = 0;
        const Rgba8* pixels = nullptr;  // width × height, bottom row first
    };
    // Every level below the base (width × height) one; the base is not copied.
    void build(const std::vector<Rgba8>& base, int width, int height);
    // The levels, the base one (0) included.
    int count() const { return static_cast<int>(sizes_.size()); }
    Level level(int i) const;

private:
    struct Size {
        int width, height;
        size_t offset;
    };
    const Rgba8* base_ = nullptr;
    std::vector<Size> sizes_;
    std::vector<Rgba8> texels_;  // levels 1.. one after the other
};

// The number of levels of a full chain down to 1 × 1 (1 for a 1 × 1 texture).
int mipLevelCount(int width, int height);

}  // namespace eng::gl
