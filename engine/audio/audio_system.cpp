/*
 * Runs a fixed pool of voices on one backend: a sound device, an in-memory loopback or a silent
 * null device. A voice's index in voices_ is also its number in the backend, and a voice is busy
 * while its owner is set. Sources start, pause and seek voices through the private calls;
 * lateFrame() then passes on changed settings, moves time forward and frees finished voices.
 * releaseVoice() keeps the backend, the pool and the source's mainVoice_ in step. start() falls
 * back to the null backend, so the other methods use backend_ without a check.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"

namespace eng {
namespace {

// Loopback renders a frame's share in chunks of this many stereo frames, so a long frame
// (a hitch, or a test that steps a whole second) needs no bigger buffer.
constexpr size_t kRenderChunkFrames = 1024;

}  // namespace

const char* audioModeName(AudioMode mode) {
    switch (mode) {
        case AudioMode::Device:
            return "device";
        case AudioMode::Loopback:
            return "loopback";
        case AudioMode::Null:
            return "null";
    }
    return "?";
}

namespace {

// Used by both the worker's opening and start(), so the two agree on the count: 0 gives 1, 1000
// gives 256.
int clampedVoices(const AudioConfig& config) {
    return std::clamp(config.voices, 1, 256);
}

std::unique_ptr<audio_detail::AudioBackend> openDevice(int voices, const std::string& name,
                                                       AudioMixer mixer) {
#ifndef __EMSCRIPTEN__
    // A null result from SDL falls through to OpenAL, which also serves a direct request for its
    // own mixer.
    if (mixer == AudioMixer::Engine) {
        if (auto sdl = audio_detail::openSdlDeviceBackend(voices, name)) return sdl;
    }
#else
    (void)mixer;
#endif
    return audio_detail::openOpenAlDeviceBackend(voices, name);
}

}  // namespace

struct AudioDeviceOpening::State {
    AudioConfig config;
    // Stays invalid in the browser build, which tells take() to open the device itself.
    std::future<std::unique_ptr<audio_detail::AudioBackend>> device;
    // Needed because get() empties the future: a second take() would otherwise find it invalid and
    // open another device.
    bool taken = false;
};

AudioDeviceOpening::AudioDeviceOpening(AudioConfig config) : state_(std::make_unique<State>()) {
    state_->config = std::move(config);
#ifndef __EMSCRIPTEN__
    // The lambda captures copies of the settings, so the worker never reads State.
    state_->device = std::async(std::launch::async,
                                [voices = clampedVoices(state_->config),
                                 name = state_->config.deviceName, mixer = state_->config.mixer] {
                                    auto device = openDevice(voices, name, mixer);
                                    audio_detail::endSdlOnThisThread();
                                    return device;
                                });
#endif
}

// The future's own destructor waits for the worker; the device it holds closes with it.
AudioDeviceOpening::~AudioDeviceOpening() = default;

const AudioConfig& AudioDeviceOpening::config() const {
    return state_->config;
}

std::unique_ptr<audio_detail::AudioBackend> AudioDeviceOpening::take() {
    if (state_->taken) return nullptr;
    state_->taken = true;
    if (state_->device.valid()) return state_->device.get();
    return openDevice(clampedVoices(state_->config), state_->config.deviceName,
                      state_->config.mixer);
}

AudioSystem::AudioSystem(Engine& engine, AudioMode mode, AudioConfig config)
    : System(engine), requested_(mode), mode_(mode), config_(std::move(config)) {
    start(nullptr);
}

AudioSystem::AudioSystem(Engine& engine, AudioDeviceOpening& opening)
    : System(engine),
      requested_(AudioMode::Device),
      mode_(AudioMode::Device),
      config_(opening.config()) {
    start(&opening);
}

void AudioSystem::start(AudioDeviceOpening* opening) {
    const AudioMode mode = mode_;
    int voices = clampedVoices(config_);
    if (voices != config_.voices)
        log::warningf("audio: %d voices asked for; using %d", config_.voices, voices);
    int rate = std::clamp(config_.loopbackSampleRate, 8000, 192000);
    if (mode == AudioMode::Loopback && rate != config_.loopbackSampleRate)
        log::warningf("audio: loopback rate %d Hz refused; mixing at %d Hz",
                      config_.loopbackSampleRate, rate);

    if (mode == AudioMode::Device) {
        backend_ =
            opening ? opening->take() : openDevice(voices, config_.deviceName, config_.mixer);
        if (backend_) {
            log::infof("audio: playing on \"%s\" at %d Hz with %d voices", backend_->name().c_str(),
                       backend_->sampleRate(), backend_->voiceCount());
        } else {
            log::warning("audio: no sound device could be opened; the game runs silent");
        }
    } else if (mode == AudioMode::Loopback) {
        backend_ = config_.mixer == AudioMixer::OpenAL
                       ? audio_detail::openOpenAlLoopbackBackend(voices, rate)
                       : audio_detail::makeMixerLoopback(voices, rate);
        if (!backend_) log::warning("audio: no loopback device; the mix is silent (null device)");
    }
    // There is no backend here in three cases: Null was requested, no device opened, or the
    // loopback could not be made. mode_ then says Null, while requested_ keeps what was asked for.
    if (!backend_) {
        mode_ = AudioMode::Null;
        backend_ = audio_detail::makeNullBackend(voices);
    }
    // Sized from what the backend reports, not from the request, so the pool's indices match the
    // backend's.
    voices_.resize(static_cast<size_t>(backend_->voiceCount()));
    if (mode_ == AudioMode::Loopback) scratch_.resize(kRenderChunkFrames * 2);
}

AudioSystem::~AudioSystem() {
    // Sources normally go before the systems; any still holding a voice lose it here.
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].owner) releaseVoice(static_cast<int>(i));
}

std::string AudioSystem::deviceName() const {
    return backend_->name();
}

int AudioSystem::sampleRate() const {
    return backend_->sampleRate();
}

int AudioSystem::voicesInUse() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.owner; }));
}

// An index out of range or an idle voice gives the defaults, with a null owner. The owner and clip
// pointers are borrowed, so they should not be kept after the voice ends.
AudioSystem::VoiceInfo AudioSystem::voice(int index) const {
    VoiceInfo info;
    if (index < 0 || index >= voiceCount()) return info;
    const Voice& v = voices_[static_cast<size_t>(index)];
    if (!v.owner) return info;
    info.owner = v.owner;
    info.clip = v.clip.get();
    info.oneShot = v.oneShot;
    info.paused = v.paused;
    info.loop = v.loop;
    info.gain = v.gain;
    info.pitch = v.pitch;
    info.time = backend_->position(index);
    return info;
}

void AudioSystem::preload(const ClipPtr& clip) {
    if (clip && mode_ != AudioMode::Null) backend_->preload(clip);
}

// ---------------------------------------------------------------- voices

int AudioSystem::takeVoice(const AudioClip& forClip) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (!voices_[i].owner) return static_cast<int>(i);
    int oldest = -1;
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // The lowest order is the earliest start: with one-shots of order 7 and 6 and a source's
        // own clip of order 5, the voice with 6 is taken. Whose one-shot it is and whether it is
        // paused do not matter.
        if (v.oneShot && (oldest < 0 || v.order < voices_[static_cast<size_t>(oldest)].order))
            oldest = static_cast<int>(i);
    }
    if (oldest >= 0) {
        releaseVoice(oldest);
        return oldest;
    }
    if (!warnedPoolFull_)
        log::warningf("audio: all %d voices play sources' own clips; \"%s\" is not played",
                      voiceCount(), forClip.name().c_str());
    warnedPoolFull_ = true;
    return -1;
}

int AudioSystem::startVoice(AudioSource& owner, const ClipPtr& clip, bool oneShot,
                            float volumeScale) {
    // Checked before takeVoice(), so an empty clip does not cost another one-shot its voice. The
    // callers have already ruled out a null clip.
    if (clip->frames() == 0) return -1;  // an empty clip is over as soon as it starts
    int index = takeVoice(*clip);
    if (index < 0) return -1;
    Voice& v = voices_[static_cast<size_t>(index)];
    v.owner = &owner;
    v.clip = clip;
    v.order = nextOrder_++;
    v.volumeScale = volumeScale;
    v.oneShot = oneShot;
    v.loop = !oneShot && owner.loop;
    v.paused = false;
    // Same formula as in syncVoice(), so an unchanged source compares equal there.
    v.gain = owner.effectiveVolume() * volumeScale;
    v.pitch = owner.effectivePitch();
    // A voice that did not start needs no stop, so clearing the record is enough; for a source's
    // own clip the -1 reaches mainVoice_ through play().
    if (!backend_->start(index, clip, v.loop, v.gain, v.pitch)) {
        v = Voice{};
        return -1;
    }
    return index;
}

// Does nothing on an idle voice. The owner must be used before the record is cleared; its
// mainVoice_ is reset only when it names this voice, so the end of a one-shot leaves the source's
// own clip alone. Clearing also drops the voice's hold on the clip.
void AudioSystem::releaseVoice(int index) {
    Voice& v = voices_[static_cast<size_t>(index)];
    if (!v.owner) return;
    backend_->stop(index);
    if (v.owner->mainVoice_ == index) v.owner->mainVoice_ = -1;
    v = Voice{};
}

void AudioSystem::stopVoice(int index) {
    if (index >= 0 && index < voiceCount()) releaseVoice(index);
}

void AudioSystem::stopAllOf(const AudioSource& owner) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].owner == &owner) releaseVoice(static_cast<int>(i));
}

void AudioSystem::pauseAllOf(const AudioSource& owner, bool pause) {
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        // Voices already in the wanted state are skipped, so the backend is not told twice.
        if (v.owner != &owner || v.paused == pause) continue;
        v.paused = pause;
        if (pause)
            backend_->pause(static_cast<int>(i));
        else
            backend_->resume(static_cast<int>(i));
    }
}

int AudioSystem::oneShotsOf(const AudioSource& owner) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.owner == &owner && v.oneShot;
    }));
}

double AudioSystem::voiceTime(int index) const {
    return backend_->position(index);
}

void AudioSystem::seekVoice(int index, double seconds) {
    backend_->seek(index, seconds);
}

// ---------------------------------------------------------------- each frame

void AudioSystem::syncVoice(int index) {
    Voice& v = voices_[static_cast<size_t>(index)];
    float gain = v.owner->effectiveVolume() * v.volumeScale;
    float pitch = v.owner->effectivePitch();
    bool loop = !v.oneShot && v.owner->loop;
    if (gain != v.gain) backend_->setGain(index, v.gain = gain);
    if (pitch != v.pitch) backend_->setPitch(index, v.pitch = pitch);
    if (loop != v.loop) backend_->setLooping(index, v.loop = loop);
}

// The order matters: settings changed this frame go out first, so the time that follows uses them,
// and finished voices are freed last. A sound that ends within the frame thus gives up its voice
// in the same call.
void AudioSystem::lateFrame() {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].owner) syncVoice(static_cast<int>(i));

    if (mode_ == AudioMode::Loopback) {
        if (config_.loopbackRendersEachFrame) renderFrameShare();
    } else {
        backend_->advance(engine().time().unscaledDeltaExact());
    }

    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        if (v.owner && !v.paused && backend_->finished(static_cast<int>(i)))
            releaseVoice(static_cast<int>(i));
    }
}

// ---------------------------------------------------------------- loopback

void AudioSystem::renderFrameShare() {
    loopbackSeconds_ += engine().time().unscaledDeltaExact();
    // Rounding the running total, not each frame's share, keeps errors from adding up: at 48000 Hz
    // and 1/144 s per frame the targets are 333, 667 and 1000, so 333, 334 and 333 frames are
    // rendered.
    auto target = static_cast<std::int64_t>(std::llround(loopbackSeconds_ * sampleRate()));
    while (loopbackFrames_ < target) {
        size_t n = std::min(kRenderChunkFrames, static_cast<size_t>(target - loopbackFrames_));
        std::span<float> chunk(scratch_.data(), n * 2);
        backend_->render(chunk);
        loopbackFrames_ += static_cast<std::int64_t>(n);
        if (!capturing_) continue;
        // The capacity reserved by startCapture() is the limit, so the insert below does not
        // reallocate and memory stays bounded.
        size_t room = capture_.capacity() - capture_.size();
        size_t take = std::min(room, chunk.size());
        capture_.insert(capture_.end(), chunk.begin(), chunk.begin() + static_cast<long>(take));
        if (take < chunk.size() && !warnedCaptureFull_) {
            warnedCaptureFull_ = true;
            log::warningf("audio: the loopback capture is full (%zu frames); later mix is not kept",
                          capture_.size() / 2);
        }
    }
}

bool AudioSystem::render(std::span<float> frames) {
    if (mode_ != AudioMode::Loopback) return false;
    // An odd last float is left out, as it is half a frame: 5 floats mix 2 frames. These frames
    // are not counted in loopbackFrames_, so the next lateFrame() still renders its full share.
    return backend_->render(frames.first(frames.size() & ~size_t{1}));
}

void AudioSystem::startCapture(double seconds) {
    if (mode_ != AudioMode::Loopback) {
        log::warningf("audio: nothing to capture on the %s device", audioModeName(mode_));
        return;
    }
    double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 600.0) : 0.0;
    capture_.clear();
    // Half a second at 48000 Hz reserves 24000 * 2 + 2 = 48002 floats, the last two being one
    // spare stereo frame.
    capture_.reserve(static_cast<size_t>(std::ceil(s * sampleRate())) * 2 + 2);
    capturing_ = true;
    warnedCaptureFull_ = false;
}

void AudioSystem::stopCapture() {
    // What was captured stays readable until clearCapture() or the next startCapture().
    capturing_ = false;
}

}  // namespace eng
