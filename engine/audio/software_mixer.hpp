#pragma once
// Inside the audio layer: the engine's own mixer, a backend that mixes its voices into
// a float stereo buffer when asked (render). A sound output (sdl_audio_backend.cpp) asks
// from its own thread; the loopback device asks after each frame.
//
// It plays the clips' own samples (no copy of them is made), resampled linearly to the
// mix rate at the voice's pitch; a mono clip is heard from both sides at 1/sqrt(2) (the
// power of a centred source), a stereo one side to side. Streamed clips play through a
// ClipStreamer each: a device that finds no chunk ready plays that voice as silence and
// goes on where it was once the worker catches up; a loopback mix waits for the worker
// instead (up to a generous bound), so what it renders is what the clip holds.
//
// Thread-safe: the control calls (main thread) and render (the device's thread) take
// one lock; render allocates nothing and never frees a clip or joins a stream's worker.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/clip_streamer.hpp"

namespace eng::audio_detail {

class SoftwareMixer : public AudioBackend {
public:
    // `waitForStreams`: a loopback mix, which waits for a stream's worker rather than
    // play a gap.
    SoftwareMixer(std::string name, int voices, int sampleRate, bool waitForStreams);
    ~SoftwareMixer() override;

    std::string name() const override { return name_; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    int sampleRate() const override { return sampleRate_; }

    bool start(int voice, const ClipPtr& clip, bool loop, float gain, float pitch) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setGain(int voice, float gain) override;
    void setPitch(int voice, float pitch) override;
    void setLooping(int voice, bool loop) override;
    double position(int voice) const override;
    void seek(int voice, double seconds) override;
    bool finished(int voice) const override;
    // Overwrites `frames` (interleaved stereo) with the next frames.size() / 2 frames of
    // the mix. Samples are not clamped: a loud mix goes past 1.
    bool render(std::span<float> frames) override;
    void preload(const ClipPtr& clip) override;

    // The highest gain a voice plays at (louder asks are held there).
    static constexpr float kMaxGain = 16.0f;

protected:
    // Before anything plays (a device learns its rate once open).
    void setSampleRate(int rate) { sampleRate_ = rate > 0 ? rate : sampleRate_; }

private:
    struct Voice {
        ClipPtr clip;  // held while the voice has it; set and cleared on the control side
        const std::int16_t* s16 = nullptr;
        const float* f32 = nullptr;
        size_t frames = 0;
        int channels = 1;
        int clipRate = 44100;
        float gain = 1, pitch = 1;
        bool loop = false, playing = false, paused = false, ended = false;
        double at = 0;  // a clip in memory: the position, in frames of the clip

        // A streamed clip: the two frames the output lies between, taken from chunks.
        std::unique_ptr<ClipStreamer> stream;
        ClipStreamer::Chunk chunk;
        size_t chunkRead = 0;  // frames of `chunk` taken
        bool chunkHeld = false;
        float frame[2][2] = {};  // [0] the frame at or before the output, [1] the next
        size_t frameIndex[2] = {};
        int held = 0;            // how many of frame[] are filled
        bool nextIsEnd = false;  // frame[1] is the silence after a clip that ends
        double frac = 0;         // between frame[0] and frame[1]
        size_t startFrame = 0;   // where the stream began (the position until it plays)
    };
    enum class Fetch { Got, Starved, End };

    void mixVoice(Voice& v, float* out, size_t frames);
    void mixStream(Voice& v, float* out, size_t frames);
    Fetch fetch(Voice& v, float* frame, size_t& index);
    double positionOf(const Voice& v) const;  // frames of the clip
    // A new stream for a streamed voice from `frame`, keeping its other settings.
    void restartStream(int voice, size_t frame, bool loop);

    const std::string name_;
    int sampleRate_;
    const bool waitForStreams_;
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
};

}  // namespace eng::audio_detail
