#include "app/window_run.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/frame_times.hpp"
#include "app/outside_parties.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/screenshot.hpp"

namespace hoop::app {

namespace {
constexpr int kDefaultScreenshotFrames = 120;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);  // 60 Hz
}  // namespace

namespace {

bool usableRuntimeDir(const char* path) {
    struct stat st {};
    return path && *path == '/' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

void ensureRuntimeDir() {
    if (usableRuntimeDir(std::getenv("XDG_RUNTIME_DIR"))) return;
    // Without a session (a container, ssh, a CI runner) there is none, and the display
    // libraries SDL probes print an error about it for the player to puzzle over. A
    // private folder of our own, as a session manager would make, keeps them quiet.
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/hooprush-runtime-" +
                      std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    if (usableRuntimeDir(dir.c_str())) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

std::unique_ptr<eng::GameWindow> openGameWindow(const AppOptions& options, std::string& error) {
    ensureRuntimeDir();
    const bool screenshot = !options.screenshot.empty();
    eng::WindowOptions w;
    w.width = options.windowWidth;
    w.height = options.windowHeight;
    w.hidden = screenshot;
    w.resizable = !screenshot;
    w.highDpi = !screenshot;  // a screenshot is exactly --size pixels
    w.vsync = options.vsync && !screenshot;
    std::unique_ptr<eng::GameWindow> window = eng::GameWindow::open(w, error);
    if (window || !screenshot) return window;
    // No display to reach: SDL's offscreen driver makes the context through EGL. A driver
    // the user chose is left alone.
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) return nullptr;
    w.videoDriver = "offscreen";
    std::string offscreenError;
    window = eng::GameWindow::open(w, offscreenError);
    if (!window) error += "; SDL's offscreen driver failed too: " + offscreenError;
    return window;
}

std::string noWindowAdvice(const std::string& error) {
    std::string s;
    if (error.find("OpenGL") != std::string::npos) {
        s = "hooprush: cannot draw the game: " + error +
            ".\n"
            "  The game draws with OpenGL 3.3 core. Mesa has it, in hardware and in software "
            "(llvmpipe):\n"
            "  Debian's libgl1-mesa-dri and libegl-mesa0. A remote display or an old driver may "
            "not.\n";
    } else {
        s = "hooprush: no window: " + error +
            ".\n"
            "  Without a screen, a virtual X server gives the game one:\n"
            "      xvfb-run -s '-screen 0 1080x1920x24' ./scripts/play\n"
            "  (SDL_VIDEODRIVER chooses SDL's video driver: x11, wayland, or offscreen, which "
            "draws unseen.)\n";
    }
    s += "  To play without a window: hooprush --headless --autoplay --events -   (./scripts/play "
         "does this)\n";
    return s;
}

eng::GlRenderer* attachWindow(eng::Engine& engine, eng::GameWindow& window,
                              const AppOptions& options) {
    if (options.screenshot.empty())
        window.attach(engine);
    else
        engine.setScreenSize(window.drawableSize());
    eng::GlRendererOptions renderOptions;
    renderOptions.msaaSamples = options.msaa < 0 ? eng::kMsaaAuto : options.msaa;
    auto& renderer = engine.addSystem<eng::GlRenderer>(renderOptions);
    if (!renderer.ok()) {
        std::cerr << noWindowAdvice(renderer.error());
        return nullptr;
    }
    // Said at start-up rather than at the first label: a missing font names its package.
    if (renderer.fonts().available(eng::FontWeight::Regular))
        renderer.fonts().available(eng::FontWeight::Bold);
    return &renderer;
}

void WindowedScript::poll(eng::InputFrame& frame) {
    window_.poll(windowFrame_);
    script_.poll(frame);
    frame.quit = frame.quit || windowFrame_.quit;
    frame.escapeUp = frame.escapeUp || windowFrame_.escapeUp;
}

Suspension suspensionOf(OutsideParties& parties) {
    Suspension s;
    s.active = [&parties] { return parties.gameSuspended(); };
    s.paint = [&parties](eng::Painter2D& painter) { parties.paintSuspended(painter); };
    s.press = [&parties](eng::Vec2 at, eng::ScreenSize size) {
        return parties.pressWhileSuspended(at, size);
    };
    return s;
}

int runWindowedLoop(eng::Engine& engine, eng::GameWindow& window, const AppOptions& options,
                    int frameLimit, const Suspension& suspension, const std::function<bool()>& stop,
                    const std::function<void()>& afterFirstFrame) {
    using Clock = std::chrono::steady_clock;
    // Xvfb and some drivers refuse vsync; unpaced, a light scene would run hundreds of
    // frames a second, many of them without a physics step to see a press in.
    const bool pace = options.vsync && !window.context().vsync();
    Clock::time_point next = Clock::now();
    auto* renderer = engine.system<eng::GlRenderer>();
    std::unique_ptr<FrameTimeRecorder> frameTimes;
    if (!options.frameTimes.empty()) {
        std::string error;
        frameTimes = FrameTimeRecorder::open(options.frameTimes, error);
        if (!frameTimes) std::cerr << "hooprush: --frame-times: " << error << "\n";
    }
    eng::InputFrame whileSuspended;
    int frames = 0;
    auto wait = [&] {
        if (window.minimized()) {
            SDL_Delay(16);  // nothing is shown, and vsync may not pace us then
            next = Clock::now();
        } else if (pace) {
            next += kFramePeriod;
            Clock::time_point now = Clock::now();
            if (next > now)
                std::this_thread::sleep_until(next);
            else if (now - next > 4 * kFramePeriod)
                next = now;  // far behind (a slow frame): start counting afresh
        }
    };
    while (!engine.quitRequested() && (frameLimit < 0 || frames < frameLimit) &&
           !(stop && stop())) {
        if (suspension.active && suspension.active()) {
            // A full-screen advert holds the game: no engine frame runs. The player sees
            // it over the last picture and may press its close control.
            window.input().poll(whileSuspended);
            if (whileSuspended.quit) break;
            eng::ScreenSize size = window.drawableSize();
            if (whileSuspended.pointerUp && suspension.press)
                suspension.press(whileSuspended.pointerPosition, size);
            if (!(size == engine.screen())) engine.setScreenSize(size);
            if (renderer && renderer->redrawWith(suspension.paint)) {
                window.present();
                wait();
            } else {
                SDL_Delay(16);
                next = Clock::now();
            }
            continue;
        }
        const Clock::time_point start = Clock::now();
        eng::ScreenSize size = window.drawableSize();
        if (!(size == engine.screen())) engine.setScreenSize(size);
        engine.frame();
        window.present();
        if (frameTimes) frameTimes->frame(start, Clock::now(), engine.activeSceneName());
        if (++frames == 1 && options.announceFirstFrame) {
            // On the screen means drawn, not only queued: the driver may defer the work.
            glFinish();
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        }
        if (frames == 1 && afterFirstFrame) afterFirstFrame();
        wait();
    }
    return frames;
}

int writeScreenshot(eng::Engine& engine, eng::GameWindow& window, const AppOptions& options) {
    const int frames = options.frames > 0 ? options.frames : kDefaultScreenshotFrames;
    std::string error;
    if (!eng::render::saveScreenshot(engine, window.context(), frames, options.screenshot, error)) {
        std::cerr << "hooprush: cannot write the screenshot " << options.screenshot << ": " << error
                  << "\n";
        return 1;
    }
    eng::ScreenSize s = window.drawableSize();
    eng::log::infof("wrote %s: %dx%d pixels, frame %d of scene \"%s\"", options.screenshot.c_str(),
                    s.width, s.height, frames, engine.activeSceneName().c_str());
    return 0;
}

}  // namespace hoop::app
