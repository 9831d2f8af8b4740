// Paints the browser build's app icons with the game's own art: the first ball of the
// store, lit as in the store, on the court's evening blue, full bleed (a phone may cut any
// shape out of it). Run at build time under node:
//
//   node web_icon.js 192:icon-192.png 512:icon-512.png
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/texture.hpp"
#include "game/art/ball_icon.hpp"
#include "game/art/ball_looks.hpp"
#include "game/art/looks.hpp"

namespace {

using eng::Color;

// Top and bottom of the backdrop's gradient.
constexpr Color kTop = Color::hex(0x1E3A6E);
constexpr Color kBottom = Color::hex(0x0C1830);

bool paintIcon(int size, const std::string& path) {
    const hoop::art::BallLook* look = hoop::art::ballLook(1);
    if (!look) return false;
    auto material = hoop::art::makeBallMaterial(*look);
    // The ball fills the middle 70 %, inside the safe zone of a masked icon.
    const int ballSize = static_cast<int>(std::lround(size * 0.7));
    auto ball = hoop::art::renderBallIcon(*material, ballSize);
    std::vector<eng::Rgba8> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
    const int offset = (size - ballSize) / 2;
    for (int y = 0; y < size; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(size - 1);  // 0 at the bottom
        const Color back = eng::lerp(kBottom, kTop, t);
        for (int x = 0; x < size; ++x) {
            Color c = back;
            const int bx = x - offset, by = y - offset;
            if (bx >= 0 && by >= 0 && bx < ballSize && by < ballSize) {
                const Color b = eng::toColor(
                    ball->pixels()[static_cast<size_t>(by) * static_cast<size_t>(ballSize) +
                                   static_cast<size_t>(bx)]);
                c = eng::lerp(back, Color{b.r, b.g, b.b, 1}, b.a);
            }
            c.a = 1;
            pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                eng::toRgba8(c);
        }
    }
    std::string error;
    if (!eng::render::writePng(path, size, size, pixels, &error)) {
        std::fprintf(stderr, "web_icon: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: web_icon SIZE:FILE.png ...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t colon = arg.find(':');
        const int size = colon == std::string::npos ? 0 : std::atoi(arg.substr(0, colon).c_str());
        if (size < 16 || size > 4096) {
            std::fprintf(stderr, "web_icon: \"%s\" is not SIZE:FILE with SIZE 16..4096\n", argv[i]);
            return 2;
        }
        if (!paintIcon(size, arg.substr(colon + 1))) return 1;
    }
    return 0;
}
