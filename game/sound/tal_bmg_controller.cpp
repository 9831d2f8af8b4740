/*
 * Keeps one audio source looping one of two tracks. PlayOutGame, PlayInGame and, when nothing is
 * playing, Resume lead to playTrack, which picks the clip by index and starts it; Stop and Pause
 * act on the source directly. Until audioSource is set, which Awake does, these calls do nothing.
 */
#include "game/sound/tal_bmg_controller.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

void TalBmgController::Awake() {
    s_Instance = this;
    audioSource = object().getComponent<eng::AudioSource>();
    if (!audioSource) {
        eng::log::warningf("TalBmgController on \"%s\": no audio source on the object; added one",
                           object().name().c_str());
        audioSource = &object().addComponent<eng::AudioSource>();
    }
}

void TalBmgController::OnDestroy() {
    // A controller that woke later may hold the pointer by now, so only the current holder clears
    // it.
    if (s_Instance == this) s_Instance = nullptr;
}

void TalBmgController::playTrack(size_t index) {
    if (!audioSource) return;
    // The size test comes first so that a short list is never indexed. Returning before Stop()
    // leaves a track that is already playing untouched.
    if (index >= bmgClips.size() || !bmgClips[index]) {
        if (!warnedMissingTrack_)
            eng::log::warningf(
                "TalBmgController: no music track %zu (bmgClips holds %zu); "
                "nothing is played",
                index, bmgClips.size());
        warnedMissingTrack_ = true;
        return;
    }
    const eng::ClipPtr& track = bmgClips[index];
    if (audioSource->isPlaying() && audioSource->clip == track) return;
    Stop();
    audioSource->clip = track;
    audioSource->loop = true;
    audioSource->play();
}

void TalBmgController::PlayOutGame() {
    playTrack(0);
}
void TalBmgController::PlayInGame() {
    playTrack(1);
}

void TalBmgController::Stop() {
    if (audioSource) audioSource->stop();
}

void TalBmgController::Pause() {
    if (audioSource) audioSource->pause();
}

void TalBmgController::Resume() {
    if (!audioSource || audioSource->isPlaying()) return;
    // A non-null game controller pointer is what counts as being in a game.
    if (TalGameController::data)
        PlayInGame();
    else
        PlayOutGame();
}

}  // namespace hoop
