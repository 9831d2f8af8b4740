#pragma once
// A screen-overlay canvas: the root of a UI, drawn over the 3D scene, laid out for a
// portrait reference resolution (1080 x 1920) and scaled to the window.
//
// Scale factor = exp(lerp(ln(W / refW), ln(H / refH), match)); with the default match of
// 0.5 that is sqrt((W / 1080) * (H / 1920)), the half-way match between fitting the
// width and fitting the height. The canvas drives its own RectTransform and Transform:
//   size           = (W, H) / scale   (reference pixels; 1080 x 1920 on a 9:16 screen)
//   local position = (W / 2, H / 2, 0), pivot at the centre
//   local scale    = (scale, scale, 1)
// so a child's world position is its position in screen pixels (origin bottom-left, y
// up). The canvas follows screen size changes (checked every frame by the UI event
// system and by the canvas itself).
//
// A canvas must be a root object; one placed under another object warns and drives
// nothing. Between canvases, a higher sortingOrder draws on top and takes the pointer
// first; with equal orders, the canvas created later is on top.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/platform.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng {

class Canvas : public Component {
public:
    static constexpr Vec2 kDefaultReference{1080, 1920};

    int sortingOrder = 0;

    Vec2 referenceResolution() const { return reference_; }
    // Both sides must be positive and finite; anything else is refused with a warning.
    void setReferenceResolution(Vec2 r);
    float matchWidthOrHeight() const { return match_; }
    // 0 fits the width, 1 the height; clamped to 0..1, NaN refused with a warning.
    void setMatchWidthOrHeight(float m);

    // Reference pixels to screen pixels.
    float scaleFactor() const { return scale_; }
    static float scaleFactorFor(ScreenSize screen, Vec2 reference = kDefaultReference,
                                float match = 0.5f);

    RectTransform& rectTransform();
    bool isRootCanvas() const;
    // Creation order, which breaks ties between equal sorting orders.
    std::uint64_t creationOrder() const { return creationOrder_; }

    // Re-applies the layout when the screen size or the settings changed since the last
    // time (cheap when nothing changed).
    void syncScreen();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void apply();

    Vec2 reference_ = kDefaultReference;
    float match_ = 0.5f;
    float scale_ = 1;
    ScreenSize applied_{0, 0};
    bool dirty_ = true;
    bool warnedNotRoot_ = false;
    std::uint64_t creationOrder_ = 0;
    Ref<RectTransform> rect_;
};

}  // namespace eng
