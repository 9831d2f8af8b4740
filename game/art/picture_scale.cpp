/*
 * Turns one stored number, the scale the interface is shown at, into the scale its pictures are
 * painted at and the key they are kept under. The number is atomic and loaded once per query, so
 * each answer rests on a single value.
 */
#include "game/art/picture_scale.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace hoop::art {
namespace {

std::atomic<float> g_drawn{0.0f};  // 0: not set

}  // namespace

void setInterfaceDrawScale(float drawn) {
    g_drawn.store(std::isfinite(drawn) && drawn > 0 ? drawn : 0.0f, std::memory_order_relaxed);
}

InterfacePictureScale interfacePictureScale() {
    const float drawn = g_drawn.load(std::memory_order_relaxed);
    if (drawn <= 0) return {};
    // 2 % short of a scale still counts as it: that little minification needs no mips.
    constexpr float kSlack = 0.98f;
    InterfacePictureScale s;
    for (float paint : {0.25f, 0.5f}) {
        // For 0.5 the band runs from about 0.49 to 0.51. A drawn scale of 0.505 thus paints at 0.5
        // exactly, while 0.6 falls through to 1.0 with mipmaps.
        if (paint * kSlack <= drawn && drawn < paint / kSlack) {
            s.paint = paint;
            s.exact = true;
            return s;
        }
        if (drawn < paint) {
            s.paint = paint;
            return s;  // shown smaller still: mipmaps for the rest
        }
    }
    s.paint = 1.0f;
    s.exact = drawn >= kSlack;
    return s;
}

std::string pictureKey(const char* base, const InterfacePictureScale& scale) {
    if (scale.paint == 1.0f && !scale.exact) return base;
    char suffix[24];
    // Half scale gives "@0.50" when exact and "@0.50m" with mipmaps.
    std::snprintf(suffix, sizeof suffix, "@%.2f%s", static_cast<double>(scale.paint),
                  scale.exact ? "" : "m");
    std::string key(base);
    key.append(suffix);
    return key;
}

float interfaceDrawScaleFor(int width, int height) {
    if (width <= 0 || height <= 0) return 0.0f;
    return std::sqrt((static_cast<float>(width) / 1080.0f) *
                     (static_cast<float>(height) / 1920.0f));
}

}  // namespace hoop::art
