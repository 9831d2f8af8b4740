#pragma once
// The sound effects player: one long-lived component on the persistent object, reached
// everywhere through TalSoundController::data. It holds every effect clip of the game,
// plays the interface and game-flow sounds on its own audio source, and lends its clip
// sets to the balls, which play contact and throw sounds on their own sources.
//
// The switch: every play operation reads "Audio" anew (CheckAudioStatus) and sets the
// source's volume to 1 or 0 before it plays, so a sound is still started with the switch
// off, at volume 0. Pause / Resume change the volume only; a muted loop runs on silently.
#include <cstddef>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/random.hpp"

namespace hoop {

using ClipSet = std::vector<eng::ClipPtr>;

// One clip of a set, uniformly at random from the engine's numbers; an empty clip
// (which a source refuses with one warning) when the set is empty.
const eng::ClipPtr& randomClip(const ClipSet& set, eng::Random& random);
// The clip at `index`; an empty clip when the set is shorter.
const eng::ClipPtr& clipAt(const ClipSet& set, size_t index);

class TalSoundController : public eng::Component {
public:
    ClipSet ballImpactFloor;
    ClipSet ballImpactNet;
    ClipSet ballImpactRing;
    ClipSet ballImpactSheet;  // the backboard
    ClipSet ballImpactPole;
    ClipSet ballWoofs;  // index 1 is the swipe throw's whoosh
    eng::ClipPtr ballInWind;
    eng::ClipPtr goal;
    eng::ClipPtr goalClear;
    eng::ClipPtr goalClearSpecial;
    eng::ClipPtr newRecord;
    eng::ClipPtr gameOver;
    eng::ClipPtr button;
    eng::ClipPtr countDown;
    eng::ClipPtr readyGo;
    eng::ClipPtr getCoins;

    // The player; set in Awake, cleared when it is destroyed.
    static inline TalSoundController* data = nullptr;
    // Its own audio output, on the same object.
    eng::AudioSource* thisAudio = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void playReadyGo();
    void playCountDown();
    void playGoal();
    void playGameOver();
    void playButton();
    void playGetCoins();
    void playClearGoal();
    void playClearSpecialGoal();
    void playNewRecord();
    // Loops ballInWind unless the output is already playing.
    void playBallInWind();
    // Ends a clip the output is playing (the wind) and clears it.
    void Stop();
    // Volume 0 / 1 of the output.
    void Pause();
    void Resume();
    // Resume() when the sound switch is on, else Pause().
    void CheckAudioStatus();

private:
    void oneShot(const eng::ClipPtr& clip);
};

}  // namespace hoop
