// The browser build's stand-in for libepoxy's <epoxy/gl.h>: WebGL2 is OpenGL ES 3.0, whose
// functions emscripten links directly, so no loader is needed. The renderer uses only the
// part of OpenGL 3.3 core that ES 3.0 shares; its shaders get an ES version and precision
// prelude when compiled (engine/render/gl/shader.cpp).
#pragma once
#include <GLES3/gl3.h>

// The renderer asks the loader for the context's version: a WebGL2 context offers every
// call the renderer makes of OpenGL 3.3.
inline int epoxy_gl_version() { return 33; }
