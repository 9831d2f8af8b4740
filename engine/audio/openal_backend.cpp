// OpenAL Soft behind the backend interface: one OpenAL source per voice, one OpenAL
// buffer per clip (made at the clip's first play and kept while the clip lives).
// A streamed clip plays through a queue of a few buffers per voice instead, refilled
// from a ClipStreamer each frame (device) or before each mix (loopback, which waits for
// the worker rather than mix a gap, so what it renders is what the clip holds).
//
// Every voice is a "2D" sound: relative to the listener and at its position, so a mono
// clip comes out of both speakers at once and no distance or direction changes it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/clip_streamer.hpp"
#include "engine/audio/quiet_stderr.hpp"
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

// A streaming voice's queue: this many buffers of a ClipStreamer chunk each.
constexpr int kQueueBuffers = 4;
// How long the loopback device waits for a streamed chunk before it mixes a gap.
constexpr std::chrono::seconds kLoopbackWait{20};
// The loopback device mixes at most this much at once, so a queue can keep up.
constexpr size_t kLoopbackSliceFrames = 2048;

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
        for (Voice& v : voices_) {
            alSourceStop(v.source);
            alSourcei(v.source, AL_BUFFER, 0);
            alDeleteSources(1, &v.source);
            v.stream.reset();
            if (!v.queueBuffers.empty())
                alDeleteBuffers(static_cast<ALsizei>(v.queueBuffers.size()), v.queueBuffers.data());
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
            voices_.push_back({});
            voices_.back().source = source;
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
        if (clip->isStreamed()) return startStream(voice, clip, loop, gain, pitch, 0);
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
        v.paused = false;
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
        Voice& v = voices_[static_cast<size_t>(voice)];
        alSourceStop(v.source);
        // Detached so the clip's buffer can be deleted once the clip is gone.
        alSourcei(v.source, AL_BUFFER, 0);
        endStream(v);
    }
    void pause(int voice) override {
        makeCurrent();
        Voice& v = voices_[static_cast<size_t>(voice)];
        v.paused = true;
        alSourcePause(v.source);
    }
    void resume(int voice) override {
        makeCurrent();
        Voice& v = voices_[static_cast<size_t>(voice)];
        v.paused = false;
        if (!v.stream || !v.queued.empty()) alSourcePlay(v.source);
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
        Voice& v = voices_[static_cast<size_t>(voice)];
        if (v.stream) {
            // Chunks made ahead already hold the next time round (or the end): the
            // stream starts again from where the voice is, with the new setting.
            if (loop != v.streamLoop) restartStream(voice, position(voice) * v.clipRate, loop);
            return;
        }
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    double position(int voice) const override {
        makeCurrent();
        const Voice& v = voices_[static_cast<size_t>(voice)];
        ALint offset = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
        if (!v.stream) return static_cast<double>(offset) / v.clipRate;
        // The offset counts from the first buffer still queued; the chunks it walks may
        // wrap round the clip's end.
        auto rest = static_cast<size_t>(std::max(offset, 0));
        size_t frame = v.streamNext;
        for (size_t i = 0; i < v.queued.size(); ++i) {
            const Queued& q = v.queued.at(i);
            if (rest < q.frames) {
                frame = q.firstFrame + rest;
                break;
            }
            rest -= q.frames;
        }
        return static_cast<double>(frame % v.clipFrames) / v.clipRate;
    }
    void seek(int voice, double seconds) override {
        makeCurrent();
        Voice& v = voices_[static_cast<size_t>(voice)];
        double frame = std::clamp(seconds * v.clipRate, 0.0,
                                  static_cast<double>(v.clipFrames > 0 ? v.clipFrames - 1 : 0));
        if (v.stream) {
            restartStream(voice, frame, v.streamLoop);
            return;
        }
        alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    }
    bool finished(int voice) const override {
        makeCurrent();
        const Voice& v = voices_[static_cast<size_t>(voice)];
        // A stream waiting for its worker is not over, only starved; one whose last chunk
        // is queued is over when the source has played it.
        if (v.stream && !v.stream->done()) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED || state == AL_INITIAL;
    }

    void advance(double /*realSeconds*/) override {
        makeCurrent();
        for (Voice& v : voices_)
            if (v.stream) feed(v, 0);
    }

    bool render(std::span<float> frames) override {
        if (!renderSamples_) return false;
        makeCurrent();
        for (size_t done = 0; done < frames.size() / 2;) {
            size_t n = std::min(kLoopbackSliceFrames, frames.size() / 2 - done);
            for (Voice& v : voices_)
                if (v.stream) feed(v, n);
            renderSamples_(device_, frames.data() + 2 * done, static_cast<ALCsizei>(n));
            done += n;
        }
        return true;
    }

    void preload(const ClipPtr& clip) override {
        if (!clip || clip->isStreamed()) return;
        makeCurrent();
        bufferFor(clip);
    }

private:
    struct Queued {
        ALuint buffer;
        size_t firstFrame, frames;
    };
    struct Voice {
        ALuint source = 0;
        size_t clipFrames = 0;
        int clipRate = 44100;
        bool paused = false;
        // A streamed clip in flight.
        std::unique_ptr<ClipStreamer> stream;
        ClipPtr streamClip;
        bool streamLoop = false;
        size_t streamNext = 0;             // the frame after the last one queued
        std::vector<ALuint> queueBuffers;  // made at the voice's first stream, kept
        std::vector<ALuint> freeBuffers;
        // The buffers queued on the source, oldest first (a ring: no allocation).
        struct Queue {
            std::array<Queued, kQueueBuffers> slots{};
            size_t head = 0, count = 0;
            bool empty() const { return count == 0; }
            size_t size() const { return count; }
            const Queued& front() const { return slots[head]; }
            const Queued& at(size_t i) const { return slots[(head + i) % kQueueBuffers]; }
            void push_back(const Queued& q) { slots[(head + count++) % kQueueBuffers] = q; }
            void pop_front() {
                head = (head + 1) % kQueueBuffers;
                --count;
            }
            void clear() { head = count = 0; }
        } queued;
        ClipStreamer::Chunk chunk;
    };

    bool startStream(int voice, const ClipPtr& clip, bool loop, float gain, float pitch,
                     size_t frame) {
        Voice& v = voices_[static_cast<size_t>(voice)];
        if (v.queueBuffers.empty()) {
            alGetError();
            v.queueBuffers.resize(kQueueBuffers);
            alGenBuffers(kQueueBuffers, v.queueBuffers.data());
            if (alGetError() != AL_NO_ERROR) {
                log::warningf("audio: no buffers to stream \"%s\"", clip->name().c_str());
                v.queueBuffers.clear();
                return false;
            }
        }
        alSourcei(v.source, AL_BUFFER, 0);
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        alSourcef(v.source, AL_GAIN, gain);
        alSourcef(v.source, AL_PITCH, pitch);
        v.freeBuffers.assign(v.queueBuffers.begin(), v.queueBuffers.end());
        v.queued.clear();
        v.clipRate = clip->sampleRate();
        v.clipFrames = clip->frames();
        v.paused = false;
        v.streamClip = clip;
        v.streamLoop = loop;
        v.streamNext = frame;
        v.stream = std::make_unique<ClipStreamer>(clip, frame, loop);
        // Plays as soon as the first chunk is in (usually at once: the worker starts
        // well before; else at a coming frame).
        feed(v, 0);
        return true;
    }

    // The stream of a voice again from `frame`, keeping its gain, pitch and pause.
    void restartStream(int voice, double frame, bool loop) {
        Voice& v = voices_[static_cast<size_t>(voice)];
        ClipPtr clip = v.streamClip;
        ALfloat gain = 1, pitch = 1;
        alGetSourcef(v.source, AL_GAIN, &gain);
        alGetSourcef(v.source, AL_PITCH, &pitch);
        bool paused = v.paused;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        endStream(v);
        auto at =
            static_cast<size_t>(std::clamp(frame, 0.0, static_cast<double>(clip->frames() - 1)));
        startStream(voice, clip, loop, gain, pitch, at);
        if (paused) pause(voice);
    }

    void endStream(Voice& v) {
        if (!v.stream) return;
        v.stream.reset();  // the worker stops between pieces
        v.streamClip.reset();
        v.queued.clear();
        v.freeBuffers.assign(v.queueBuffers.begin(), v.queueBuffers.end());
    }

    // Gives back the buffers played, queues what the worker has made, and starts the
    // source when it stands with something queued. `mustHold` frames (loopback) are
    // waited for, unless the clip ends first.
    void feed(Voice& v, size_t mustHold) {
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed && !v.queued.empty(); ++i) {
            ALuint b = v.queued.front().buffer;
            alSourceUnqueueBuffers(v.source, 1, &b);
            v.queued.pop_front();
            v.freeBuffers.push_back(b);
        }
        if (mustHold > 0) {
            // Mix frames to clip frames, at the voice's pitch, and a margin for the
            // resampler's look ahead.
            ALfloat pitch = 1;
            alGetSourcef(v.source, AL_PITCH, &pitch);
            mustHold = static_cast<size_t>(std::ceil(static_cast<double>(mustHold) * pitch *
                                                     v.clipRate / std::max(1, sampleRate_))) +
                       64;
        }
        auto held = [&] {
            ALint offset = 0;
            alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
            size_t all = 0;
            for (size_t i = 0; i < v.queued.size(); ++i)
                all += v.queued.at(i).frames;
            return all - std::min(all, static_cast<size_t>(std::max(offset, 0)));
        };
        while (!v.freeBuffers.empty()) {
            bool got = mustHold > 0 && held() < mustHold + 1
                           ? v.stream->takeWaiting(v.chunk, kLoopbackWait)
                           : v.stream->take(v.chunk);
            if (!got) break;
            ALuint b = v.freeBuffers.back();
            v.freeBuffers.pop_back();
            const ClipStreamer::Chunk& c = v.chunk;
            alBufferData(
                b, alFormatOf(v.stream->clip()), c.samples.data(),
                static_cast<ALsizei>(c.frames * static_cast<size_t>(v.stream->clip().channels()) *
                                     sizeof(std::int16_t)),
                v.clipRate);
            alSourceQueueBuffers(v.source, 1, &b);
            v.queued.push_back({b, c.firstFrame, c.frames});
            v.streamNext = (c.firstFrame + c.frames) % v.clipFrames;
        }
        if (v.paused || v.queued.empty()) return;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(v.source);
    }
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

std::unique_ptr<AudioBackend> openOpenAlDeviceBackend(int voices, const std::string& deviceName) {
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

std::unique_ptr<AudioBackend> openOpenAlLoopbackBackend(int voices, int sampleRate) {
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
