/*
 * Carries out host requests on the desktop through SDL, logging each one and also the failure to
 * open an address.
 */
#include "engine/platform/window_host.hpp"

#include <string>

#include <SDL.h>

#include "engine/core/log.hpp"
#include "engine/render/gl/gl_context.hpp"

namespace eng {

void WindowHost::openURL(std::string_view url) {
    std::string u(url);
    if (u.empty()) {
        log::warning("openURL: no address given");
        return;
    }
    log::infof("openURL %s", u.c_str());
    if (SDL_OpenURL(u.c_str()) != 0) log::warningf("cannot open %s: %s", u.c_str(), SDL_GetError());
}

void WindowHost::moveTaskToBack() {
    // The locked pointer keeps the context alive until the minimise call is done.
    auto w = window_.lock();
    if (!w) {
        log::info("moveTaskToBack: the window is closed");
        return;
    }
    log::info("moveTaskToBack: minimising the window");
    SDL_MinimizeWindow(w->window());
}

}  // namespace eng
