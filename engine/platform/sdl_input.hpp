#pragma once
// The window's input as the engine's InputSource: the left mouse button and the first
// finger both drive the primary pointer (SDL's mouse events that merely echo a touch are
// ignored, so a touch screen does not press twice); Escape (and Android's back key) is
// the back key, F1 the developer overlay key, closing the window quits.
//
// Positions are converted from window points (origin top-left, y down) to drawable
// pixels with the origin bottom-left and y up, which is what the engine calls the screen.
#include <cstdint>

#include <SDL.h>

#include "engine/core/platform.hpp"
#include "engine/input/input.hpp"

namespace eng {

// Window points -> screen pixels (high-DPI windows have more pixels than points).
struct PointerMapping {
    ScreenSize window{1, 1};    // points
    ScreenSize drawable{1, 1};  // pixels
    Vec2 fromMouse(float x, float y) const;
    // Touch positions come normalised to the window (0..1, top-left origin).
    Vec2 fromFinger(float x, float y) const;
};

// The event -> InputFrame rules, without SDL's event queue (tests feed it events).
class SdlEventTranslator {
public:
    // Clears the "during this frame" signals; the pointer position and held state stay.
    static void beginFrame(InputFrame& frame);
    // False for events it does not care about. `resized` is set on a size change.
    bool handle(const SDL_Event& e, const PointerMapping& map, InputFrame& frame);
    bool resized() const { return resized_; }
    void clearResized() { resized_ = false; }

private:
    void press(Vec2 p, InputFrame& f);
    void release(Vec2 p, InputFrame& f);

    bool mouseHeld_ = false;
    bool fingerHeld_ = false;
    SDL_FingerID finger_ = 0;
    bool resized_ = false;
};

class GlContext;

// Pumps SDL's queue each frame.
class SdlInput final : public InputSource {
public:
    explicit SdlInput(const GlContext& context) : context_(context) {}
    void poll(InputFrame& frame) override;
    SdlEventTranslator& translator() { return translator_; }

private:
    const GlContext& context_;
    SdlEventTranslator translator_;
};

}  // namespace eng
