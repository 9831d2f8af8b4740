#pragma once
// Screenshots: an RGBA8 picture (bottom row first, as read back from OpenGL) written as
// an upright PNG through stb_image_write.
#include <filesystem>
#include <span>
#include <string>

#include "engine/render/bitmap.hpp"

namespace eng::render {

// False, with a reason in `error` when given, for a bad size, too few pixels or a file
// that cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height, std::span<const Rgba8> rgba,
              std::string* error = nullptr);
inline bool writePng(const std::filesystem::path& path, const Bitmap& image,
                     std::string* error = nullptr) {
    return writePng(path, image.width, image.height, image.pixels, error);
}

}  // namespace eng::render
