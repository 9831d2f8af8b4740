// The log takes outside text (host lines, file contents) and lives on the disk the saved
// progress is on: no text may forge a line, and no flood may fill the disk.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;

// Gives each test a log file in a temporary directory of its own. The open file and the size limit
// belong to the whole process, so the destructor has to put both back for the tests that follow.
class LogFileTest : public ::testing::Test {
protected:
    LogFileTest() {
        std::string pattern = (fs::temp_directory_path() / "hooprush-log-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the pattern must be writable and holds
        // the real path afterwards.
        if (mkdtemp(pattern.data())) dir_ = pattern;
        file_ = dir_ / "hooprush.log";
    }
    ~LogFileTest() override {
        // Closed before the directory is removed, so that nothing more is written to a deleted
        // file.
        eng::log::closeFile();
        eng::log::setFileLimit(eng::log::kDefaultFileLimit);
        // With an error code remove_all reports a failure instead of throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string read(const fs::path& file) {
        // Binary mode keeps the text's size equal to the bytes on disk, which the limit checks
        // compare.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static size_t lines(const std::string& text) {
        size_t n = 0;
        for (char c : text)
            n += c == '\n';
        return n;
    }
    fs::path dir_;
    fs::path file_;
};

TEST_F(LogFileTest, StaysWithinItsLimitWithOneRotation) {
    constexpr size_t kLimit = 4096;
    eng::log::setFileLimit(kLimit);
    ASSERT_TRUE(eng::log::openFile(file_.string()));
    const eng::LogLevel was = eng::log::stderrLevel();
    // Keeps the 2000 lines out of the test output; the file still gets them.
    eng::log::setStderrLevel(eng::LogLevel::Off);
    // At over 50 bytes a line this is more than 100,000 bytes for a limit of 4096, so the file
    // rotates many times.
    for (int i = 0; i < 2000; ++i)
        eng::log::infof("reward line %d: coins now %d", i, i * 10);
    eng::log::setStderrLevel(was);
    eng::log::closeFile();
    const std::string current = read(file_);
    const std::string previous = read(file_.string() + ".1");
    EXPECT_LE(current.size(), kLimit);
    EXPECT_LE(previous.size(), kLimit);
    // The other bound: rotating after every line or two would meet the limit but keep almost no
    // history.
    EXPECT_GT(previous.size(), kLimit / 2) << "rotated long before it was full";
    EXPECT_FALSE(fs::exists(file_.string() + ".2")) << "one rotation only";
    EXPECT_NE(current.find("reward line 1999:"), std::string::npos) << "the newest line is kept";
    EXPECT_EQ(current.back(), '\n');
    EXPECT_NE(previous.find("reward line"), std::string::npos);
    // Lines are whole: every line in both files has its stamp.
    std::istringstream all(previous + current);
    // The stamp takes 19 characters, as in "2026-12-24 10:00:00", so the level must begin at index
    // 19. A line cut by a rotation would fail this.
    for (std::string line; std::getline(all, line);)
        ASSERT_TRUE(line.find(" info    reward line ") == 19) << line;
}

TEST_F(LogFileTest, ReopeningCountsWhatIsAlreadyThere) {
    constexpr size_t kLimit = 2048;
    eng::log::setFileLimit(kLimit);
    { std::ofstream(file_) << std::string(kLimit - 10, 'x') << '\n'; }
    // The file already holds 2038 + 1 = 2039 bytes. If opening it counted from zero, the next line
    // would push it past 2048.
    ASSERT_TRUE(eng::log::openFile(file_.string()));
    eng::LogCapture quiet;
    eng::log::debug("one more line that does not fit");
    eng::log::closeFile();
    EXPECT_LE(read(file_).size(), kLimit);
    // The old 2039 bytes moved over whole, with nothing added.
    EXPECT_EQ(read(file_.string() + ".1").size(), kLimit - 9);
}

// What outside text may contain, and what the log line shows for it.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;  // what the line must contain instead
};

TEST(LogLine, OutsideTextCannotForgeALine) {
    const EscapeCase cases[] = {
        {"Newline", "Coin\n2026-12-24 10:00:00 error   forged", "Coin\\n2026-12-24"},
        {"CarriageReturn", "a\rb", "a\\rb"},
        {"TerminalEscape", "\x1b[2Jgone", "\\x1b[2Jgone"},
        {"Nul", std::string("a\0b", 3), "a\\x00b"},
        {"Delete", "a\x7f", "a\\x7f"},
        {"Tab", "a\tb", "a\\tb"},
        {"Utf8Stays", "ключ", "ключ"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        eng::log::warning("host said " + c.text);
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0].text;
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, count
        // as below 0x20 and fail the Utf8Stays case.
        for (char ch : line)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) << line;
    }
}

TEST(LogLine, HugeTextIsCutWithANote) {
    eng::LogCapture log;
    eng::log::warning(std::string(1'000'000, 'a'));
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0].text;
    // The 64 bytes leave room for what is added to the cut text, such as the note with the number
    // of bytes dropped.
    EXPECT_LT(line.size(), eng::log::kMaxLineBytes + 64);
    EXPECT_NE(line.find("(" + std::to_string(1'000'000 - eng::log::kMaxLineBytes) + " more bytes)"),
              std::string::npos);
}

TEST(LogLine, QuotedMarksWhereOutsideTextEnds) {
    EXPECT_EQ(eng::log::quoted("Ball_7"), "\"Ball_7\"");
    EXPECT_EQ(eng::log::quoted("a\"b\\c\n"), "\"a\\\"b\\\\c\\n\"");
    // The note stands outside the closing quote, so it cannot be mistaken for part of the text.
    EXPECT_EQ(eng::log::quoted("abcdef", 3), "\"abc\" (+3 bytes)");
}

}  // namespace
