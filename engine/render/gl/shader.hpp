#pragma once
// Compiling and linking GLSL programs; uniform locations looked up once.
#include <string>

#include <epoxy/gl.h>

namespace eng::gl {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False with the compiler's log in `error`.
    bool build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error);
    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void use() const { glUseProgram(id_); }
    // Forgets the program without deleting it (the context is already gone).
    void abandon() { id_ = 0; }

private:
    GLuint id_ = 0;
};

}  // namespace eng::gl
