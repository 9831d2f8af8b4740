#pragma once
// Inside the audio layer: what the AudioSystem asks of a device. A backend owns a fixed
// pool of voices, numbered 0..voiceCount()-1; the system decides which voice plays what
// and keeps the bookkeeping (owners, one-shots, stealing), the backend only makes sound.
//
// The backends: the engine's own mixer (software_mixer.hpp) on SDL's audio output or
// rendering into memory (loopback); OpenAL Soft on the system's output device or on a
// loopback device (ALC_SOFT_loopback); and a null backend that makes no sound and
// never touches a device, but keeps time for every voice exactly as a device would.
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_clip.hpp"

namespace eng::audio_detail {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // For messages: "null", "loopback", or the device's name.
    virtual std::string name() const = 0;
    virtual int voiceCount() const = 0;
    // Frames per second of the mix; 0 when nothing is mixed.
    virtual int sampleRate() const = 0;

    // Starts `clip` on a voice that is idle (the system has stopped it first). False when
    // the device refused it (the voice stays idle).
    virtual bool start(int voice, const ClipPtr& clip, bool loop, float gain, float pitch) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void setGain(int voice, float gain) = 0;
    virtual void setPitch(int voice, float pitch) = 0;
    virtual void setLooping(int voice, bool loop) = 0;
    // Position in the clip, in seconds of the clip (not of the mix).
    virtual double position(int voice) const = 0;
    virtual void seek(int voice, double seconds) = 0;
    // The voice reached the end of its clip by itself.
    virtual bool finished(int voice) const = 0;

    // Called once per frame with the real time that passed. Only the null backend needs
    // it: OpenAL keeps its own time.
    virtual void advance(double /*realSeconds*/) {}
    // Loopback only: mixes the next frames.size() / 2 stereo frames into `frames`.
    virtual bool render(std::span<float> /*frames*/) { return false; }
    // Makes the device's copy of a clip now instead of at its first play.
    virtual void preload(const ClipPtr& /*clip*/) {}
};

std::unique_ptr<AudioBackend> makeNullBackend(int voices);
// The engine's own mixer rendering into memory.
std::unique_ptr<AudioBackend> makeMixerLoopback(int voices, int sampleRate);
// Each: nullptr, after logging why at debug level, when no device can be opened.
// SDL's output, mixed by the engine (none on the browser build).
std::unique_ptr<AudioBackend> openSdlDeviceBackend(int voices, const std::string& deviceName);
// Frees what SDL keeps for the calling thread (its last error, say): a worker thread
// that opened a device calls it before it ends, or that memory is lost with it.
void endSdlOnThisThread();
// OpenAL Soft's output.
std::unique_ptr<AudioBackend> openOpenAlDeviceBackend(int voices, const std::string& deviceName);
// nullptr, after an error line, when the loopback device cannot be made.
std::unique_ptr<AudioBackend> openOpenAlLoopbackBackend(int voices, int sampleRate);

}  // namespace eng::audio_detail
