#pragma once
// An audio output on an object. It plays its own clip (play / stop / pause / unpause,
// optionally looping) and any number of one-shots on top of it; each sound it starts
// takes one voice of the AudioSystem's pool.
//
//   auto& out = object.addComponent<eng::AudioSource>();
//   out.clip = music;  out.loop = true;  out.play();
//   out.playOneShot(click, 0.5f);        // overlaps the music, does not touch `clip`
//
// `volume` and `pitch` apply to everything the source plays: to a sound as it starts, and
// to the sounds in flight from the end of the frame in which they change. A volume of 0
// is exactly silent, but the sounds still run (and still end when their clip ends).
//
// Rules worth knowing:
// - isPlaying() is about the source's own clip only: one-shots do not count, and a
//   paused source is not playing.
// - play() always starts the clip from its beginning, also on a paused source.
// - pause() holds the clip and the one-shots in flight; unpause(), play() and
//   playOneShot() let them go on. stop() ends the clip and the one-shots.
// - Changing `clip` does not change a sound in flight; the next play() takes it.
// - Disabling the source (or its object) stops everything it plays.
// - With no AudioSystem in the engine nothing is played (one warning per source).
#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace eng {

class AudioSystem;

// What a source last started, for tests of the game's sound rules.
struct AudioStart {
    ClipPtr clip;
    float volume = 0;       // the source's volume when it started
    float volumeScale = 1;  // the one-shot's scale (1 for the source's own clip)
    float pitch = 1;
    bool oneShot = false;
    bool loop = false;
};

class AudioSource final : public Component {
public:
    ClipPtr clip;
    bool loop = false;
    // 0..1; values outside are clamped, NaN counts as 0.
    float volume = 1;
    // Playback speed and pitch together; clamped to 0.05..8, NaN or infinite counts as 1.
    float pitch = 1;

    ~AudioSource() override;

    // Starts `clip` from its beginning, replacing a clip in flight. Nothing (one warning
    // per source) without a clip or on an inactive source.
    void play();
    void stop();
    void pause();
    void unpause();
    bool isPlaying() const;
    // Paused with something to go on with.
    bool isPaused() const;

    // Position in the clip in seconds (0 when it is not playing or paused).
    float time() const;
    // Moves the clip in flight; outside 0..length it is clamped (wrapped when looping).
    // Nothing when no clip is in flight.
    void setTime(float seconds);

    // Plays `oneShot` once on top of whatever the source plays, at volume * volumeScale
    // (volumeScale below 0 or NaN counts as 0). Nothing (one warning per source) when
    // the clip is null.
    void playOneShot(const ClipPtr& oneShot, float volumeScale = 1);
    // One-shots of this source still sounding (or held by pause).
    int oneShotsPlaying() const;

    // The last sound this source started and how many it started in all.
    const AudioStart& lastStart() const { return lastStart_; }
    std::uint64_t startCount() const { return startCount_; }

    void OnDisable() override;

    // The values actually used for `volume` and `pitch` after clamping.
    float effectiveVolume() const;
    float effectivePitch() const;

private:
    friend class AudioSystem;
    AudioSystem* audio();  // null (after one warning) when the engine has none
    AudioSystem* audioQuiet() const;
    void noteStart(const ClipPtr& c, float scale, bool oneShot);

    int mainVoice_ = -1;  // the voice playing `clip`, or -1
    bool paused_ = false;
    bool warnedNoClip_ = false;
    bool warnedNoOneShotClip_ = false;
    bool warnedInactive_ = false;
    bool warnedNoSystem_ = false;
    AudioStart lastStart_;
    std::uint64_t startCount_ = 0;
};

}  // namespace eng
