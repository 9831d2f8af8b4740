/*
 * Turns each log call into one bounded line and hands it, under a process-wide mutex, to the live
 * captures, standard error and an optional file. The formatting functions expand their arguments
 * first and then meet in log::write, which escapes the text, copies it to the captures whatever
 * its level, and applies the level threshold to standard error alone. Before a file write it
 * rotates the file if the line would pass the limit. All of them share one state object built on
 * first use, so logging needs no set-up call.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;  // the ad network's thread may log too
    LogLevel stderrLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    std::string path;
    size_t fileBytes = 0;  // in the current file
    size_t fileLimit = log::kDefaultFileLimit;
    // Borrowed pointers: each capture adds itself on construction and removes itself on
    // destruction.
    std::vector<LogCapture*> captures;

    LogState() {
        // An unset or unrecognised value leaves the level at Info.
        if (const char* env = std::getenv("HOOPRUSH_LOG")) {
            std::string_view v(env);
            if (v == "debug")
                stderrLevel = LogLevel::Debug;
            else if (v == "info")
                stderrLevel = LogLevel::Info;
            else if (v == "warning")
                stderrLevel = LogLevel::Warning;
            else if (v == "error")
                stderrLevel = LogLevel::Error;
            else if (v == "off")
                stderrLevel = LogLevel::Off;
        }
    }
};

LogState& state() {
    static LogState s;
    return s;
}

void vwrite(LogLevel level, const char* fmt, va_list ap) {
    char stackBuf[512];
    va_list copy;
    // The first vsnprintf consumes its list, so it gets a copy and `ap` stays usable for the
    // second pass.
    va_copy(copy, ap);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    // `n` excludes the terminator: 511 characters still fit the stack buffer, 512 need the heap.
    if (static_cast<size_t>(n) < sizeof stackBuf) {
        log::write(level, std::string_view(stackBuf, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<size_t>(n));
    log::write(level, big);
}

constexpr char kHex[] = "0123456789abcdef";

// Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
bool needsEscape(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            // Two hex digits, high half first: 0x1b becomes \x1b.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
    }
}

// One physical line per call, of bounded length: a control character in outside text
// cannot start a line of its own, and a flood of text cannot make one line huge.
std::string_view safeLine(std::string_view message, std::string& scratch) {
    bool clean = message.size() <= log::kMaxLineBytes;
    for (size_t i = 0; clean && i < message.size(); ++i)
        clean = !needsEscape(static_cast<unsigned char>(message[i]));
    // Returns either the caller's own text, uncopied, or a view into `scratch`, so both must
    // outlive the result.
    if (clean) return message;
    scratch.clear();
    // The cut counts raw bytes before escaping; since one byte can become four characters, the
    // result may be longer than kMaxLineBytes.
    const std::string_view kept = message.substr(0, log::kMaxLineBytes);
    for (char ch : kept) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c))
            appendEscaped(scratch, c);
        else
            scratch += ch;
    }
    if (kept.size() < message.size())
        scratch += " ... (" + std::to_string(message.size() - kept.size()) + " more bytes)";
    return scratch;
}

// The file is kept within its limit: when the next line would pass it, the file becomes
// <path>.1 (replacing the one before) and a new one starts.
void rotateIfFull(LogState& s, size_t lineBytes) {
    // Filling the limit exactly is allowed: with a limit of 1000 and 960 bytes written, a 40-byte
    // line stays and a 41-byte line rotates.
    if (!s.file || s.fileBytes + lineBytes <= s.fileLimit) return;
    std::fclose(s.file);
    s.file = nullptr;
    const std::string old = s.path + ".1";
    if (std::rename(s.path.c_str(), old.c_str()) == 0) s.file = std::fopen(s.path.c_str(), "w");
    s.fileBytes = 0;
    // Printed directly because the caller holds the log mutex, which is not recursive; going
    // through log::write would deadlock. The file then stays closed until the next openFile.
    if (!s.file)
        std::fprintf(stderr,
                     "hooprush error: the log file '%s' is full and could not be rotated; "
                     "logging to standard error only\n",
                     s.path.c_str());
}

}  // namespace

namespace log {

// Quotes and backslashes are escaped too, so the text cannot appear to end early: a"b becomes
// "a\"b". The note about cut bytes goes outside the closing quote, which keeps it distinct from
// the text.
std::string quoted(std::string_view text, size_t maxBytes) {
    std::string out = "\"";
    const std::string_view kept = text.substr(0, maxBytes);
    for (char ch : kept) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c))
            appendEscaped(out, c);
        else if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else
            out += ch;
    }
    out += '"';
    if (kept.size() < text.size())
        out += " (+" + std::to_string(text.size() - kept.size()) + " bytes)";
    return out;
}

// Takes effect at the next write; a file already past the new limit is not rotated here.
void setFileLimit(size_t bytes) {
    std::lock_guard lock(state().mutex);
    state().fileLimit = bytes;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "?";
}

void write(LogLevel level, std::string_view raw) {
    std::string scratch;
    const std::string_view message = safeLine(raw, scratch);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (LogCapture* c : s.captures)
        c->lines_.push_back({level, std::string(message)});
    // The second test matters for a message whose own level is Off, which would otherwise pass the
    // comparison when output is off.
    if (level >= s.stderrLevel && s.stderrLevel != LogLevel::Off) {
        std::fprintf(stderr, "hooprush %s: %.*s\n", levelName(level),
                     static_cast<int>(message.size()), message.data());
    }
    char stamp[32] = "";
    if (s.file) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        // The stamp, the level padded to 7, two spaces and the newline.
        rotateIfFull(s, std::strlen(stamp) + 10 + message.size());
    }
    // Tested again because a failed rotation leaves no file.
    if (s.file) {
        const int n = std::fprintf(s.file, "%s %-7s %.*s\n", stamp, levelName(level),
                                   static_cast<int>(message.size()), message.data());
        if (n > 0) s.fileBytes += static_cast<size_t>(n);
        // Flushed per line so that lines already logged survive a crash of the process.
        std::fflush(s.file);
    }
}

void writef(LogLevel level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(level, fmt, ap);
    va_end(ap);
}

// C++ cannot forward a `...` list to another variadic function, so each level's function opens its
// own va_list and passes that to vwrite.
#define HR_DEFINE_LOGF(name, lvl)     \
    void name(const char* fmt, ...) { \
        va_list ap;                   \
        va_start(ap, fmt);            \
        vwrite(lvl, fmt, ap);         \
        va_end(ap);                   \
    }
HR_DEFINE_LOGF(debugf, LogLevel::Debug)
HR_DEFINE_LOGF(infof, LogLevel::Info)
HR_DEFINE_LOGF(warningf, LogLevel::Warning)
HR_DEFINE_LOGF(errorf, LogLevel::Error)
#undef HR_DEFINE_LOGF

void setStderrLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

LogLevel stderrLevel() {
    return state().stderrLevel;
}

// Closes the current file first, so a failed open leaves no file at all. An empty path just closes
// and counts as success.
bool openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.path = path;
    s.fileBytes = 0;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    if (s.file) {
        // Bytes from earlier runs count towards the limit; the seek is needed because the initial
        // position in append mode is implementation-defined.
        std::fseek(s.file, 0, SEEK_END);
        const long size = std::ftell(s.file);
        s.fileBytes = size > 0 ? static_cast<size_t>(size) : 0;
    }
    return s.file != nullptr;
}

void closeFile() {
    openFile("");
}

}  // namespace log

LogCapture::LogCapture() {
    std::lock_guard lock(state().mutex);
    state().captures.push_back(this);
}

// Taking the lock keeps another thread's write from appending to a capture that is going away.
LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    auto& c = state().captures;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == this) {
            c.erase(c.begin() + static_cast<long>(i));
            break;
        }
}

// Counts matching lines, not occurrences; an empty needle matches every line at or above the
// level.
int LogCapture::count(std::string_view needle, LogLevel atLeast) const {
    // Under the log's lock: another thread (the ad network's, the host reader's) may be
    // appending a line right now.
    std::lock_guard lock(state().mutex);
    int n = 0;
    for (const Line& l : lines_)
        if (l.level >= atLeast && l.text.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
