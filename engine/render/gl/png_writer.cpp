/*
 * Checks the size and the pixel count, flips the rows into a copy and hands that to
 * stb_image_write; each failure goes through one lambda that fills the optional error text and
 * returns false.
 */
#include "engine/render/gl/png_writer.hpp"

#include <vector>

#include <stb_image_write.h>

namespace eng::render {

bool writePng(const std::filesystem::path& path, int width, int height, std::span<const Rgba8> rgba,
              std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (width <= 0 || height <= 0)
        return fail("cannot write a " + std::to_string(width) + "x" + std::to_string(height) +
                    " picture");
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Extra pixels are accepted and ignored; too few would make the copy below read past the span.
    if (rgba.size() < count)
        return fail("a " + std::to_string(width) + "x" + std::to_string(height) +
                    " picture needs " + std::to_string(count) + " pixels, got " +
                    std::to_string(rgba.size()));
    // PNG rows run top-down: copy them flipped rather than touch stb's global flip flag.
    std::vector<Rgba8> upright(count);
    auto w = static_cast<size_t>(width);
    // Output row y comes from input row height - 1 - y: in a picture 3 high, row 0 is taken from
    // row 2.
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        std::copy_n(
            rgba.begin() + static_cast<std::ptrdiff_t>((static_cast<size_t>(height) - 1 - y) * w),
            w, upright.begin() + static_cast<std::ptrdiff_t>(y * w));
    std::string file = path.string();
    if (!stbi_write_png(file.c_str(), width, height, 4, upright.data(), width * 4))
        return fail("cannot write " + file);
    return true;
}

}  // namespace eng::render
