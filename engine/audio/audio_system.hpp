#pragma once
// The mixer: a fixed pool of voices on one of three devices.
//
//   engine.addSystem<eng::AudioSystem>(eng::AudioMode::Device);    // the game
//   engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback);  // tests that listen
//   engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);      // tests of game logic
//
//   eng::AudioDeviceOpening opening;                 // the device opens on a worker ...
//   ...                                              // ... while the window opens
//   engine.addSystem<eng::AudioSystem>(opening);     // Device mode, taking what it opened
//
// Device: the system's sound output: SDL's audio fed by the engine's own mixer, or
//   OpenAL Soft's output where SDL gives none (and on the browser build). When none can
//   be opened the game runs on the null device and says so once, in one log line.
// Loopback: the mix goes into memory instead of a speaker (the engine's mixer, or
//   OpenAL's ALC_SOFT_loopback when asked). After each frame the mix of that frame's
//   real time is rendered; startCapture() keeps it for inspection, render() mixes on
//   demand (benchmarks).
// Null: no sound and no OpenAL at all. Every voice still keeps time (real frame time
//   times pitch), loops, ends, pauses and stops, so game logic behaves as with sound.
//
// Sources take voices from the pool; when every voice is busy a one-shot or a clip takes
// the voice of the oldest one-shot. A source's own clip is never taken away for
// another: when all voices hold sources' clips, the new sound is dropped (one warning).
// Audio runs on real time: the engine's time scale does not slow or stop it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/engine.hpp"

namespace eng {

namespace audio_detail {
class AudioBackend;
}
class AudioSource;

enum class AudioMode { Device, Loopback, Null };
const char* audioModeName(AudioMode mode);

// Who mixes the voices of a device or loopback.
enum class AudioMixer {
    Engine,  // the engine's own mixer (a few hundred KiB), on SDL's output
    OpenAL,  // OpenAL Soft, on its own output
};

struct AudioConfig {
    int voices = 32;                 // 1..256
    int loopbackSampleRate = 48000;  // Hz
    // Loopback: render each frame's share of the mix after the frame. Off: only render()
    // mixes, and OpenAL's voices stand still in between.
    bool loopbackRendersEachFrame = true;
    std::string deviceName;  // Device: empty for the system's default output
    // The browser build's device is always OpenAL's; a desktop one falls back to it when
    // SDL has no output to give.
    AudioMixer mixer = AudioMixer::Engine;
};

// The system's sound output opened on a worker (finding and opening it takes
// milliseconds of start-up), for the AudioSystem made later to take. One nobody takes is
// closed when the opening goes; the browser build (one thread) opens it at the take.
class AudioDeviceOpening {
public:
    explicit AudioDeviceOpening(AudioConfig config = {});
    ~AudioDeviceOpening();
    AudioDeviceOpening(const AudioDeviceOpening&) = delete;
    AudioDeviceOpening& operator=(const AudioDeviceOpening&) = delete;

    const AudioConfig& config() const;

private:
    friend class AudioSystem;
    // The device (waiting for the worker), once; null when none could be opened.
    std::unique_ptr<audio_detail::AudioBackend> take();

    struct State;
    std::unique_ptr<State> state_;
};

class AudioSystem final : public System {
public:
    explicit AudioSystem(Engine& engine, AudioMode mode = AudioMode::Device,
                         AudioConfig config = {});
    // Device mode on the device `opening` opened (or the null device, said once, when it
    // found none), with the opening's config.
    AudioSystem(Engine& engine, AudioDeviceOpening& opening);
    ~AudioSystem() override;

    AudioMode requestedMode() const { return requested_; }
    // What it runs on: Null when the requested device could not be opened.
    AudioMode mode() const { return mode_; }
    std::string deviceName() const;
    // Frames per second of the mix; 0 on the null device.
    int sampleRate() const;

    int voiceCount() const { return static_cast<int>(voices_.size()); }
    int voicesInUse() const;

    struct VoiceInfo {
        const AudioSource* owner = nullptr;  // null for an idle voice
        const AudioClip* clip = nullptr;
        bool oneShot = false;
        bool paused = false;
        bool loop = false;
        float gain = 0;  // volume * volume scale, as sent to the device
        float pitch = 1;
        double time = 0;  // position in the clip, seconds
    };
    VoiceInfo voice(int index) const;

    // Uploads the clip to the device now rather than at its first play (and makes the
    // samples of a lazy clip). Nothing on the null device.
    void preload(const ClipPtr& clip);

    // Loopback only: mixes the next frames.size() / 2 stereo frames now (interleaved
    // left, right). False, leaving the span as it was, on any other device.
    bool render(std::span<float> frames);
    // Loopback only: keep the stereo mix rendered after each frame, up to `seconds` of
    // it (memory reserved now; a full capture stops growing, with one warning).
    void startCapture(double seconds);
    void stopCapture();
    void clearCapture() { capture_.clear(); }
    std::span<const float> captured() const { return capture_; }
    // Stereo frames captured so far.
    size_t capturedFrames() const { return capture_.size() / 2; }

    void lateFrame() override;

private:
    friend class AudioSource;

    struct Voice {
        AudioSource* owner = nullptr;
        ClipPtr clip;
        std::uint64_t order = 0;  // start order: the oldest one-shot is stolen first
        float volumeScale = 1;
        float gain = 0;  // last values sent to the backend
        float pitch = 1;
        bool loop = false;
        bool oneShot = false;
        bool paused = false;
    };

    void start(AudioDeviceOpening* opening);

    // For AudioSource.
    int startVoice(AudioSource& owner, const ClipPtr& clip, bool oneShot, float volumeScale);
    void stopVoice(int index);
    void stopAllOf(const AudioSource& owner);
    void pauseAllOf(const AudioSource& owner, bool pause);
    int oneShotsOf(const AudioSource& owner) const;
    double voiceTime(int index) const;
    void seekVoice(int index, double seconds);

    int takeVoice(const AudioClip& forClip);
    void syncVoice(int index);
    void renderFrameShare();
    void releaseVoice(int index);

    AudioMode requested_;
    AudioMode mode_;
    AudioConfig config_;
    std::unique_ptr<audio_detail::AudioBackend> backend_;
    std::vector<Voice> voices_;
    std::uint64_t nextOrder_ = 1;
    bool warnedPoolFull_ = false;

    // Loopback bookkeeping: real time seen and frames mixed for it.
    double loopbackSeconds_ = 0;
    std::int64_t loopbackFrames_ = 0;
    std::vector<float> scratch_;
    std::vector<float> capture_;
    bool capturing_ = false;
    bool warnedCaptureFull_ = false;
};

}  // namespace eng
