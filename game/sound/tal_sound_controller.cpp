/*
 * Plays effect clips through a single audio source, setting its volume from the sound switch
 * before a sound starts. The named play methods pass their clip to oneShot, while the wind loop
 * occupies the source's own clip and loop fields until Stop clears them. Two free functions pick a
 * clip from a set by chance or by index.
 */
#include "game/sound/tal_sound_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {
namespace {

// The pickers return references, so their empty result has to be an object that outlives the call.
const eng::ClipPtr kNoClip;

}  // namespace

const eng::ClipPtr& randomClip(const ClipSet& set, eng::Random& random) {
    // An empty set has no index to draw, so it returns before taking a number from the generator.
    if (set.empty()) return kNoClip;
    return set[static_cast<size_t>(random.range(0, static_cast<int>(set.size())))];
}

const eng::ClipPtr& clipAt(const ClipSet& set, size_t index) {
    return index < set.size() ? set[index] : kNoClip;
}

void TalSoundController::Awake() {
    data = this;
    thisAudio = object().getComponent<eng::AudioSource>();
    if (!thisAudio) {
        eng::log::warningf("TalSoundController on \"%s\": no audio source on the object; added one",
                           object().name().c_str());
        thisAudio = &object().addComponent<eng::AudioSource>();
    }
}

void TalSoundController::OnDestroy() {
    // Leaves the pointer alone when another player has taken it over in its own Awake.
    if (data == this) data = nullptr;
}

void TalSoundController::oneShot(const eng::ClipPtr& clip) {
    CheckAudioStatus();
    if (thisAudio) thisAudio->playOneShot(clip, 1.0f);
}

void TalSoundController::playReadyGo() {
    oneShot(readyGo);
}
void TalSoundController::playCountDown() {
    oneShot(countDown);
}
void TalSoundController::playGoal() {
    oneShot(goal);
}
void TalSoundController::playGameOver() {
    oneShot(gameOver);
}
void TalSoundController::playButton() {
    oneShot(button);
}
void TalSoundController::playGetCoins() {
    oneShot(getCoins);
}
void TalSoundController::playClearGoal() {
    oneShot(goalClear);
}
void TalSoundController::playClearSpecialGoal() {
    oneShot(goalClearSpecial);
}
void TalSoundController::playNewRecord() {
    oneShot(newRecord);
}

void TalSoundController::playBallInWind() {
    CheckAudioStatus();
    // Asking again while the wind loops must not start it over, so a playing source is left as it
    // is.
    if (!thisAudio || thisAudio->isPlaying()) return;
    thisAudio->clip = ballInWind;
    thisAudio->loop = true;
    thisAudio->play();
}

void TalSoundController::Stop() {
    // When nothing is playing, the clip and loop fields keep their values.
    if (!thisAudio || !thisAudio->isPlaying()) return;
    thisAudio->stop();
    thisAudio->clip = nullptr;
    thisAudio->loop = false;
}

void TalSoundController::Pause() {
    if (thisAudio) thisAudio->volume = 0;
}

void TalSoundController::Resume() {
    if (thisAudio) thisAudio->volume = 1;
}

void TalSoundController::CheckAudioStatus() {
    // Without the configuration service (a bare test object) the switch reads as its
    // default, on.
    TalGameConfig* config = TalGameConfig::s_Instance;
    // This runs before each sound, so a direct Pause() lasts only until the next play call if the
    // switch is on.
    if (!config || config->IsAudioOn())
        Resume();
    else
        Pause();
}

}  // namespace hoop
