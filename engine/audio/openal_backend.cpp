// OpenAL Soft behind the backend interface: one OpenAL source per voice, one OpenAL
// buffer per clip (made at the clip's first play and kept while the clip lives).
//
// Every voice is a "2D" sound: relative to the listener and at its position, so a mono
// clip comes out of both speakers at once and no distance or direction changes it.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include "engine/audio/audio_backend.hpp"
#include "engine/core/log.hpp"

namespace eng::audio_detail {
namespace {

// The context that AL calls go to is process-wide; several engines (tests) may each own
// one, so every backend makes its own current before it calls AL.
ALCcontext* g_currentContext = nullptr;

// OpenAL caps a source's gain at its AL_MAX_GAIN (1 by default). One-shots may be
// louder than the clip (a ball hitting the ring hard plays at up to 3.75 times), so the
// cap is OpenAL's own mixing limit.
constexpr float kMaxSourceGain = 16.0f;

// When the default device cannot be opened (no sound card, no sound server), libasound
// and OpenAL each print several lines on standard error. The system says it once, in
// its own words, so their lines are kept out for the length of the open call.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
        if (sink >= 0) close(sink);
    }
    ~QuietStderr() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

ALenum alFormatOf(const AudioClip& clip) {
    bool stereo = clip.channels() == 2;
    if (clip.format() == SampleFormat::Int16) return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    return stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
}

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* device, ALCcontext* context, std::string name, int sampleRate,
                  LPALCRENDERSAMPLESSOFT render)
        : device_(device),
          context_(context),
          name_(std::move(name)),
          sampleRate_(sampleRate),
          renderSamples_(render) {}

    ~OpenALBackend() override {
        makeCurrent();
        for (const Voice& v : voices_) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
        }
        for (auto& [serial, buffer] : buffers_)
            alDeleteBuffers(1, &buffer.id);
        alcMakeContextCurrent(nullptr);
        g_currentContext = nullptr;
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    // Makes up to `wanted` sources; false when not even one could be made.
    bool makeVoices(int wanted) {
        makeCurrent();
        voices_.reserve(static_cast<size_t>(wanted));
        for (int i = 0; i < wanted; ++i) {
            ALuint source = 0;
            alGetError();
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) break;
            alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(source, AL_POSITION, 0, 0, 0);
            alSourcef(source, AL_ROLLOFF_FACTOR, 0);
            alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
            voices_.push_back({source, 0, 44100});
        }
        if (static_cast<int>(voices_.size()) < wanted)
            log::warningf("audio: the device gave %zu of %d voices", voices_.size(), wanted);
        return !voices_.empty();
    }

    std::string name() const override { return name_; }
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    int sampleRate() const override { return sampleRate_; }

    bool start(int voice, const ClipPtr& clip, bool loop, float gain, float pitch) override {
        makeCurrent();
        ALuint buffer = bufferFor(clip);
        if (buffer == 0) return false;
        Voice& v = voices_[static_cast<size_t>(voice)];
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcef(v.source, AL_GAIN, gain);
        alSourcef(v.source, AL_PITCH, pitch);
        alSourcePlay(v.source);
        v.clipRate = clip->sampleRate();
        v.clipFrames = clip->frames();
        if (alGetError() != AL_NO_ERROR) {
            log::warningf("audio: the device refused to play \"%s\"", clip->name().c_str());
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            return false;
        }
        return true;
    }

    void stop(int voice) override {
        makeCurrent();
        ALuint s = voices_[static_cast<size_t>(voice)].source;
        alSourceStop(s);
        // Detached so the clip's buffer can be deleted once the clip is gone.
        alSourcei(s, AL_BUFFER, 0);
    }
    void pause(int voice) override {
        makeCurrent();
        alSourcePause(voices_[static_cast<size_t>(voice)].source);
    }
    void resume(int voice) override {
        makeCurrent();
        alSourcePlay(voices_[static_cast<size_t>(voice)].source);
    }
    void setGain(int voice, float gain) override {
        makeCurrent();
        alSourcef(voices_[static_cast<size_t>(voice)].source, AL_GAIN, gain);
    }
    void setPitch(int voice, float pitch) override {
        makeCurrent();
        alSourcef(voices_[static_cast<size_t>(voice)].source, AL_PITCH, pitch);
    }
    void setLooping(int voice, bool loop) override {
        makeCurrent();
        alSourcei(voices_[static_cast<size_t>(voice)].source, AL_LOOPING,
                  loop ? AL_TRUE : AL_FALSE);
    }
    double position(int voice) const override {
        makeCurrent();
        const Voice& v = voices_[static_cast<size_t>(voice)];
        ALint offset = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        return static_cast<double>(offset) / v.clipRate;
    }
    void seek(int voice, double seconds) override {
        makeCurrent();
        const Voice& v = voices_[static_cast<size_t>(voice)];
        double frame = std::clamp(seconds * v.clipRate, 0.0,
                                  static_cast<double>(v.clipFrames > 0 ? v.clipFrames - 1 : 0));
        alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    }
    bool finished(int voice) const override {
        makeCurrent();
        ALint state = AL_STOPPED;
        alGetSourcei(voices_[static_cast<size_t>(voice)].source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED || state == AL_INITIAL;
    }

    bool render(std::span<float> frames) override {
        if (!renderSamples_) return false;
        makeCurrent();
        renderSamples_(device_, frames.data(), static_cast<ALCsizei>(frames.size() / 2));
        return true;
    }

    void preload(const ClipPtr& clip) override {
        if (!clip) return;
        makeCurrent();
        bufferFor(clip);
    }

private:
    struct Voice {
        ALuint source;
        size_t clipFrames;
        int clipRate;
    };
    struct Buffer {
        std::weak_ptr<AudioClip> clip;
        ALuint id;
    };

    void makeCurrent() const {
        if (g_currentContext == context_) return;
        alcMakeContextCurrent(context_);
        g_currentContext = context_;
    }

    // The buffer holding this clip's samples, uploaded on first use. 0 on failure.
    ALuint bufferFor(const ClipPtr& clip) {
        auto it = buffers_.find(clip->serial());
        if (it != buffers_.end()) return it->second.id;
        dropBuffersOfGoneClips();
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, alFormatOf(*clip), clip->data(), static_cast<ALsizei>(clip->byteSize()),
                     clip->sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            log::errorf("audio: the device could not take the samples of \"%s\"",
                        clip->name().c_str());
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers_.emplace(clip->serial(), Buffer{clip, id});
        return id;
    }

    // A clip that no one holds any more is on no voice either (voices hold their clip),
    // so its buffer is free to go. Done when a new clip arrives, not every frame.
    void dropBuffersOfGoneClips() {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string name_;
    int sampleRate_;
    LPALCRENDERSAMPLESSOFT renderSamples_;
    std::vector<Voice> voices_;
    std::unordered_map<std::uint64_t, Buffer> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> openDeviceBackend(int voices, const std::string& deviceName) {
    ALCdevice* device = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    }
    if (!device) {
        log::debugf("audio: alcOpenDevice(%s) found no device",
                    deviceName.empty() ? "default" : deviceName.c_str());
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        log::debugf("audio: the device opened but made no context (ALC error %d)",
                    alcGetError(device));
        alcCloseDevice(device);
        return nullptr;
    }
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    auto backend = std::make_unique<OpenALBackend>(device, context, name ? name : "OpenAL device",
                                                   rate, nullptr);
    if (!backend->makeVoices(voices)) return nullptr;
    return backend;
}

std::unique_ptr<AudioBackend> openLoopbackBackend(int voices, int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        log::error("audio: this OpenAL has no loopback device (ALC_SOFT_loopback)");
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !formatSupported || !render) {
        log::error("audio: the loopback functions of OpenAL are missing");
        return nullptr;
    }
    ALCdevice* device = openLoopback(nullptr);
    if (!device) {
        log::error("audio: the loopback device could not be opened");
        return nullptr;
    }
    if (!formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        log::errorf("audio: the loopback device cannot mix stereo floats at %d Hz", sampleRate);
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo, no head-related filtering and no limiter: what goes in is what the
    // mix shows, so tests can measure it.
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        log::errorf("audio: the loopback device made no context (ALC error %d)",
                    alcGetError(device));
        alcCloseDevice(device);
        return nullptr;
    }
    auto backend = std::make_unique<OpenALBackend>(device, context, "loopback", sampleRate, render);
    if (!backend->makeVoices(voices)) {
        log::error("audio: the loopback device gave no voices");
        return nullptr;
    }
    return backend;
}

}  // namespace eng::audio_detail
