#pragma once
// Tweens of UI rectangles and graphics, on the engine's tween manager. Each ends
// silently (no more writes, no completion call) once the component or its object is
// destroyed. Chain the usual settings:
//
//   eng::tween::moveRect(bg, {float(W / 2), float(H / 2), 0}, 0.5f)
//       .setEase(eng::Ease::InOutBack).setRealtime();
//
// A non-finite end value is refused with a warning; the tween then holds the current
// value for its duration (so the returned handle is still good to chain).
#include "engine/core/color.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"

namespace eng::tween {

// World position: screen pixels under a screen-overlay canvas.
Tween& moveRect(RectTransform& rect, Vec3 worldEnd, float duration);
// Local position (relative to the parent's pivot).
Tween& moveRectLocal(RectTransform& rect, Vec3 localEnd, float duration);
Tween& moveAnchored(RectTransform& rect, Vec2 end, float duration);
Tween& scaleRect(RectTransform& rect, Vec3 end, float duration);
// The graphic's colour, or just its alpha.
Tween& color(Graphic& graphic, Color end, float duration);
Tween& fade(Graphic& graphic, float alpha, float duration);

}  // namespace eng::tween
