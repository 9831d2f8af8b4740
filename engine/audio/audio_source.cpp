/*
 * Turns play, pause, seek and stop calls on a source into operations on the voices of the
 * AudioSystem's pool. The source keeps only the index of the voice with its own clip, in
 * mainVoice_; its one-shots are found in the pool by owner. play() stores that index and the
 * system sets it back to -1 on releasing the voice, so isPlaying() need not ask the device.
 * paused_ covers the whole source, so starting a new sound also lets the held ones go on.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"

namespace eng {

// Voices point back at their source with a raw pointer, so none may outlive it.
AudioSource::~AudioSource() {
    // OnDisable has normally released every voice already; this covers a source that
    // played during a scene build and was destroyed before it was ever enabled.
    if (AudioSystem* s = audioQuiet()) s->stopAllOf(*this);
}

AudioSystem* AudioSource::audioQuiet() const {
    return engine().system<AudioSystem>();
}

AudioSystem* AudioSource::audio() {
    AudioSystem* s = audioQuiet();
    if (!s && !warnedNoSystem_) {
        warnedNoSystem_ = true;
        log::warningf("audio source on \"%s\": the engine has no AudioSystem; nothing is played",
                      object().name().c_str());
    }
    return s;
}

float AudioSource::effectiveVolume() const {
    if (!(volume > 0)) return 0;  // also NaN
    return std::min(volume, 1.0f);
}

float AudioSource::effectivePitch() const {
    // std::clamp would let NaN through, and infinity would become 8 instead of the neutral 1.
    if (!std::isfinite(pitch)) return 1;
    return std::clamp(pitch, 0.05f, 8.0f);
}

// Called before the voice is requested, so a sound that a full pool drops still shows in
// lastStart_ and startCount_.
void AudioSource::noteStart(const ClipPtr& c, float scale, bool oneShot) {
    lastStart_.clip = c;
    lastStart_.volume = effectiveVolume();
    lastStart_.volumeScale = scale;
    lastStart_.pitch = effectivePitch();
    lastStart_.oneShot = oneShot;
    lastStart_.loop = !oneShot && loop;
    ++startCount_;
}

void AudioSource::play() {
    if (!clip) {
        if (!warnedNoClip_)
            log::warningf("audio source on \"%s\": play() with no clip; nothing is played",
                          object().name().c_str());
        warnedNoClip_ = true;
        return;
    }
    if (!isActiveAndEnabled()) {
        // The flag is shared with playOneShot(), so a source gives this warning once for both.
        if (!warnedInactive_)
            log::warningf("audio source on \"%s\": cannot play \"%s\" while disabled or inactive",
                          object().name().c_str(), clip->name().c_str());
        warnedInactive_ = true;
        return;
    }
    AudioSystem* s = audio();
    if (!s) return;
    // The old voice goes first: unpausing before that would resume the old clip, and its voice is
    // now free for the new one.
    if (mainVoice_ >= 0) s->stopVoice(mainVoice_);
    if (paused_) unpause();
    noteStart(clip, 1, false);
    mainVoice_ = s->startVoice(*this, clip, false, 1);
}

void AudioSource::stop() {
    paused_ = false;
    if (AudioSystem* s = audioQuiet()) s->stopAllOf(*this);
}

void AudioSource::pause() {
    if (paused_) return;
    AudioSystem* s = audioQuiet();
    if (!s || (mainVoice_ < 0 && s->oneShotsOf(*this) == 0)) return;
    paused_ = true;
    s->pauseAllOf(*this, true);
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioSystem* s = audioQuiet()) s->pauseAllOf(*this, false);
}

bool AudioSource::isPlaying() const {
    return mainVoice_ >= 0 && !paused_;
}

bool AudioSource::isPaused() const {
    // A held one-shot can lose its voice to another sound, so paused_ alone does not prove that
    // something is left.
    return paused_ && (mainVoice_ >= 0 || oneShotsPlaying() > 0);
}

float AudioSource::time() const {
    AudioSystem* s = audioQuiet();
    if (mainVoice_ < 0 || !s) return 0;
    return static_cast<float>(s->voiceTime(mainVoice_));
}

void AudioSource::setTime(float seconds) {
    AudioSystem* s = audioQuiet();
    if (mainVoice_ < 0 || !s) return;
    // The voice's clip counts here, since `clip` may have been reassigned after the start.
    const AudioClip& playing = *s->voices_[static_cast<size_t>(mainVoice_)].clip;
    double length = playing.lengthSeconds();
    double t = std::isfinite(seconds) ? seconds : 0.0;
    if (s->voices_[static_cast<size_t>(mainVoice_)].loop && length > 0) {
        // fmod keeps the sign: in a 10 s clip, 23 becomes 3, while -3 stays -3 until the length is
        // added to give 7.
        t = std::fmod(t, length);
        if (t < 0) t += length;
    } else {
        t = std::clamp(t, 0.0, length);
    }
    s->seekVoice(mainVoice_, t);
}

void AudioSource::playOneShot(const ClipPtr& oneShot, float volumeScale) {
    if (!oneShot) {
        if (!warnedNoOneShotClip_)
            log::warningf(
                "audio source on \"%s\": playOneShot() with no clip (an empty clip set?); "
                "nothing is played",
                object().name().c_str());
        warnedNoOneShotClip_ = true;
        return;
    }
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_)
            log::warningf("audio source on \"%s\": cannot play \"%s\" while disabled or inactive",
                          object().name().c_str(), oneShot->name().c_str());
        warnedInactive_ = true;
        return;
    }
    AudioSystem* s = audio();
    if (!s) return;
    // There is no upper limit: a scale of 2 at volume 0.5 gives a gain of 1.
    float scale = volumeScale > 0 ? volumeScale : 0.0f;  // also NaN
    if (paused_) unpause();
    noteStart(oneShot, scale, true);
    s->startVoice(*this, oneShot, true, scale);
}

int AudioSource::oneShotsPlaying() const {
    AudioSystem* s = audioQuiet();
    return s ? s->oneShotsOf(*this) : 0;
}

void AudioSource::OnDisable() {
    paused_ = false;
    if (AudioSystem* s = audioQuiet()) s->stopAllOf(*this);
}

}  // namespace eng
