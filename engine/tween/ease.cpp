/*
 * Evaluates the easing curves in closed form and gives their names as text. Progress is clamped
 * first, so input outside the range yields an end value of the curve. Tweens rely on the curves
 * starting at 0 and ending at 1.
 */
#include "engine/tween/ease.hpp"

#include <cmath>

#include "engine/core/math.hpp"

namespace eng {

float evaluateEase(Ease ease, float t, float s) {
    t = clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            // The two parabolas meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            // Shifts t to -1..0, so the cubic slows towards the end: t = 0.5 gives -0.125 + 1 =
            // 0.875.
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InBack:
            // Negative while t < s / (s + 1): with s = 1.70158, t = 0.5 gives about -0.088.
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack: {
            // InBack mirrored: t = 0.5 gives about 1.088, above the end value.
            float u = t - 1;
            return u * u * ((s + 1) * u + s) + 1;
        }
        case Ease::InOutBack: {
            // The usual formulation scales the overshoot by 1.525 for the two halves.
            float k = s * 1.525f;
            float u = t * 2;
            // u runs 0..2; the first half uses it directly, the second shifts it to -1..0.
            if (u < 1) return 0.5f * (u * u * ((k + 1) * u - k));
            u -= 2;
            return 0.5f * (u * u * ((k + 1) * u + k) + 2);
        }
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
    }
    // Reached only by a value outside the enum, which is treated as linear.
    return t;
}

const char* easeName(Ease ease) {
    switch (ease) {
        case Ease::Linear:
            return "Linear";
        case Ease::InQuad:
            return "InQuad";
        case Ease::OutQuad:
            return "OutQuad";
        case Ease::InOutQuad:
            return "InOutQuad";
        case Ease::InCubic:
            return "InCubic";
        case Ease::OutCubic:
            return "OutCubic";
        case Ease::InOutCubic:
            return "InOutCubic";
        case Ease::InBack:
            return "InBack";
        case Ease::OutBack:
            return "OutBack";
        case Ease::InOutBack:
            return "InOutBack";
        case Ease::OutSine:
            return "OutSine";
        case Ease::InOutSine:
            return "InOutSine";
    }
    return "?";
}

}  // namespace eng
