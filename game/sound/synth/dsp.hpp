#pragma once
// The building blocks every synthesized sound of the game is made of: oscillators,
// noise, filters, decaying resonant modes, envelopes and buffer finishing.
//
// Everything runs on floats at one rate (kSampleRate), is deterministic (noise comes
// from a seeded eng::Random), and costs a handful of multiplies per sample: the effects
// are all made at start-up, so no libm call (sin, exp, floor) is made per sample.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/random.hpp"

namespace hoop::synth {

inline constexpr int kSampleRate = 44100;
inline constexpr float kInvRate = 1.0f / kSampleRate;
inline constexpr double kTwoPi = 6.283185307179586476925;

using Samples = std::vector<float>;

inline size_t framesFor(double seconds) {
    return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kSampleRate + 0.5);
}
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float noteHz(float midi) {
    return 440.0f * std::exp2((midi - 69.0f) / 12.0f);
}

// Sub-span from `start` (clamped): where a note starting at frame `start` writes.
inline std::span<float> from(Samples& s, size_t start) {
    return start >= s.size() ? std::span<float>{} : std::span<float>(s).subspan(start);
}
inline std::span<float> from(std::span<float> s, size_t start) {
    return start >= s.size() ? std::span<float>{} : s.subspan(start);
}

// sin(2*pi*turns), within 4e-6, for |turns| < 1e6. A polynomial, not std::sin: it is
// called for nearly every sample of every voice, and libm calls (floor included, which
// plain x86-64 cannot inline) dominated the synthesis time.
inline float sinTurns(float turns) {
    // Nearest whole turn off, by truncation (cheap) rather than std::round.
    float x = turns - static_cast<float>(static_cast<int>(turns + (turns >= 0 ? 0.5f : -0.5f)));
    // Fold [-1/2, 1/2] onto [-1/4, 1/4], where the odd series converges fast.
    if (x > 0.25f) x = 0.5f - x;
    if (x < -0.25f) x = -0.5f - x;
    float y = x * 6.2831853f;
    float y2 = y * y;
    return y * (1.0f + y2 * (-1.6666667e-1f +
                             y2 * (8.3333333e-3f + y2 * (-1.9841270e-4f + y2 * 2.7557319e-6f))));
}

// A phase in turns, kept in [0, 1) for increments in [0, 1).
struct Phase {
    float value = 0;
    float advance(float increment) {
        float now = value;
        value += increment;
        if (value >= 1.0f) value -= static_cast<float>(static_cast<int>(value));
        return now;
    }
};

// Band-limited sawtooth and square (polyBLEP): no aliasing whistles on high notes.
float blepSaw(float phase, float increment);
float blepSquare(float phase, float increment, float width = 0.5f);

// White noise in [-1, 1).
class Noise {
public:
    explicit Noise(std::uint64_t seed) : random_(seed) {}
    float next() { return random_.value() * 2.0f - 1.0f; }
    float range(float lo, float hi) { return random_.range(lo, hi); }

private:
    eng::Random random_;
};

// One-pole smoothing filter: lowpass() and highpass() of the same state.
class OnePole {
public:
    OnePole() = default;
    explicit OnePole(float cutoffHz) { setCutoff(cutoffHz); }
    void setCutoff(float hz) { a_ = 1.0f - std::exp(-static_cast<float>(kTwoPi) * hz * kInvRate); }
    float lowpass(float x) { return z_ += a_ * (x - z_); }
    float highpass(float x) { return x - lowpass(x); }

private:
    float a_ = 1;
    float z_ = 0;
};

// State-variable filter (trapezoidal): lowpass, bandpass and highpass at once. The cutoff
// may move every sample (a cheap tangent approximation, good to 0.45 of the rate).
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    Svf() = default;
    Svf(float cutoffHz, float q) { set(cutoffHz, q); }
    void set(float cutoffHz, float q);
    Out run(float x) {
        float v3 = x - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        return {v2, v1, x - k_ * v1 - v2};
    }

private:
    float k_ = 1, a1_ = 1, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// A decaying sine (one vibration mode of a struck body), made by rotating a phasor: two
// multiplies a sample. Starts at 0, so a strike has no click.
class Mode {
public:
    // decaySeconds: time to fall by 60 dB.
    Mode(float hz, float decaySeconds, float amplitude);
    float next() {
        float re = re_ * cr_ - im_ * ci_;
        float im = re_ * ci_ + im_ * cr_;
        re_ = re;
        im_ = im;
        return im_;
    }

private:
    float re_, im_ = 0, cr_, ci_;
};

// Up to 16 modes summed sample by sample: independent phasors side by side, which the
// processor overlaps (one mode per loop is bound by the multiply latency).
class ModeBank {
public:
    static constexpr int kMax = 16;
    // False (the mode is left out) when the bank is full or the mode is too high for
    // the rate.
    bool add(float hz, float decaySeconds, float amplitude);
    float next() {
        float sum = 0;
        for (int k = 0; k < count_; ++k) {
            float re = re_[k] * cr_[k] - im_[k] * ci_[k];
            float im = re_[k] * ci_[k] + im_[k] * cr_[k];
            re_[k] = re;
            im_[k] = im;
            sum += im;
        }
        return sum;
    }

private:
    float re_[kMax] = {}, im_[kMax] = {}, cr_[kMax] = {}, ci_[kMax] = {};
    int count_ = 0;
};

// A steady sine by phasor rotation: four multiplies a sample, no polynomial. Its level
// drifts by well under 1 % over the few seconds a note lasts.
class SineOsc {
public:
    explicit SineOsc(float hz, float phaseTurns = 0);
    float next() {
        float re = re_ * cr_ - im_ * ci_;
        float im = re_ * ci_ + im_ * cr_;
        re_ = re;
        im_ = im;
        return im;
    }

private:
    float re_, im_, cr_, ci_;
};

// Gain that falls by 60 dB over `seconds` when multiplied in each sample.
inline float decayFactor(float seconds) {
    return seconds <= 0 ? 0.0f : std::exp(-6.9077553f / (seconds * kSampleRate));
}

// Schroeder-style stereo room (four damped combs and two allpasses per side). Its tail
// depends only on what went in, so loops fold it back over their start.
class Room {
public:
    explicit Room(float size = 0.8f, float damping = 0.35f, float width = 1.0f);
    // Adds the room's answer to `in` (mono) into left/right, scaled by wet. Worked at
    // half the rate (a room's answer is dark anyway): half the work, and the delay lines
    // twice as long in time, a larger room.
    void processHalfRate(std::span<const float> in, std::span<float> left, std::span<float> right,
                         float wet);
    // One side only, for mono clips, also at half the rate: a quarter of the work.
    void processMono(std::span<const float> in, std::span<float> out, float wet);
    // The half-rate core of processHalfRate, for a caller that feeds the room piece by
    // piece: the stereo answer to `down` (the input already at half the rate), written
    // into left/right (the same length) and scaled by wet. Pieces in order give exactly
    // what one call over all of them gives.
    void answerHalfRate(std::span<const float> down, std::span<float> left, std::span<float> right,
                        float wet);

private:
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0;
    };
    struct Allpass {
        std::vector<float> line;
        size_t at = 0;
    };
    void side(int which, std::span<const float> in, std::span<float> answer);
    Comb combs_[2][4];
    Allpass allpasses_[2][2];
    float feedback_, damping_, width_;
};

// ---- finishing a buffer

void scale(std::span<float> s, float gain);
float peak(std::span<const float> s);
// Scales so the loudest sample is `target` (nothing for a silent buffer).
void normalize(std::span<float> s, float target);
// Short fades at both ends so the clip starts and ends on silence.
void fadeEdges(std::span<float> s, float inSeconds, float outSeconds);
// A loop made of samples [0, loop) whose tail [loop, end) is added back onto its start:
// the sound a loop makes in steady state, seamless by construction.
void foldTail(Samples& s, size_t loopFrames, size_t channels = 1);
// A loop of `loopFrames` from a longer buffer by crossfading its last `fade` frames
// (beyond the loop) into its first ones with equal power: for noise, whose tail cannot
// simply be added.
void crossfadeLoop(Samples& s, size_t loopFrames, size_t fadeFrames);
// One sample to 16 bits, clamped, rounded to nearest.
inline std::int16_t toSample16(float v) {
    // copysign rather than a branch on the sign: audio signs are a coin toss each sample.
    float x = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(x + std::copysign(0.5f, x));
}
std::vector<std::int16_t> toInt16(std::span<const float> s);

}  // namespace hoop::synth
