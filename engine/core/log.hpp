#pragma once
// The debug log: one line per call, to standard error and to the log file in the data
// directory. Diagnostics only; the game never reads it back. Tests capture it with
// LogCapture to check that a warning was (or was not) written.
//
// Outside text (host messages, file contents, names from the command line) reaches the
// log, so every line is made safe on the way: control characters are escaped (\n, \t,
// \x1b...), so no text can forge a line of its own or drive the terminal, and a line
// longer than kMaxLineBytes is cut with a note of how much was left out. quoted() marks
// where outside text begins and ends. The file is bounded: past kDefaultFileLimit it
// becomes <file>.1 (one rotation, replacing the previous one) and a new file starts, so
// a flood of lines cannot fill the disk the saved progress lives on.
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

namespace log {

inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr size_t kDefaultFileLimit = size_t{10} << 20;  // 10 MiB

void write(LogLevel level, std::string_view message);
// "text" with control characters, quotes and backslashes escaped, cut after maxBytes.
std::string quoted(std::string_view text, size_t maxBytes = 200);
void writef(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

inline void debug(std::string_view m) {
    write(LogLevel::Debug, m);
}
inline void info(std::string_view m) {
    write(LogLevel::Info, m);
}
inline void warning(std::string_view m) {
    write(LogLevel::Warning, m);
}
inline void error(std::string_view m) {
    write(LogLevel::Error, m);
}
#define HR_LOG_FORMAT __attribute__((format(printf, 1, 2)))
void debugf(const char* fmt, ...) HR_LOG_FORMAT;
void infof(const char* fmt, ...) HR_LOG_FORMAT;
void warningf(const char* fmt, ...) HR_LOG_FORMAT;
void errorf(const char* fmt, ...) HR_LOG_FORMAT;
#undef HR_LOG_FORMAT

// Lines below this level are not written to standard error (the file gets everything
// from Debug up). Default: Info; HOOPRUSH_LOG=debug|info|warning|error|off overrides.
void setStderrLevel(LogLevel level);
LogLevel stderrLevel();
// Also append every line to this file (empty path: no file). Returns false, and keeps
// logging to standard error only, when the file cannot be opened.
bool openFile(const std::string& path);
// The size the file may reach before it rotates (tests make it small).
void setFileLimit(size_t bytes);
void closeFile();

const char* levelName(LogLevel level);

}  // namespace log

// Collects every line written while it lives (nested captures each see all lines).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Read lines() only while no other thread logs; count() may be called any time.
    const std::vector<Line>& lines() const { return lines_; }
    // Number of lines at `level` or above whose text contains `needle`.
    int count(std::string_view needle, LogLevel atLeast = LogLevel::Debug) const;
    bool contains(std::string_view needle, LogLevel atLeast = LogLevel::Debug) const {
        return count(needle, atLeast) > 0;
    }
    int countAtLeast(LogLevel level) const { return count("", level); }
    void clear() { lines_.clear(); }

private:
    friend void log::write(LogLevel, std::string_view);
    std::vector<Line> lines_;
};

}  // namespace eng
