/*
 * Opens a window with an OpenGL 3.3 core context through SDL and owns both until destruction.
 * create() works in a fixed order: video subsystem, context attributes, window, context, version
 * check, swap interval. A failure up to the version check fills `error` and returns null, and the
 * destructor of the half-built object undoes what was already done. The other methods act on the
 * window and context that create() left in place.
 */
#include "engine/render/gl/gl_context.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include "engine/core/log.hpp"

namespace eng {
namespace {

// glGetString needs a current context and returns null on failure; the fallback keeps a
// std::string from being built from null.
const char* text(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "?";
}

// The version a driver offers when asked for nothing in particular, for the message
// that explains why our 3.3 core request failed.
std::string probeDefaultVersion(SDL_Window* window) {
    // Clears the 3.3 core request, which would otherwise apply to this context too.
    SDL_GL_ResetAttributes();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (!probe) return "none (SDL: " + std::string(SDL_GetError()) + ")";
    std::string v = text(GL_VERSION);
    SDL_GL_DeleteContext(probe);
    return v;
}

}  // namespace

std::unique_ptr<GlContext> GlContext::create(const GlContextOptions& o, std::string& error) {
    // The hint must be set before the subsystem starts, because that is when SDL picks its video
    // driver.
    if (!o.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, o.videoDriver.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "no display: SDL cannot start its video subsystem (" + std::string(SDL_GetError()) +
                "); set DISPLAY, or SDL_VIDEODRIVER=offscreen for an invisible window";
        return nullptr;
    }
    // Created only once the subsystem is running, so that every return from here on is matched by
    // the destructor's single quit.
    std::unique_ptr<GlContext> c(new GlContext);
    const char* driver = SDL_GetCurrentVideoDriver();
    c->driver_ = driver ? driver : "";

    // SDL reads these attributes when it creates the window and the context, so they come before
    // both.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The renderer draws into its own (multisampled) framebuffer and copies the result
    // here, so the window needs neither depth nor samples of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Each side falls back on its own: a request for 0 x 700 opens 540 x 700.
    int w = o.width > 0 ? o.width : 540, h = o.height > 0 ? o.height : 960;
    c->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  w, h, flags);
    if (!c->window_) {
        error =
            "cannot open a window with the \"" + c->driver_ + "\" video driver: " + SDL_GetError();
        return nullptr;
    }
    c->context_ = SDL_GL_CreateContext(c->window_);
    if (!c->context_) {
        // Saved before the probe, whose own SDL calls can overwrite the error text.
        std::string sdlError = SDL_GetError();
        error = "OpenGL 3.3 core is needed, but the driver offers OpenGL " +
                probeDefaultVersion(c->window_) + " (SDL: " + sdlError + ")";
        return nullptr;
    }
    c->version_ = text(GL_VERSION);
    c->renderer_ = text(GL_RENDERER);
    // epoxy gives the version as ten times the major plus the minor, so 3.2 reads as 32 and is
    // refused. It asks the current context, which SDL_GL_CreateContext has just made current.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 core is needed, but the context is OpenGL " + c->version_ + " (" +
                c->renderer_ + ")";
        return nullptr;
    }
    // The result is ignored on purpose: a refused swap interval is logged and the window still
    // opens.
    c->setVsync(o.vsync);
    log::infof("window: %dx%d pixels, OpenGL %s on %s (%s video driver)", c->drawableSize().width,
               c->drawableSize().height, c->version_.c_str(), c->renderer_.c_str(),
               c->driver_.c_str());
    return c;
}

GlContext::~GlContext() {
    // The context goes before the window it was made for; either may be null after a failed
    // create().
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    // Balances the SDL_InitSubSystem of create(), which ran for every object made.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ScreenSize GlContext::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1 each way, so a ratio of the two sides never divides by zero.
    return {w > 0 ? w : 1, h > 0 ? h : 1};
}

ScreenSize GlContext::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w > 0 ? w : 1, h > 0 ? h : 1};
}

void GlContext::makeCurrent() {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GlContext::swapBuffers() {
    SDL_GL_SwapWindow(window_);
}

bool GlContext::setVsync(bool on) {
    // Acts on the context that is current. vsync_ changes only on success, so it holds the last
    // setting the driver accepted.
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
        log::debugf("the driver keeps its swap interval (asked for vsync %s: %s)",
                    on ? "on" : "off", SDL_GetError());
        return false;
    }
    vsync_ = on;
    return true;
}

}  // namespace eng
