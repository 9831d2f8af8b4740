/*
 * Saves linked GL programs as one file each and gives them back to the driver. Loading and storing
 * both ask programBinaryFile() for the path, so they agree on a name without keeping an index. An
 * empty path means nothing is kept, and both then return false. The folder is the one piece of
 * state shared between calls, so it has to be set before the first load or store. Under Emscripten
 * the same functions are stubs that report nothing kept.
 */
#include "engine/render/gl/program_binaries.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "engine/core/log.hpp"

namespace eng::gl {
namespace {

// A function-local static is built on first use, so a call from another static's initialisation
// still finds a valid path.
std::filesystem::path& folder() {
    static std::filesystem::path f;
    return f;
}

#ifndef __EMSCRIPTEN__
constexpr char kMark[4] = {'H', 'R', 'P', 'B'};
// Raise this when Header or the bytes after it change meaning: loadProgramBinary() rejects files
// with another number.
constexpr std::uint32_t kLayout = 1;

struct Header {
    char mark[4];
    std::uint32_t layout;
    std::uint32_t format;  // the driver's binary format
    std::uint32_t length;  // of the bytes after the header
    std::uint64_t checksum;
};
// The header is copied to and from the file as raw memory. 4 + 3 x 4 + 8 = 24 bytes leaves no room
// for padding, whose contents would be unspecified.
static_assert(sizeof(Header) == 24);

// Passing an earlier result as `h` continues that hash, which is how several strings end up in one
// value.
std::uint64_t fnv1a(const void* data, size_t n, std::uint64_t h = 14695981039346656037ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::uint64_t fnv1a(std::string_view s, std::uint64_t h) {
    // The length first, so that no two lists of strings run together into one.
    const std::uint64_t n = s.size();
    // With lengths mixed in, "ab", "c" and "a", "bc" feed different bytes to the hash.
    h = fnv1a(&n, sizeof n, h);
    return fnv1a(s.data(), s.size(), h);
}

// glGetString returns null on an error, and a string_view must not be built from a null char
// pointer.
std::string_view glText(GLenum what) {
    const auto* s = reinterpret_cast<const char*>(glGetString(what));
    return s ? std::string_view(s) : std::string_view();
}

// Program binaries are core from OpenGL 4.1 and an extension before it. A driver may have the
// calls and still offer zero formats, which leaves nothing to store.
bool driverGivesBinaries() {
    if (epoxy_gl_version() < 41 && !epoxy_has_gl_extension("GL_ARB_get_program_binary"))
        return false;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    return formats > 0;
}

#endif  // !__EMSCRIPTEN__

}  // namespace

void keepProgramBinariesIn(std::filesystem::path f) {
    folder() = std::move(f);
}

const std::filesystem::path& programBinaryFolder() {
    return folder();
}

#ifdef __EMSCRIPTEN__

// WebGL has no program binaries: nothing is kept.
std::filesystem::path programBinaryFile(std::string_view, std::string_view) {
    return {};
}
bool loadProgramBinary(GLuint, std::string_view, std::string_view) {
    return false;
}
bool storeProgramBinary(GLuint, std::string_view, std::string_view) {
    return false;
}

#else

std::filesystem::path programBinaryFile(std::string_view vertexSource,
                                        std::string_view fragmentSource) {
    // The folder is tested first, so GL is not called at all when none is set.
    if (folder().empty() || !driverGivesBinaries()) return {};
    std::uint64_t h = 14695981039346656037ull;
    for (std::string_view s :
         {glText(GL_VENDOR), glText(GL_RENDERER), glText(GL_VERSION), vertexSource, fragmentSource})
        h = fnv1a(s, h);
    // 16 hex digits, 8 characters of suffix and the terminator make 25.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.program", static_cast<unsigned long long>(h));
    return folder() / name;
}

bool loadProgramBinary(GLuint program, std::string_view vertexSource,
                       std::string_view fragmentSource) {
    const std::filesystem::path file = programBinaryFile(vertexSource, fragmentSource);
    if (file.empty()) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Header h{};
    if (bytes.size() < sizeof h) return false;
    std::memcpy(&h, bytes.data(), sizeof h);
    const size_t length = bytes.size() - sizeof h;
    // The length is compared with what was really read, so a file cut short fails before its bytes
    // are hashed.
    if (std::memcmp(h.mark, kMark, sizeof kMark) != 0 || h.layout != kLayout ||
        h.length != length || h.checksum != fnv1a(bytes.data() + sizeof h, length)) {
        log::debugf("renderer: %s is damaged; the program is compiled again",
                    file.string().c_str());
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glProgramBinary(program, h.format, bytes.data() + sizeof h, static_cast<GLsizei>(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A refused binary can leave a GL error behind; drained here, it is not blamed on a later
    // call.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Refused bytes (another build of the driver, say) are not an error: a compile.
    if (!ok) log::debugf("renderer: the driver refused %s; compiling", file.string().c_str());
    return ok != 0;
}

bool storeProgramBinary(GLuint program, std::string_view vertexSource,
                        std::string_view fragmentSource) {
    const std::filesystem::path file = programBinaryFile(vertexSource, fragmentSource);
    if (file.empty()) return false;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return false;
    std::vector<char> bytes(sizeof(Header) + static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &format, bytes.data() + sizeof(Header));
    if (written <= 0 || written > length) return false;
    // The driver may write fewer bytes than it announced. The file is cut to the real size, or the
    // length test at loading would fail.
    bytes.resize(sizeof(Header) + static_cast<size_t>(written));
    Header h{};
    std::memcpy(h.mark, kMark, sizeof kMark);
    h.layout = kLayout;
    h.format = format;
    h.length = static_cast<std::uint32_t>(written);
    h.checksum = fnv1a(bytes.data() + sizeof h, static_cast<size_t>(written));
    std::memcpy(bytes.data(), &h, sizeof h);

    std::error_code ec;
    std::filesystem::create_directories(folder(), ec);
    // A private name, then renamed into place: a reader never sees half a file.
    std::filesystem::path part = file;
    part += ".part" + std::to_string(getpid());  // two games may start at once
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The flush catches a failed open as well as a failed write, since a stream already in
        // error stays in error; that also covers a folder that could not be created.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            log::debugf("renderer: cannot keep a program in %s", folder().string().c_str());
            return false;
        }
    }
    std::filesystem::rename(part, file, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

#endif  // __EMSCRIPTEN__

}  // namespace eng::gl
