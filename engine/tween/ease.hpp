#pragma once
// Easing curves: map linear progress t in [0, 1] to eased progress. The back eases
// overshoot (go below 0 or above 1) by an amount set by `overshoot` (1.70158 is the
// standard constant, about 10 %).
namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutSine,
    InOutSine
};

inline constexpr float kDefaultOvershoot = 1.70158f;

float evaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);
const char* easeName(Ease ease);

}  // namespace eng
