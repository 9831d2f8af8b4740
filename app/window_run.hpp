#pragma once
// The game in a window: opening it (or explaining why there is none), the windowed frame
// loop on the real clock, and the screenshot run (hidden window, fixed 1/60 s frames).
#include <functional>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/game_window.hpp"

namespace eng {
class Engine;
class GlRenderer;
class Painter2D;
}  // namespace eng

namespace hoop::app {

// Gives the process a private XDG_RUNTIME_DIR (0700, ours) when it has no usable one, so
// the display libraries do not complain to the player. Called by openGameWindow.
void ensureRuntimeDir();

// The player's window, or the hidden one a screenshot is drawn in. A screenshot falls
// back to SDL's offscreen driver (EGL, no X server) when no display can be reached.
// Null with the reason in `error`.
std::unique_ptr<eng::GameWindow> openGameWindow(const AppOptions& options, std::string& error);

// What to tell a player whose window could not be opened (no display, or no OpenGL 3.3):
// the reason and how to get a window, or to play without one.
std::string noWindowAdvice(const std::string& error);

// Makes the engine draw into the window: the window's input, host and clock (a
// screenshot keeps the fixed headless clock, so the same frames give the same picture),
// the screen size and the renderer. Null (after a clear message) when the renderer cannot
// work with this context.
eng::GlRenderer* attachWindow(eng::Engine& engine, eng::GameWindow& window,
                              const AppOptions& options);

// The autoplayer's finger in a window: the pointer comes from the script, the window's
// closing and the back key from the window (mouse events are read and dropped).
class WindowedScript final : public eng::InputSource {
public:
    WindowedScript(eng::InputSource& window, eng::InputSource& script)
        : window_(window), script_(script) {}
    void poll(eng::InputFrame& frame) override;

private:
    eng::InputSource& window_;
    eng::InputSource& script_;
    eng::InputFrame windowFrame_;
};

// Something outside the game (a full-screen advert) that can hold it. While `active()`
// says so no engine frame runs: the window shows the scene as it stood with `paint`
// over it, and each press the player lets go of goes to `press` (screen pixels, origin
// bottom-left) instead of the game. Empty functions: never held / nothing drawn.
struct Suspension {
    std::function<bool()> active;
    std::function<void(eng::Painter2D&)> paint;
    std::function<bool(eng::Vec2, eng::ScreenSize)> press;
};

class OutsideParties;
// The app's outside parties as a Suspension: a full-screen sandbox advert holds the game,
// is drawn over it and takes the presses on its close control.
Suspension suspensionOf(OutsideParties& parties);

// Frames until the window closes, the engine quits, `frameLimit` frames ran (< 0: no
// limit; frames under a suspension do not count) or `stop` says so. Vsync paces the frames; where
// the driver refuses it (Xvfb, some drivers) the loop waits out the rest of a 60 Hz frame itself,
// unless vsync was switched off on purpose. `afterFirstFrame` runs once the first frame is
// on the screen (work that should not delay it). Returns the frames run.
int runWindowedLoop(eng::Engine& engine, eng::GameWindow& window, const AppOptions& options,
                    int frameLimit, const Suspension& suspension, const std::function<bool()>& stop,
                    const std::function<void()>& afterFirstFrame = {});

// Renders options.frames frames (default 120) and writes the last one to
// options.screenshot. Returns the exit code (0, or 1 with a message).
int writeScreenshot(eng::Engine& engine, eng::GameWindow& window, const AppOptions& options);

}  // namespace hoop::app
