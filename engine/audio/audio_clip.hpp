#pragma once
// A sound: interleaved PCM samples (mono or stereo, 16-bit integers or 32-bit floats) at
// one sample rate, with a name for messages.
//
// A clip is immutable once its samples exist. A lazy clip knows its shape (channels,
// rate, length) up front and makes its samples on first use: the first time a mixing
// device plays it, or the first call of samples16()/samplesFloat(). Game logic that only
// asks "is this clip playing, how long is it" never pays for the samples, and the pure
// null audio mode never makes them at all. A lazy clip made without a length learns it
// from its samples: asking its length makes them (a null device playing it does), and a
// clip nothing ever plays costs nothing.
//
// A streamed clip (long music) never holds its samples at all: it knows its shape and
// opens a PcmStream that makes its frames in order, a piece at a time. A mixing device
// plays it through a ClipStreamer (clip_streamer.hpp), a few chunks ahead on a worker;
// the null device only keeps its time and never opens it.
//
// Clips are shared: sources hold them through std::shared_ptr, and a device keeps its copy
// of the samples (an OpenAL buffer) for as long as the clip lives.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/io/resources.hpp"

namespace eng {

enum class SampleFormat { Int16, Float32 };

// The frames of a streamed clip, made in order (16-bit, interleaved). One thread at a time.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    // Fills `out` (whole frames) with the next frames from the stream's position, going on
    // from frame 0 past the clip's end. False, with `out` partly written, when `stop` was
    // set first: a stream checks it between the pieces it makes.
    virtual bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop) = 0;
    // The next read starts at `frame` (taken modulo the clip's length).
    virtual void seek(std::size_t frame) = 0;
};

class AudioClip final : public Resource {
public:
    // Makes the samples of a lazy clip: exactly frames * channels values are expected;
    // a generator that returns another count is padded with silence or cut (with an
    // error line).
    using Int16Generator = std::function<std::vector<std::int16_t>()>;

    // Each returns nullptr, after an error line naming the clip, when the shape is bad:
    // channels other than 1 or 2, a sample rate outside 1000..192000, or a sample count
    // that is not a whole number of frames. Float samples that are NaN or infinite
    // become 0 (one warning per clip).
    static std::shared_ptr<AudioClip> fromInt16(std::string name, int channels, int sampleRate,
                                                std::vector<std::int16_t> samples);
    static std::shared_ptr<AudioClip> fromFloat(std::string name, int channels, int sampleRate,
                                                std::vector<float> samples);
    static std::shared_ptr<AudioClip> lazyInt16(std::string name, int channels, int sampleRate,
                                                std::size_t frames, Int16Generator generate);
    // A lazy clip whose length is that of whatever its generator makes (a trailing
    // part frame is dropped).
    static std::shared_ptr<AudioClip> lazyInt16(std::string name, int channels, int sampleRate,
                                                Int16Generator generate);
    // A streamed 16-bit clip of `frames` frames; `open` makes a stream at frame 0 each
    // time one plays it. nullptr (an error line) for a bad shape, no frames or no opener.
    using StreamOpener = std::function<std::unique_ptr<PcmStream>()>;
    static std::shared_ptr<AudioClip> streamed(std::string name, int channels, int sampleRate,
                                               std::size_t frames, StreamOpener open);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    SampleFormat format() const { return format_; }
    // Makes the samples first when the length is not known yet.
    std::size_t frames() const {
        if (!lengthKnown_) load();
        return frames_;
    }
    // Length in seconds at pitch 1.
    float length() const { return static_cast<float>(lengthSeconds()); }
    double lengthSeconds() const { return static_cast<double>(frames()) / sampleRate_; }
    // A process-wide number unique to this clip (never reused, unlike its address).
    std::uint64_t serial() const { return serial_; }

    // Whether the samples exist yet (always true for a clip that is not lazy, never for
    // a streamed one).
    bool loaded() const { return ready_.load(std::memory_order_acquire); }
    bool isStreamed() const { return static_cast<bool>(open_); }
    // A new stream of a streamed clip at its frame 0; nullptr for any other clip.
    std::unique_ptr<PcmStream> openStream() const { return open_ ? open_() : nullptr; }
    // Makes the samples of a lazy clip now; nothing for a loaded or streamed one. Safe from
    // several threads (a start-up worker may make music while the game runs): the first
    // call makes them, any other waits until they are made. A generator must not ask
    // for its own clip's samples.
    void load() const;
    // The samples, interleaved; empty when the clip is of the other format or streamed.
    // Loads first.
    std::span<const std::int16_t> samples16() const;
    std::span<const float> samplesFloat() const;
    // Raw bytes of the samples for a device upload. Loads first.
    const void* data() const;
    std::size_t byteSize() const;

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    AudioClip() = default;
    // A clip of this shape with its name and serial, no samples yet.
    static std::shared_ptr<AudioClip> shell(std::string name, int channels, int sampleRate,
                                            SampleFormat format, std::size_t frames);
    static bool checkShape(const std::string& name, int channels, int sampleRate,
                           std::size_t sampleCount);

    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    SampleFormat format_ = SampleFormat::Int16;
    mutable std::size_t frames_ = 0;  // written once by load() while the length is unknown
    bool lengthKnown_ = true;         // set once at creation; frames_ is then final
    std::uint64_t serial_ = 0;
    // Filled once; mutable because loading a lazy clip does not change what it is.
    mutable std::vector<std::int16_t> int16_;
    mutable std::vector<float> float_;
    mutable Int16Generator generate_;
    StreamOpener open_;
    mutable std::once_flag loadOnce_;
    mutable std::atomic<bool> ready_{true};
};

using ClipPtr = std::shared_ptr<AudioClip>;

}  // namespace eng
