#pragma once
// The interface's icons, one per cell of the UI atlas: white glyphs with a soft shadow
// (the buttons behind them give the colour), except the coin and the record medal,
// which are gold.
#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

namespace hoop::art {

enum class Icon : std::uint8_t {
    Pause,
    Play,
    Music,
    Effects,
    Coin,
    Video,
    Home,
    Replay,
    Close,
    Record
};
inline constexpr int kIconCount = 10;

// `cell` in layout pixels, painted at `scale` texels per layout pixel (pixel_painter.hpp).
void paintIcon(eng::Texture& target, eng::Rect cell, Icon icon, float scale = 1.0f);

}  // namespace hoop::art
