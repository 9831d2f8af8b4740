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

void paintIcon(eng::Texture& target, eng::Rect cell, Icon icon);

}  // namespace hoop::art
