/*
 * Decides whether a finger or the mouse owns the pointer and writes the result into the caller's
 * InputFrame. Whichever presses first keeps the pointer until its own release; the held flags
 * carry that across frames, while beginFrame() drops the one-frame signals.
 */
#include "engine/platform/web/touch_pointer.hpp"

namespace eng::web {

// For a 400x300 canvas with an 800x600 drawable, (100, 50) maps to (200, 500): both axes double,
// then y is measured from the bottom. A CSS size of zero falls back to scale 1.
Vec2 CanvasMapping::toScreen(float cssX, float cssY) const {
    const float sx = cssWidth > 0 ? static_cast<float>(drawable.width) / cssWidth : 1.0f;
    const float sy = cssHeight > 0 ? static_cast<float>(drawable.height) / cssHeight : 1.0f;
    return {cssX * sx, static_cast<float>(drawable.height) - cssY * sy};
}

void TouchPointer::beginFrame(InputFrame& frame) {
    frame.pointerDown = false;
    frame.pointerUp = false;
    frame.escapeUp = false;
    frame.devOverlayKey = false;
}

void TouchPointer::press(Vec2 p, InputFrame& f) {
    f.pointerPosition = p;
    f.pointerDown = true;
    f.pointerHeld = true;
}

void TouchPointer::release(Vec2 p, InputFrame& f) {
    f.pointerPosition = p;
    f.pointerUp = true;
    f.pointerHeld = false;
}

void TouchPointer::touchStart(long id, float x, float y, const CanvasMapping& map, InputFrame& f) {
    if (fingerHeld_ || mouseHeld_) return;  // a second finger: not the pointer
    fingerHeld_ = true;
    finger_ = id;
    press(map.toScreen(x, y), f);
}

void TouchPointer::touchMove(long id, float x, float y, const CanvasMapping& map, InputFrame& f) {
    if (fingerHeld_ && id == finger_) f.pointerPosition = map.toScreen(x, y);
}

void TouchPointer::touchEnd(long id, float x, float y, const CanvasMapping& map, InputFrame& f) {
    // The id stays in finger_ after a lift, so fingerHeld_ has to be tested along with it.
    if (!fingerHeld_ || id != finger_) return;
    fingerHeld_ = false;
    release(map.toScreen(x, y), f);
}

void TouchPointer::mouseDown(int button, float x, float y, const CanvasMapping& map,
                             InputFrame& f) {
    if (button != 0 || fingerHeld_ || mouseHeld_) return;
    mouseHeld_ = true;
    press(map.toScreen(x, y), f);
}

void TouchPointer::mouseMove(float x, float y, const CanvasMapping& map, InputFrame& f) {
    if (fingerHeld_) return;
    // Hovering counts: the position moves with no button down.
    f.pointerPosition = map.toScreen(x, y);
}

void TouchPointer::mouseUp(int button, float x, float y, const CanvasMapping& map, InputFrame& f) {
    // A press that mouseDown() refused never set mouseHeld_, so its release ends here.
    if (button != 0 || !mouseHeld_) return;
    mouseHeld_ = false;
    release(map.toScreen(x, y), f);
}

}  // namespace eng::web
