/*
 * Adds up game time and real time frame by frame, and measures the real time between frames.
 */
#include "engine/core/time.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

void Time::setTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0) {
        log::warningf("time scale %g refused (must be a finite number >= 0); keeping %g",
                      static_cast<double>(scale), static_cast<double>(timeScale_));
        return;
    }
    timeScale_ = scale;
}

void Time::beginFrame(double realDelta) {
    // One NaN would stay in both totals for good, so bad deltas count as zero.
    if (!std::isfinite(realDelta) || realDelta < 0) realDelta = 0;
    ++frameCount_;
    unscaledDelta_ = realDelta;
    unscaledTime_ += realDelta;
    // With the default cap, a 2 s stall at scale 0.5 moves time_ by 1/6 s.
    delta_ = std::min(realDelta, static_cast<double>(maximumDeltaTime_)) * timeScale_;
    time_ += delta_;
}

RealClock::RealClock() = default;

double RealClock::nextFrameDelta() {
    using namespace std::chrono;
    std::int64_t now = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    if (first_) {
        // With no earlier reading, now - last_ would be the clock's whole value.
        first_ = false;
        last_ = now;
        return 1.0 / 60.0;
    }
    double d = static_cast<double>(now - last_) * 1e-9;
    last_ = now;
    return d;
}

}  // namespace eng
