/*
 * Collects per-frame timings in memory and writes them out as text lines of five fields. Objects
 * come only from open(), which hands the opened file to the private constructor; the destructor
 * flushes before closing it. After the first write error the recorder still accepts frames but
 * discards them, so the game runs on undisturbed.
 */
#include "app/frame_times.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace hoop::app {

namespace {
double msBetween(FrameTimeRecorder::Clock::time_point a, FrameTimeRecorder::Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}
}  // namespace

std::unique_ptr<FrameTimeRecorder> FrameTimeRecorder::open(const std::string& path,
                                                           std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::fputs("# frame start_ms work_ms interval_ms scene\n", f);
    return std::unique_ptr<FrameTimeRecorder>(new FrameTimeRecorder(f));
}

FrameTimeRecorder::FrameTimeRecorder(std::FILE* file) : file_(file) {
    lines_.reserve(kBlockFrames);
}

FrameTimeRecorder::~FrameTimeRecorder() {
    flush();
    std::fclose(file_);
}

void FrameTimeRecorder::frame(Clock::time_point start, Clock::time_point presented,
                              const std::string& scene) {
    // The first frame is its own reference, so its start and interval are both 0.
    if (count_ == 0) first_ = previous_ = start;
    Line& l = lines_.emplace_back();
    l.startMs = msBetween(first_, start);
    l.workMs = msBetween(start, presented);
    l.intervalMs = msBetween(previous_, start);
    // A name with a space would break the line into more fields: spaces become '_'.
    size_t n = std::min(scene.size(), sizeof l.scene - 1);
    // At most 31 characters are copied, which leaves room for the terminator.
    for (size_t i = 0; i < n; ++i)
        l.scene[i] = scene[i] == ' ' ? '_' : scene[i];
    l.scene[n] = '\0';
    previous_ = start;
    ++count_;
    if (lines_.size() == kBlockFrames) flush();
}

bool FrameTimeRecorder::flush() {
    for (const Line& l : lines_) {
        // The frame number runs on across blocks: the second full block starts at 4096. An empty
        // scene name becomes "-" to keep the field count.
        if (!failed_ && std::fprintf(file_, "%lld %.3f %.3f %.3f %s\n", written_, l.startMs,
                                     l.workMs, l.intervalMs, l.scene[0] ? l.scene : "-") < 0) {
            failed_ = true;
            std::cerr << "hooprush: --frame-times: the file could not be written\n";
        }
        ++written_;
    }
    // Clearing keeps the reserved capacity, so the next block needs no allocation.
    lines_.clear();
    // fprintf may only fill the stream's buffer, so an error such as a full disk can first appear
    // here.
    if (!failed_ && std::fflush(file_) != 0) {
        failed_ = true;
        std::cerr << "hooprush: --frame-times: the file could not be written\n";
    }
    return !failed_;
}

}  // namespace hoop::app
