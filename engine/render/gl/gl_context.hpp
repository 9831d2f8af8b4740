#pragma once
// An SDL window with an OpenGL 3.3 core context, current on the calling thread.
//
// The window may be hidden (screenshots, tests). With SDL_VIDEODRIVER=offscreen (or
// videoDriver = "offscreen") SDL makes the context through EGL and no X server is needed;
// Mesa's llvmpipe renders the same pixels there as under Xvfb.
//
// Failure is a message, never a crash: no display ("no display ... set DISPLAY, or
// SDL_VIDEODRIVER=offscreen"), or a driver below OpenGL 3.3 (the message names the
// version it offers). The caller then runs headless.
#include <memory>
#include <string>

#include "engine/core/platform.hpp"

struct SDL_Window;

namespace eng {

struct GlContextOptions {
    std::string title = "Hoop Rush";
    int width = 540;  // window size in screen points; the drawable may be larger (high DPI)
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool hidden = false;
    bool vsync = true;
    // SDL video driver ("offscreen", "x11", "wayland"); empty: SDL's own choice, which
    // honours the SDL_VIDEODRIVER environment variable.
    std::string videoDriver;
};

class GlContext {
public:
    static std::unique_ptr<GlContext> create(const GlContextOptions& options, std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    SDL_Window* window() const { return window_; }
    // The size of the picture in pixels (what the engine calls the screen size).
    ScreenSize drawableSize() const;
    // The window's size in screen points (mouse coordinates).
    ScreenSize windowSize() const;
    void makeCurrent();
    void swapBuffers();
    // False when the driver refuses the change (Xvfb refuses to turn vsync off).
    bool setVsync(bool on);
    bool vsync() const { return vsync_; }

    const std::string& versionText() const { return version_; }    // GL_VERSION
    const std::string& rendererText() const { return renderer_; }  // GL_RENDERER
    const std::string& videoDriver() const { return driver_; }

private:
    GlContext() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool vsync_ = false;
    std::string version_, renderer_, driver_;
};

}  // namespace eng
