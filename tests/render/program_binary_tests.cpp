// Linked programs kept on disk: a program built a second time from the same sources is
// the driver's kept binary and draws the very pixels the compiled one drew; a kept file
// that is damaged, short, refused by the driver or unwritable is a compile, never a
// failure, and a damaged one is written again whole.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/render/gl/program_binaries.hpp"
#include "engine/render/gl/shader.hpp"
#include "tests/render/gl_fixture.hpp"
#include "tests/support/case_name.hpp"

namespace {

namespace fs = std::filesystem;
using eng::gl::Program;

// Wider than three of the fragment shader's 7-pixel periods, so the pattern really shows.
constexpr int kSize = 24;

// Needs no vertex buffer: ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle that
// contains the whole -1 to 1 square.
constexpr const char* kVertex = R"(#version 330 core
void main() {
    // One triangle over the whole window.
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
// Red and green depend on the pixel's place and blue on the tint alone, so a lost uniform or a
// wrong program changes the picture.
constexpr const char* kFragment = R"(#version 330 core
uniform vec3 uTint;
out vec4 fragColor;
void main() {
    fragColor = vec4(fract(gl_FragCoord.xy / 7.0) * uTint.xy, uTint.z, 1.0);
}
)";
// Has the same uniform, so draw() works with it too, but paints one flat colour that cannot match
// the pattern.
constexpr const char* kOtherFragment = R"(#version 330 core
uniform vec3 uTint;
out vec4 fragColor;
void main() {
    fragColor = vec4(uTint.zyx, 1.0);
}
)";

// Stream buffer iterators take the bytes as they are, whitespace included. A file that cannot be
// opened gives an empty vector.
std::vector<char> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before the next build looks for them.
void writeAll(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ProgramBinaries : public hr::test::OffscreenGlTest<> {
protected:
    void SetUp() override {
        if (!openContext(kSize, kSize)) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests that run side by side out of each other's folder.
        std::string name = std::string("hr-programs-") + std::to_string(getpid()) + "-" +
                           info->test_suite_name() + "-" + info->name();
        // Parameterised test names contain slashes, which would turn the name into nested folders.
        std::replace(name.begin(), name.end(), '/', '-');
        folder = fs::temp_directory_path() / name;
        fs::remove_all(folder);
        eng::gl::keepProgramBinariesIn(folder);
        // Asked only after the folder is set; an empty path then means that nothing can be kept
        // with this driver.
        if (eng::gl::programBinaryFile(kVertex, kFragment).empty())
            GTEST_SKIP() << "this driver gives no program binaries";
        // A core profile context draws nothing without a bound vertex array, even when the shader
        // reads no attributes.
        glGenVertexArrays(1, &vao);
    }
    void TearDown() override {
        // The folder is a setting outside this fixture; left in place, it would still apply to
        // later tests in the process.
        eng::gl::keepProgramBinariesIn({});
        // GL objects are deleted while the context still exists. The id is 0 if SetUp stopped
        // early.
        if (vao) glDeleteVertexArrays(1, &vao);
        context.reset();
        std::error_code ec;
        // The error code overload does not throw, so a cleanup that fails cannot fail the test.
        fs::remove_all(folder, ec);
    }

    // The window drawn by `p`, tinted, read back.
    std::vector<std::uint8_t> draw(const Program& p) {
        glViewport(0, 0, kSize, kSize);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        p.use();
        // glUniform acts on the program in use, so this has to follow use().
        glUniform3f(p.uniform("uTint"), 0.9f, 0.6f, 0.3f);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // 24 * 24 pixels of 4 bytes, 2304 in all. A row of 96 bytes is a multiple of GL's default
        // pack alignment of 4, so no padding is added.
        std::vector<std::uint8_t> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return px;
    }
    // Built from the sources: the picture the kept program must match.
    std::vector<std::uint8_t> compiledPicture() {
        // With keeping off, this build neither loads a kept file nor leaves one. The folder is set
        // again afterwards, so the test's next build is the first that can write there.
        eng::gl::keepProgramBinariesIn({});
        Program p;
        std::string error;
        EXPECT_TRUE(p.build("test", kVertex, kFragment, error)) << error;
        eng::gl::keepProgramBinariesIn(folder);
        return draw(p);
    }

    fs::path folder;
    GLuint vao = 0;
};

TEST_F(ProgramBinaries, ALinkedProgramIsKeptAndTheNextBuildLoadsItDrawingTheSamePixels) {
    const std::vector<std::uint8_t> expected = compiledPicture();
    // Guards the comparisons below: if all bytes were equal, a wrong program could match by
    // chance.
    ASSERT_NE(std::count(expected.begin(), expected.end(), expected[0]),
              static_cast<long>(expected.size()))
        << "the test picture is flat";
    std::string error;
    Program first;
    ASSERT_TRUE(first.build("test", kVertex, kFragment, error)) << error;
    // Nothing was kept yet for these sources, so the first build has to compile.
    EXPECT_FALSE(first.fromBinary());
    const fs::path file = eng::gl::programBinaryFile(kVertex, kFragment);
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(draw(first), expected);

    Program second;
    ASSERT_TRUE(second.build("test", kVertex, kFragment, error)) << error;
    EXPECT_TRUE(second.fromBinary());
    EXPECT_EQ(draw(second), expected);

    // Other sources are another file, compiled the first time.
    EXPECT_NE(eng::gl::programBinaryFile(kVertex, kOtherFragment), file);
    Program other;
    ASSERT_TRUE(other.build("test", kVertex, kOtherFragment, error)) << error;
    EXPECT_FALSE(other.fromBinary());
    EXPECT_NE(draw(other), expected);
    // No half-written file is left beside the kept ones.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension(), ".program") << entry.path();
}

// The 64-bit FNV-1a checksum the kept files carry, for a damage that keeps it right.
std::uint64_t checksum(const char* data, size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; ++i) {
        // Through unsigned char, because a negative char would be sign-extended and flip the upper
        // bits of the hash as well.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// One way to spoil a kept file, applied to its bytes in memory. The lambdas below capture nothing,
// so plain function pointers can hold them.
struct Damage {
    const char* name;
    void (*apply)(std::vector<char>& bytes);
};
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}
// Where the program's own bytes start. The checksum fills the last 8 bytes of the header, 16 to
// 23.
constexpr size_t kHeader = 24;  // mark, layout, format, length, checksum

const Damage kDamages[] = {
    {"Empty", [](std::vector<char>& b) { b.clear(); }},
    {"HalfAHeader", [](std::vector<char>& b) { b.resize(kHeader / 2); }},
    {"CutShort", [](std::vector<char>& b) { b.resize(b.size() - 16); }},
    {"OneByteChanged", [](std::vector<char>& b) { b[kHeader + (b.size() - kHeader) / 2] ^= 0x20; }},
    {"AnotherMark", [](std::vector<char>& b) { b[0] = 'X'; }},
    {"BytesTheDriverRefuses",
     [](std::vector<char>& b) {
         // A header that adds up over bytes that are no program of this driver.
         for (size_t i = kHeader; i < b.size(); ++i)
             b[i] = static_cast<char>(i * 37);
         // Taken over the bytes after the header only, then put in its place at offset 16. The
         // file thus passes its own check, and it is left to the driver to turn the program down.
         std::uint64_t sum = checksum(b.data() + kHeader, b.size() - kHeader);
         std::memcpy(b.data() + 16, &sum, sizeof sum);
     }},
};

// ProgramBinaries is a plain fixture, so the parameter comes from a second base.
class DamagedProgramFile : public ProgramBinaries, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedProgramFile, IsACompileThatDrawsRightAndTheFileIsKeptWholeAgain) {
    const std::vector<std::uint8_t> expected = compiledPicture();
    std::string error;
    {
        Program p;
        ASSERT_TRUE(p.build("test", kVertex, kFragment, error)) << error;
    }
    const fs::path file = eng::gl::programBinaryFile(kVertex, kFragment);
    const std::vector<char> whole = readAll(file);
    // Leaves room for each kind of damage: CutShort drops 16 bytes and must still leave the header
    // and part of the program.
    ASSERT_GT(whole.size(), kHeader + 16);
    std::vector<char> damaged = whole;
    GetParam().apply(damaged);
    writeAll(file, damaged);

    Program p;
    ASSERT_TRUE(p.build("test", kVertex, kFragment, error)) << error;
    EXPECT_FALSE(p.fromBinary());
    EXPECT_EQ(draw(p), expected);
    // Compares byte for byte, so it counts on the driver giving the same binary for the same
    // sources within one context.
    EXPECT_EQ(readAll(file), whole) << "the damaged file was not written again";

    Program next;
    ASSERT_TRUE(next.build("test", kVertex, kFragment, error)) << error;
    // Shows that the rewritten file is usable, not merely equal: this build loads it.
    EXPECT_TRUE(next.fromBinary());
    EXPECT_EQ(draw(next), expected);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedProgramFile, ::testing::ValuesIn(kDamages),
                         hr::test::CaseName{});

TEST_F(ProgramBinaries, AFolderThatCannotBeWrittenLeavesEveryBuildACompile) {
    const std::vector<std::uint8_t> expected = compiledPicture();
    // A plain file where the folder should be: nothing can be made inside it.
    fs::create_directories(folder.parent_path());
    // Works only while no folder of that name exists; SetUp removed any old one, and
    // compiledPicture() keeps nothing.
    writeAll(folder, {'x'});
    std::string error;
    // The second round matters: had the first build managed to keep a program, this one would load
    // it.
    for (int i = 0; i < 2; ++i) {
        Program p;
        ASSERT_TRUE(p.build("test", kVertex, kFragment, error)) << error;
        EXPECT_FALSE(p.fromBinary()) << "build " << i;
        EXPECT_EQ(draw(p), expected);
    }
    // The file in the way is still a file: the builds did not replace it with a folder.
    EXPECT_TRUE(fs::is_regular_file(folder));
}

}  // namespace
