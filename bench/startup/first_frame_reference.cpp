// The reference for the game's start-up: the least a program of this kind can do before
// its first picture. It opens the same window the game opens (540 x 960, an OpenGL 3.3
// core context through SDL2 and libepoxy, vsync off), clears it, presents it, waits for
// the GPU, says so with the line "first-frame" on standard output and quits. scripts/bench
// runs it and the game (--announce-first-frame, which says the same after its first
// present) alternately and compares the moments those lines arrive, each timed from just
// before the process was spawned.
//
//   first_frame_reference [--hidden]
#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <epoxy/gl.h>

int main(int argc, char** argv) {
    const bool hidden = argc > 1 && std::strcmp(argv[1], "--hidden") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "first_frame_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Window* window = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 540, 960, flags);
    if (!window) {
        std::fprintf(stderr, "first_frame_reference: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::fprintf(stderr, "first_frame_reference: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    glClearColor(0.1f, 0.2f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    std::fputs("first-frame\n", stdout);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
