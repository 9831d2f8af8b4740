#pragma once
// Inside the audio layer: standard error sent to /dev/null for the life of one object.
// When the default device cannot be opened (no sound card, no sound server), libasound,
// SDL and OpenAL each print several lines on standard error. The system says it once, in
// its own words, so their lines are kept out for the length of the open call (a line
// another thread writes meanwhile is lost there; the log file keeps it).
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace eng::audio_detail {

class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace eng::audio_detail
