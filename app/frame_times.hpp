#pragma once
// The frame-time recorder of `--frame-times FILE`: one line per windowed frame, for
// scripts/bench_report.py's first-seconds histogram.
//
//   # frame start_ms work_ms interval_ms scene
//   0 0.000 41.520 0.000 StartScene
//   1 41.902 3.118 41.902 StartScene
//
// start_ms: when the frame began, from the first frame; work_ms: from its start until the
// picture was handed to the window (the engine frame and the present: what must fit in a
// 60 Hz frame); interval_ms: from the previous frame's start (the work plus any wait for
// the display). scene: the active scene when the frame ended.
//
// Lines are kept in a block reserved up front and written out when it fills and at the
// end, so recording allocates nothing per frame and writes no file on the frame path.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace hoop::app {

class FrameTimeRecorder {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kBlockFrames = 4096;

    // Null, with the reason in `error`, when the file cannot be written.
    static std::unique_ptr<FrameTimeRecorder> open(const std::string& path, std::string& error);
    ~FrameTimeRecorder();
    FrameTimeRecorder(const FrameTimeRecorder&) = delete;
    FrameTimeRecorder& operator=(const FrameTimeRecorder&) = delete;

    // One frame: its start, the moment its picture was handed over, and the scene then
    // (its first 31 characters are kept).
    void frame(Clock::time_point start, Clock::time_point presented, const std::string& scene);
    // Writes what is kept (also done when full and on destruction). False after a write
    // error, which is then reported once on standard error.
    bool flush();
    long long frames() const { return count_; }

private:
    explicit FrameTimeRecorder(std::FILE* file);
    struct Line {
        double startMs, workMs, intervalMs;
        char scene[32];
    };
    std::FILE* file_;
    std::vector<Line> lines_;
    Clock::time_point first_{}, previous_{};
    long long count_ = 0, written_ = 0;
    bool failed_ = false;
};

}  // namespace hoop::app
