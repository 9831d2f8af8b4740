#include "engine/platform/game_window.hpp"

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/platform/window_host.hpp"

namespace eng {

namespace {

// With no display SDL quietly falls back to a driver that shows nothing; a window meant
// to be seen is then no window at all, unless that driver was asked for.
bool fallsBackToAnInvisibleDriver(const WindowOptions& options) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (options.hidden || !options.videoDriver.empty() || (chosen && *chosen)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;  // GlContext::create says why
    const char* d = SDL_GetCurrentVideoDriver();
    std::string driver = d ? d : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return driver == "offscreen" || driver == "dummy";
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
    if (fallsBackToAnInvisibleDriver(options)) {
        error =
            "no display: there is no screen to open a window on (DISPLAY and WAYLAND_DISPLAY are "
            "unset "
            "or unreachable); set DISPLAY, or SDL_VIDEODRIVER=offscreen for an invisible window";
        return nullptr;
    }
    std::unique_ptr<GlContext> c = GlContext::create(options, error);
    if (!c) return nullptr;
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(c)));
}

GameWindow::GameWindow(std::shared_ptr<GlContext> context)
    : context_(std::move(context)), input_(*context_) {}

GameWindow::~GameWindow() = default;

void GameWindow::attach(Engine& engine) {
    engine.input().setSource(&input_);
    engine.setHost(std::make_unique<WindowHost>(context_));
    engine.setClock(std::make_unique<RealClock>());
    engine.setScreenSize(drawableSize());
}

bool GameWindow::minimized() const {
    return (SDL_GetWindowFlags(context_->window()) & SDL_WINDOW_MINIMIZED) != 0;
}

int runWindowed(Engine& engine, GameWindow& window, int maxFrames) {
    int frames = 0;
    while (!engine.quitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        ScreenSize size = window.drawableSize();
        if (!(size == engine.screen())) engine.setScreenSize(size);
        engine.frame();
        window.present();
        ++frames;
        // Nothing is shown while minimised, and vsync may not pace us then.
        if (window.minimized()) SDL_Delay(16);
    }
    return frames;
}

}  // namespace eng
