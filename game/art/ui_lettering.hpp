#pragma once
// The countdown's words and the title, lettered by hand: a chunky slanted stroke alphabet (only the
// letters the game shows), drawn as a distance field so the strokes get a gradient
// fill, a dark outline and a drop shadow with smooth edges at any size.
#include <string_view>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace hoop::art {

struct LetteringStyle {
    eng::Color top;     // fill at the top of the letters
    eng::Color bottom;  // and at their foot
    eng::Color outline;
    float capHeight = 0.56f;  // of the cell's height
    float slant = 0.16f;      // x shift per unit of height
};

// Letters the alphabet has: A D E G H O P R S U Y and '!' (others are skipped).
bool canLetter(char c);

// `word` centred in `cell` of `target` (layout pixels, painted at `scale` texels per
// layout pixel), as large as fits.
void paintLettering(eng::Texture& target, eng::Rect cell, std::string_view word,
                    const LetteringStyle& style, float scale = 1.0f);

}  // namespace hoop::art
