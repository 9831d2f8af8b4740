#pragma once
// How many fragments pass the depth test while `draw` runs: the pixels a software
// rasterizer shades, which measures a frame's overdraw (the render bench divides it by
// the picture's pixels; tests check that hidden pixels are not drawn). It waits for the
// GPU to answer, so it is for measuring, never for a frame the player sees.
#include <epoxy/gl.h>

namespace eng::gl {

template <class Draw>
GLuint samplesPassed(Draw&& draw) {
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    return samples;
}

}  // namespace eng::gl
