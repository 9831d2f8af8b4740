#pragma once
#include <SDL.h>

namespace hr::test {

// One reference to SDL's video subsystem and its OpenGL library for the whole test
// process. Without it every test's window unloads Mesa's driver on close, and the few
// bytes the driver never frees show up as leaks of an unknown (already unloaded) module
// under LeakSanitizer.
inline void keepVideoLoaded() {
    static const bool once =
        SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
    (void)once;
}

}  // namespace hr::test
