#pragma once
// Game time and real time of the engine.
//
// Each frame the clock reports the real time since the last frame (a virtual clock in
// headless runs: 1/60 s unless set otherwise). From it:
//   unscaledDeltaTime = real delta
//   deltaTime         = min(real delta, maximumDeltaTime) * timeScale
//   time             += deltaTime
// Fixed steps of fixedDeltaTime (0.02) game seconds are taken from an accumulator of
// deltaTime, so at time scale 0 none run. Inside FixedUpdate, deltaTime() reads
// fixedDeltaTime and time() reads the fixed-step time.
#include <cstdint>

namespace eng {

class Time {
public:
    float time() const { return static_cast<float>(inFixedStep_ ? fixedTime_ : time_); }
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : static_cast<float>(delta_); }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    float timeScale() const { return timeScale_; }
    // Negative, NaN or infinite scales are refused with a warning.
    void setTimeScale(float scale);
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float maximumDeltaTime() const { return maximumDeltaTime_; }
    void setMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    // Frames begun so far; the first frame is frame 1.
    std::uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Full-precision values for the engine's own bookkeeping (waits, tweens).
    double frameTimeExact() const { return time_; }
    double unscaledTimeExact() const { return unscaledTime_; }
    double frameDeltaExact() const { return delta_; }
    double unscaledDeltaExact() const { return unscaledDelta_; }

private:
    friend class Engine;
    void beginFrame(double realDelta);

    double time_ = 0;
    double unscaledTime_ = 0;
    double delta_ = 0;
    double unscaledDelta_ = 0;
    double fixedTime_ = 0;
    double fixedAccumulator_ = 0;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = 0.02f;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

// Where real frame time comes from.
class Clock {
public:
    virtual ~Clock() = default;
    // Real seconds since the previous call (the first call: one frame's worth).
    virtual double nextFrameDelta() = 0;
};

// A fixed real delta per frame: every headless run and every test.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double frameSeconds = 1.0 / 60.0) : frame_(frameSeconds) {}
    double nextFrameDelta() override { return frame_; }
    void setFrameSeconds(double s) { frame_ = s; }
    double frameSeconds() const { return frame_; }

private:
    double frame_;
};

// The wall clock (windowed runs).
class RealClock final : public Clock {
public:
    RealClock();
    double nextFrameDelta() override;

private:
    std::int64_t last_ = 0;
    bool first_ = true;
};

}  // namespace eng
