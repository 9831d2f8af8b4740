#include "engine/platform/game_window.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/window_host.hpp"

namespace eng {

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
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
