#pragma once
// The browser's window: the page's <canvas id="canvas"> with a WebGL2 (OpenGL ES 3.0)
// context, sized to the canvas's place on the page times the device pixel ratio and
// following resizes and turns of the phone; its touches, mouse and keys as the engine's
// input; the page as the engine's host. Browser build only.
//
//   std::string error;
//   auto window = eng::web::BrowserWindow::open(error);   // no WebGL2: null, and why
//   eng::Engine engine(config);                           // after the window
//   window->attach(engine);                               // input, host, clock, screen
//   engine.addSystem<eng::GlRenderer>();
//   ... each animation frame: window->followCanvas(engine); engine.frame();
//
// The back key is the page's Escape key and the phone's back gesture or button, which
// the page turns into a call of backPressed() (it keeps a history entry to catch it).
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/web/touch_pointer.hpp"

namespace eng::web {

class BrowserWindow final : public InputSource {
public:
    static std::unique_ptr<BrowserWindow> open(std::string& error);
    ~BrowserWindow() override;
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    void attach(Engine& engine);
    // Sizes the drawing buffer to the canvas (CSS size x device pixel ratio) and tells the
    // engine when that changed.
    void followCanvas(Engine& engine);
    ScreenSize drawableSize() const { return map_.drawable; }

    void poll(InputFrame& frame) override;
    // The phone's back gesture / button (from the page).
    void backPressed() { live_.escapeUp = true; }

    // The html5 callbacks' way in.
    TouchPointer& pointer() { return pointer_; }
    InputFrame& live() { return live_; }
    const CanvasMapping& mapping() const { return map_; }

private:
    BrowserWindow() = default;
    void measure();

    int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    CanvasMapping map_;
    TouchPointer pointer_;
    InputFrame live_;  // what the callbacks saw since the last poll
};

// The one open window (the page has one canvas); null when none is open.
BrowserWindow* currentWindow();

}  // namespace eng::web
