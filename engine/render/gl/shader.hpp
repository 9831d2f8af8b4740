#pragma once
// Compiling and linking GLSL programs; uniform locations looked up once.
//
// With a folder to keep programs in (program_binaries.hpp), a program linked once is
// loaded from there on later runs instead of compiled.
//
// The sources are written for GLSL 3.30 core. On OpenGL ES 3.0 (WebGL2, the browser
// build) the same sources are compiled with an ES prelude in place of their #version line.
#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace eng::gl {

// `source` as GLSL ES 3.00: its "#version 330 core" line becomes "#version 300 es" with
// high float and int precision. A source without that first line comes back unchanged.
std::string esSource(std::string_view source);

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with the compiler's log in `error`.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    // Whether the last build loaded a kept binary rather than compiling the sources.
    bool fromBinary() const { return fromBinary_; }
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }
    // Forgets the program without deleting it (the context is already gone).
    void abandon() { id_ = 0; }

private:
    GLuint id_ = 0;
    bool fromBinary_ = false;
};

}  // namespace eng::gl
