/*
 * Turns a pair of GLSL sources into a linked program. build() first tries a kept binary and
 * otherwise compiles both stages, links them and stores the result for a later run. In the browser
 * build compile() passes each source through esSource() first. Failures come back as text, with
 * the program's name and the stage in front of the driver's log.
 */
#include "engine/render/gl/shader.hpp"

#include <vector>

#include "engine/render/gl/program_binaries.hpp"

namespace eng::gl {
namespace {

// A shader's or program's info log (the two have the same pair of query calls).
template <typename GetIv, typename GetLog>
std::string infoLog(GLuint object, GetIv getIv, GetLog getLog) {
    GLint len = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed character, so an empty log still reads as a terminated string.
    std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
    getLog(object, len, nullptr, text.data());
    return text.data();
}

GLuint compile(GLenum kind, const char* source, std::string& log) {
    GLuint s = glCreateShader(kind);
#ifdef __EMSCRIPTEN__
    // Held in a local because source points into its buffer until glShaderSource has copied the
    // text.
    const std::string es = esSource(source);
    source = es.c_str();
#endif
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = infoLog(s, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::string esSource(std::string_view source) {
    constexpr std::string_view kCore = "#version 330 core\n";
    // A source shorter than the prefix simply compares unequal and is returned as it is.
    if (source.substr(0, kCore.size()) != kCore) return std::string(source);
    std::string out =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n";
    out += source.substr(kCore.size());
    return out;
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

bool Program::build(const char* name, const char* vs, const char* fs, std::string& error) {
    fromBinary_ = false;
    // The program as linked last time, when a folder keeps them and the driver takes it.
    const bool kept = !programBinaryFile(vs, fs).empty();
    // The flag says there is a place for the binary, not that one is there: when loading fails,
    // the sources are compiled and the result is stored.
    if (kept) {
        GLuint p = glCreateProgram();
        if (loadProgramBinary(p, vs, fs)) {
            if (id_) glDeleteProgram(id_);
            id_ = p;
            fromBinary_ = true;
            return true;
        }
        glDeleteProgram(p);
    }
    std::string log;
    GLuint v = compile(GL_VERTEX_SHADER, vs, log);
    if (!v) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, log);
    if (!f) {
        glDeleteShader(v);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
#ifndef __EMSCRIPTEN__
    // The hint only counts when set before the link.
    if (kept) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(p);
    // Detached, the shaders go now rather than with the program.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = std::string(name) + " link: " + infoLog(p, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(p);
        return false;
    }
    if (kept) storeProgramBinary(p, vs, fs);
    // The old program goes only once its replacement has linked, so a failed build leaves id_ as
    // it was.
    if (id_) glDeleteProgram(id_);
    id_ = p;
    return true;
}

}  // namespace eng::gl
