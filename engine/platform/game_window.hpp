#pragma once
// The desktop's phone emulation: a portrait window (540 x 960 points by default,
// resizable, high-DPI aware) with an OpenGL context, feeding the engine's input, host,
// clock and screen size.
//
//   std::string error;
//   auto window = eng::GameWindow::open({}, error);
//   if (!window) { log(error); run headless instead; }
//   eng::Engine engine(config);          // after the window: destroyed before it
//   window->attach(engine);              // input, host, real clock, screen size
//   engine.addSystem<eng::GlRenderer>();
//   eng::runWindowed(engine, *window, 0);
//
// The window must outlive the frames the engine runs; the host it installs stops doing
// anything once the window is gone.
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/sdl_input.hpp"
#include "engine/render/gl/gl_context.hpp"

namespace eng {

using WindowOptions = GlContextOptions;

class GameWindow {
public:
    static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Makes the engine use this window's input, host (openURL through the desktop's
    // browser, moveTaskToBack minimises), the wall clock and the drawable size.
    void attach(Engine& engine);

    GlContext& context() { return *context_; }
    SdlInput& input() { return input_; }
    ScreenSize drawableSize() const { return context_->drawableSize(); }
    bool minimized() const;
    // Shows the frame the renderer drew.
    void present() { context_->swapBuffers(); }
    // Off for measuring frame times; false when the driver refuses.
    bool setVsync(bool on) { return context_->setVsync(on); }

private:
    explicit GameWindow(std::shared_ptr<GlContext> context);
    std::shared_ptr<GlContext> context_;
    SdlInput input_;
};

// Runs engine.frame() and presents, until the engine quits (window closed or a quit
// request) or `maxFrames` frames ran (<= 0: no limit). The screen size follows the
// window before each frame. Returns the number of frames run.
int runWindowed(Engine& engine, GameWindow& window, int maxFrames);

}  // namespace eng
