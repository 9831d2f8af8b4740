#pragma once
// Small number helpers shared by the game's counters and labels.
#include <cstdint>
#include <limits>
#include <string>

namespace hoop {

// a + b, clamped to the 32-bit range instead of wrapping: a score or a coin total never
// turns negative by overflow.
inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t s = static_cast<std::int64_t>(a) + b;
    if (s > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(s);
}

// The HUD form: decimal with at least three digits, zero-filled, the sign before the
// digits (7 -> "007", 1500 -> "1500", -5 -> "-005").
std::string formatD3(std::int32_t value);

}  // namespace hoop
