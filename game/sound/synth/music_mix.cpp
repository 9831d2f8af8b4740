#include "game/sound/synth/music_mix.hpp"

#include <algorithm>
#include <cmath>

namespace hoop::synth {

LoopMix::LoopMix(double bpm, int bars, int beatsPerBar, double tailSeconds)
    : bpm_(bpm),
      loopFrames_(static_cast<size_t>(std::llround(bars * beatsPerBar * 60.0 / bpm * kSampleRate))),
      totalFrames_(loopFrames_ + framesFor(tailSeconds)),
      tailFrames_(framesFor(tailSeconds)) {}

LoopMix::LoopMix(double bpm, size_t loopFrames, size_t totalFrames)
    : bpm_(bpm),
      loopFrames_(loopFrames),
      totalFrames_(std::max(loopFrames, totalFrames)),
      tailFrames_(totalFrames_ - loopFrames) {}

size_t LoopMix::frameAt(double beat) const {
    return static_cast<size_t>(std::llround(std::max(0.0, beat) * 60.0 / bpm_ * kSampleRate));
}

int LoopMix::addBus(Placement placement) {
    buses_.push_back({placement, Samples(totalFrames_, 0.0f)});
    return static_cast<int>(buses_.size()) - 1;
}

std::span<float> LoopMix::at(int id, double beat) {
    return from(bus(id), frameAt(beat));
}

void LoopMix::addPart(int id, double beat, std::span<const float> part) {
    addPartAt(id, frameAt(beat), part);
}

void LoopMix::addPartAt(int id, size_t frame, std::span<const float> part) {
    std::span<float> dst = from(bus(id), frame);
    const size_t n = std::min(dst.size(), part.size());
    for (size_t i = 0; i < n; ++i)
        dst[i] += part[i];
}

Samples LoopMix::partBuffer(double beats) const {
    return Samples(frameAt(beats) + tailFrames_, 0.0f);
}

void LoopMix::duckOnBeats(int id, float depth, float recoverSeconds) {
    Samples& s = bus(id);
    const double beatFrames = 60.0 / bpm_ * kSampleRate;
    const float fall = decayFactor(recoverSeconds);
    float dip = 0;
    size_t nextBeat = 0;
    double beat = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == nextBeat) {
            dip = depth;
            beat += 1;
            nextBeat = static_cast<size_t>(std::llround(beat * beatFrames));
        }
        s[i] *= 1.0f - dip;
        dip *= fall;
    }
}

KeptSamples keepInSteps(std::span<const float> samples) {
    KeptSamples kept;
    float peak = 0;
    size_t used = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        float v = std::isfinite(samples[i]) ? std::fabs(samples[i]) : 0.0f;
        if (v > 0) used = i + 1;
        peak = std::max(peak, v);
    }
    if (peak == 0) return kept;
    kept.step = peak / 32767.0f;
    // Past the last sample that is at least half a step from 0, every one is 0 steps.
    const double step = kept.step;
    while (used > 0 && !(std::fabs(double{samples[used - 1]}) / step >= 0.5))
        --used;
    kept.steps.resize(used);
    for (size_t i = 0; i < used; ++i) {
        float v = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        kept.steps[i] = static_cast<std::int16_t>(
            std::clamp(std::nearbyint(double{v} / step), -32767.0, 32767.0));
    }
    while (!kept.steps.empty() && kept.steps.back() == 0)
        kept.steps.pop_back();  // a half step exactly, rounded to even
    return kept;
}

std::vector<std::int16_t> LoopMix::mixdown(float roomSize, float roomWet, float peakLevel) {
    Samples left(totalFrames_, 0.0f), right(totalFrames_, 0.0f), send(totalFrames_, 0.0f);
    for (Bus& b : buses_) {
        foldTail(b.samples, loopFrames_);
        // Constant-power pan.
        float angle = (std::clamp(b.placement.pan, -1.0f, 1.0f) + 1.0f) * 0.125f;  // turns
        float gl = b.placement.gain * sinTurns(angle + 0.25f);
        float gr = b.placement.gain * sinTurns(angle);
        for (size_t i = 0; i < loopFrames_; ++i) {
            float v = b.samples[i];
            left[i] += gl * v;
            right[i] += gr * v;
            send[i] += b.placement.room * v;
        }
    }
    // The room hears one period of the loop and rings on into the tail, which is then
    // folded back: the echo of the loop's end sounds over its start. (The room works at
    // half the rate, so this is exact for a loop of an even number of frames, as both
    // tracks are: 1 411 200 and 1 323 000.)
    Samples wetLeft(totalFrames_, 0.0f), wetRight(totalFrames_, 0.0f);
    Room room(roomSize, 0.4f, 1.0f);
    room.processHalfRate(send, wetLeft, wetRight, roomWet);
    // The echo as a stream keeps it between times round the loop.
    for (Samples* wet : {&wetLeft, &wetRight}) {
        std::span<float> echo = std::span(*wet).subspan(loopFrames_);
        const KeptSamples kept = keepInSteps(echo);
        for (size_t i = 0; i < echo.size(); ++i)
            echo[i] = kept.at(i);
    }
    foldTail(wetLeft, loopFrames_);
    foldTail(wetRight, loopFrames_);
    left.resize(loopFrames_);
    right.resize(loopFrames_);
    for (size_t i = 0; i < loopFrames_; ++i) {
        left[i] += wetLeft[i];
        right[i] += wetRight[i];
    }
    float p = std::max(peak(left), peak(right));
    float g = p > 0 ? peakLevel / p : 1.0f;
    std::vector<std::int16_t> out(loopFrames_ * 2);
    for (size_t i = 0; i < loopFrames_; ++i) {
        out[2 * i] = toSample16(left[i] * g);
        out[2 * i + 1] = toSample16(right[i] * g);
    }
    return out;
}

}  // namespace hoop::synth
