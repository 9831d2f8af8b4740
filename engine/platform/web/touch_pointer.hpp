#pragma once
// The page's pointer rules, kept apart from the browser so they run in the desktop tests:
// the first finger on the screen is the primary pointer until it lifts, and fingers that
// land while it is down are ignored (their moves and lifts too); with no touch screen the
// left mouse button is the pointer, unless a finger is down (the page cancels the mouse
// events a browser makes up from touches, and any that still come are ignored then).
//
// Positions come in CSS pixels from the canvas's top-left corner and go out as the
// engine's screen: drawable pixels, origin bottom-left, y up.
#include "engine/core/platform.hpp"
#include "engine/input/input.hpp"

namespace eng::web {

struct CanvasMapping {
    float cssWidth = 1, cssHeight = 1;  // the canvas on the page
    ScreenSize drawable{1, 1};          // its pixels
    Vec2 toScreen(float cssX, float cssY) const;
};

class TouchPointer {
public:
    // Clears the "during this frame" signals; the position and the held state stay.
    static void beginFrame(InputFrame& frame);

    void touchStart(long id, float x, float y, const CanvasMapping& map, InputFrame& f);
    void touchMove(long id, float x, float y, const CanvasMapping& map, InputFrame& f);
    // A lift or a cancel (the browser took the gesture over).
    void touchEnd(long id, float x, float y, const CanvasMapping& map, InputFrame& f);

    // Mouse buttons: only the left one (0) counts.
    void mouseDown(int button, float x, float y, const CanvasMapping& map, InputFrame& f);
    void mouseMove(float x, float y, const CanvasMapping& map, InputFrame& f);
    void mouseUp(int button, float x, float y, const CanvasMapping& map, InputFrame& f);

    bool fingerDown() const { return fingerHeld_; }

private:
    void press(Vec2 p, InputFrame& f);
    void release(Vec2 p, InputFrame& f);

    bool fingerHeld_ = false;
    long finger_ = 0;
    bool mouseHeld_ = false;
};

}  // namespace eng::web
