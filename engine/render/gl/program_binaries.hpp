#pragma once
// Linked GL programs kept on disk between runs, so that a start after the first hands the
// driver each program as it linked it last time instead of compiling its sources again.
// On a software rasterizer the first compile of a run sets up the whole GLSL compiler
// (its built-in functions alone: several MiB kept to the end of the process), which a
// program loaded whole never needs.
//
//   gl::keepProgramBinariesIn(dataDir / "shaders");   // before the first Program::build
//
// A file is named by a hash of the driver (vendor, renderer, version strings) and the
// two sources, and holds a header (a mark, the driver's binary format, the length and a
// checksum of what follows) before the driver's bytes. Another driver, other sources, a
// damaged or short file, or bytes the driver refuses are a compile from the sources,
// whose program is then stored in the file's place; reading and writing never throw.
// Only for the thread that owns the GL context. Not in the browser build (WebGL has no
// program binaries).
#include <filesystem>
#include <string>
#include <string_view>

#include <epoxy/gl.h>

namespace eng::gl {

// Where programs are kept from now on; an empty path keeps none (the default).
void keepProgramBinariesIn(std::filesystem::path folder);
const std::filesystem::path& programBinaryFolder();

// The file the program of these sources is kept in for the current context's driver, or
// an empty path when none is kept (no folder, or a driver that gives no binaries).
std::filesystem::path programBinaryFile(std::string_view vertexSource,
                                        std::string_view fragmentSource);

// Gives `program` (made, not linked) the binary kept for these sources: true when the
// driver took it and the program is linked.
bool loadProgramBinary(GLuint program, std::string_view vertexSource,
                       std::string_view fragmentSource);
// Keeps the binary of `program` (just linked from these sources, with the retrievable
// hint set before its link). False when nothing could be written.
bool storeProgramBinary(GLuint program, std::string_view vertexSource,
                        std::string_view fragmentSource);

}  // namespace eng::gl
