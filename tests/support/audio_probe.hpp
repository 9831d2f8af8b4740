#pragma once
// Helpers for tests that listen to the loopback mix: test tones, and measures of a
// captured stereo buffer (interleaved left, right) over a window of time.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace hr::test {

// A mono sine tone with 5 ms fades at both ends (no clicks).
inline eng::ClipPtr toneClip(std::string name, double hz, double seconds, double amplitude = 0.5,
                             int rate = 44100) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<float> s(frames);
    const double fade = 0.005 * rate;
    for (size_t i = 0; i < frames; ++i) {
        double env = std::min(
            {1.0, static_cast<double>(i) / fade, static_cast<double>(frames - 1 - i) / fade});
        s[i] = static_cast<float>(
            amplitude * env * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return eng::AudioClip::fromFloat(std::move(name), 1, rate, std::move(s));
}

// A tone whose loudness grows linearly from `from` to `to` over its length, so the level
// heard tells how far into the clip playback is.
inline eng::ClipPtr rampClip(std::string name, double seconds, double from, double to,
                             double hz = 330, int rate = 44100) {
    auto frames = static_cast<size_t>(std::llround(seconds * rate));
    std::vector<std::int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) {
        double k = static_cast<double>(i) / static_cast<double>(frames);
        double a = from + (to - from) * k;
        s[i] = static_cast<std::int16_t>(
            32767.0 * a * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    }
    return eng::AudioClip::fromInt16(std::move(name), 1, rate, std::move(s));
}

struct Window {
    size_t begin = 0;
    size_t end = 0;  // frames, end exclusive
};

inline Window window(std::span<const float> stereo, int rate, double fromSeconds,
                     double toSeconds) {
    size_t frames = stereo.size() / 2;
    auto at = [&](double t) {
        return std::min(frames, static_cast<size_t>(std::max(0.0, t) * rate));
    };
    return {at(fromSeconds), at(toSeconds)};
}

// Root mean square of the left channel in [from, to) seconds of the capture.
inline double rms(std::span<const float> stereo, int rate, double from, double to) {
    Window w = window(stereo, rate, from, to);
    if (w.end <= w.begin) return 0;
    double sum = 0;
    for (size_t i = w.begin; i < w.end; ++i)
        sum += stereo[2 * i] * stereo[2 * i];
    return std::sqrt(sum / static_cast<double>(w.end - w.begin));
}

// Amplitude of the `hz` component of the left channel in [from, to) (Goertzel).
inline double toneAmplitude(std::span<const float> stereo, int rate, double hz, double from,
                            double to) {
    Window w = window(stereo, rate, from, to);
    if (w.end <= w.begin) return 0;
    double coeff = 2 * std::cos(2 * std::numbers::pi * hz / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = w.begin; i < w.end; ++i) {
        double s0 = stereo[2 * i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(w.end - w.begin);
}

inline bool allZero(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(), [](float s) { return s == 0.0f; });
}

// Seconds from the capture start to the last sample louder than `threshold`.
inline double lastSoundAt(std::span<const float> stereo, int rate, float threshold = 1e-4f) {
    for (size_t i = stereo.size(); i-- > 0;)
        if (std::fabs(stereo[i]) > threshold) return static_cast<double>(i / 2) / rate;
    return 0;
}

// What the streams of a streamed test clip were asked for.
struct StreamLog {
    std::atomic<int> opened{0};
    std::atomic<size_t> framesRead{0};
};

// The frames of an ordinary 16-bit clip handed out in order, as a streamed clip's stream
// would make them (looping past the end), with a log of what was asked.
class SamplesStream final : public eng::PcmStream {
public:
    SamplesStream(std::shared_ptr<const std::vector<std::int16_t>> samples, int channels,
                  std::shared_ptr<StreamLog> log)
        : samples_(std::move(samples)),
          channels_(static_cast<size_t>(channels)),
          log_(std::move(log)) {}
    bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop) override {
        if (stop) return false;
        const size_t frames = samples_->size() / channels_;
        for (size_t k = 0; k < out.size() / channels_; ++k) {
            for (size_t c = 0; c < channels_; ++c)
                out[k * channels_ + c] = (*samples_)[at_ * channels_ + c];
            at_ = (at_ + 1) % frames;
        }
        log_->framesRead += out.size() / channels_;
        return true;
    }
    void seek(size_t frame) override { at_ = frame % (samples_->size() / channels_); }

private:
    std::shared_ptr<const std::vector<std::int16_t>> samples_;
    size_t channels_;
    std::shared_ptr<StreamLog> log_;
    size_t at_ = 0;
};

// The same sound as `whole` (16-bit; float clips are rounded to 16 bits first) as a
// streamed clip.
inline eng::ClipPtr streamedCopy(const eng::ClipPtr& whole,
                                 std::shared_ptr<StreamLog> log = nullptr) {
    auto samples = std::make_shared<std::vector<std::int16_t>>();
    if (whole->format() == eng::SampleFormat::Int16) {
        auto s = whole->samples16();
        samples->assign(s.begin(), s.end());
    } else {
        for (float v : whole->samplesFloat())
            samples->push_back(
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    if (!log) log = std::make_shared<StreamLog>();
    const int channels = whole->channels();
    return eng::AudioClip::streamed(whole->name() + " (streamed)", channels, whole->sampleRate(),
                                    whole->frames(), [samples, channels, log] {
                                        ++log->opened;
                                        return std::make_unique<SamplesStream>(samples, channels,
                                                                               log);
                                    });
}

// `clip` rounded to 16 bits, as an ordinary clip (what streamedCopy streams).
inline eng::ClipPtr asInt16(const eng::ClipPtr& clip) {
    if (clip->format() == eng::SampleFormat::Int16) return clip;
    std::vector<std::int16_t> s;
    for (float v : clip->samplesFloat())
        s.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    return eng::AudioClip::fromInt16(clip->name(), clip->channels(), clip->sampleRate(),
                                     std::move(s));
}

}  // namespace hr::test
