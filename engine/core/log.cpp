#include "engine/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace eng {
namespace {

struct LogState {
    std::mutex mutex;  // the ad network's thread may log too
    LogLevel stderrLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    std::vector<LogCapture*> captures;

    LogState() {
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
    va_copy(copy, ap);
    int n = std::vsnprintf(stackBuf, sizeof stackBuf, fmt, copy);
    va_end(copy);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof stackBuf) {
        log::write(level, std::string_view(stackBuf, static_cast<size_t>(n)));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    big.resize(static_cast<size_t>(n));
    log::write(level, big);
}

}  // namespace

namespace log {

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

void write(LogLevel level, std::string_view message) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    for (LogCapture* c : s.captures)
        c->lines_.push_back({level, std::string(message)});
    if (level >= s.stderrLevel && s.stderrLevel != LogLevel::Off) {
        std::fprintf(stderr, "hooprush %s: %.*s\n", levelName(level),
                     static_cast<int>(message.size()), message.data());
    }
    if (s.file) {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        std::fprintf(s.file, "%s %-7s %.*s\n", stamp, levelName(level),
                     static_cast<int>(message.size()), message.data());
        std::fflush(s.file);
    }
}

void writef(LogLevel level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vwrite(level, fmt, ap);
    va_end(ap);
}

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

bool openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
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

LogCapture::~LogCapture() {
    std::lock_guard lock(state().mutex);
    auto& c = state().captures;
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] == this) {
            c.erase(c.begin() + static_cast<long>(i));
            break;
        }
}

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
