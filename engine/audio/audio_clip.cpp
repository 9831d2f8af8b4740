/*
 * Creates audio clips from ready samples, from a generator or from a stream opener, and makes the
 * samples of lazy clips on demand. Each factory has the shape checked before shell() builds the
 * clip, then adds its own source of sound. ready_ starts out true, so the lazy and streamed
 * factories clear it; the sample accessors all go through load(), which runs the generator once
 * and then sets ready_ for other threads.
 */
#include "engine/audio/audio_clip.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace eng {
namespace {

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    // The increment is atomic, so clips created on different threads get different numbers; the
    // first is 1.
    return ++counter;
}

}  // namespace

bool AudioClip::checkShape(const std::string& name, int channels, int sampleRate,
                           std::size_t sampleCount) {
    // Comes first because the remainder below divides by channels, which must not be 0.
    if (channels != 1 && channels != 2) {
        log::errorf("audio clip \"%s\": %d channels; only mono and stereo are played", name.c_str(),
                    channels);
        return false;
    }
    if (sampleRate < 1000 || sampleRate > 192000) {
        log::errorf("audio clip \"%s\": sample rate %d Hz is outside 1000..192000", name.c_str(),
                    sampleRate);
        return false;
    }
    // Five samples in stereo leave one over and are refused. No samples at all pass and make an
    // empty clip.
    if (sampleCount % static_cast<std::size_t>(channels) != 0) {
        log::errorf("audio clip \"%s\": %zu samples is not a whole number of %d-channel frames",
                    name.c_str(), sampleCount, channels);
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> AudioClip::shell(std::string name, int channels, int sampleRate,
                                            SampleFormat format, std::size_t frames) {
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->sampleRate_ = sampleRate;
    clip->format_ = format;
    clip->frames_ = frames;
    clip->serial_ = nextSerial();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples) {
    if (!checkShape(name, channels, sampleRate, samples.size())) return nullptr;
    auto clip = shell(std::move(name), channels, sampleRate, SampleFormat::Int16,
                      samples.size() / static_cast<std::size_t>(channels));
    clip->int16_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples) {
    if (!checkShape(name, channels, sampleRate, samples.size())) return nullptr;
    std::size_t bad = 0;
    for (float& s : samples)
        if (!std::isfinite(s)) {
            // Changes the function's own vector, before it is moved into the clip.
            s = 0;
            ++bad;
        }
    if (bad > 0)
        log::warningf("audio clip \"%s\": %zu samples were NaN or infinite; played as silence",
                      name.c_str(), bad);
    auto clip = shell(std::move(name), channels, sampleRate, SampleFormat::Float32,
                      samples.size() / static_cast<std::size_t>(channels));
    clip->float_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::lazyInt16(std::string name, int channels, int sampleRate,
                                                std::size_t frames, Int16Generator generate) {
    // A frame count times the channels is always whole frames, so only the channels and the rate
    // can fail here.
    if (!checkShape(name, channels, sampleRate, frames * static_cast<std::size_t>(channels)))
        return nullptr;
    if (!generate) {
        log::errorf("audio clip \"%s\": a lazy clip needs a generator", name.c_str());
        return nullptr;
    }
    auto clip = shell(std::move(name), channels, sampleRate, SampleFormat::Int16, frames);
    clip->generate_ = std::move(generate);
    // From here load() no longer returns early but calls the generator.
    clip->ready_.store(false, std::memory_order_release);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::lazyInt16(std::string name, int channels, int sampleRate,
                                                Int16Generator generate) {
    // The 0 frames are a placeholder; clearing lengthKnown_ makes frames() load the clip before it
    // answers. The clip may be null when the shape or generator was refused.
    auto clip = lazyInt16(std::move(name), channels, sampleRate, 0, std::move(generate));
    if (clip) clip->lengthKnown_ = false;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::streamed(std::string name, int channels, int sampleRate,
                                               std::size_t frames, StreamOpener open) {
    if (!checkShape(name, channels, sampleRate, frames * static_cast<std::size_t>(channels)))
        return nullptr;
    // Stream positions are taken modulo the length, so a length of 0 has no meaning.
    if (!open || frames == 0) {
        log::errorf("audio clip \"%s\": a streamed clip needs frames and a stream", name.c_str());
        return nullptr;
    }
    auto clip = shell(std::move(name), channels, sampleRate, SampleFormat::Int16, frames);
    clip->open_ = std::move(open);
    clip->ready_.store(false, std::memory_order_release);
    return clip;
}

void AudioClip::load() const {
    // Clips with ready samples leave here without touching the once flag. A streamed clip leaves
    // too, with ready_ still false and its vectors empty, since it has no generator to call.
    if (ready_.load(std::memory_order_acquire) || open_) return;
    // If the generator throws, the flag stays unset and the exception reaches the caller;
    // generate_ is still in place, so a later call tries again.
    std::call_once(loadOnce_, [this] {
        std::vector<std::int16_t> samples = generate_();
        // Releases whatever the generator had captured, as it will not run again.
        generate_ = nullptr;
        // Written before ready_ is released, read after it (or after call_once) is seen.
        if (!lengthKnown_) frames_ = samples.size() / static_cast<std::size_t>(channels_);
        // Four stereo frames expect 8 values, so 6 get two zeros added. With an unknown length, 7
        // stereo values count as 3 frames and the last value is cut.
        std::size_t expected = frames_ * static_cast<std::size_t>(channels_);
        if (samples.size() != expected) {
            log::errorf("audio clip \"%s\": its generator made %zu samples instead of %zu",
                        name_.c_str(), samples.size(), expected);
            samples.resize(expected, 0);
        }
        int16_ = std::move(samples);
        // Must stay last: a thread that sees true skips call_once and reads the samples without
        // waiting.
        ready_.store(true, std::memory_order_release);
    });
}

std::span<const std::int16_t> AudioClip::samples16() const {
    load();
    return int16_;
}

std::span<const float> AudioClip::samplesFloat() const {
    // Lazy clips are 16-bit, so for them this still runs the generator yet returns an empty span.
    load();
    return float_;
}

const void* AudioClip::data() const {
    // Loading first matters for the pointer, which would otherwise come from a vector that load()
    // later replaces.
    load();
    return format_ == SampleFormat::Int16 ? static_cast<const void*>(int16_.data())
                                          : static_cast<const void*>(float_.data());
}

std::size_t AudioClip::byteSize() const {
    load();
    // Counts bytes over all channels: 4 stereo frames are 16 bytes as 16-bit integers and 32 as
    // floats.
    return format_ == SampleFormat::Int16 ? int16_.size() * sizeof(std::int16_t)
                                          : float_.size() * sizeof(float);
}

}  // namespace eng
