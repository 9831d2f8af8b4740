/*
 * Offers extra time against a countdown bar while the game is paused. Opening resets the bar and
 * slides the panel in; only when the slide completes does Update start draining the bar. Running
 * out and the close button both end in GameOver, while the relive button just requests a video and
 * leaves the bar running.
 */
#include "game/layers/tal_relive_layer.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/slide_in.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {

void click() {
    if (TalSoundController::data) TalSoundController::data->playButton();
}

}  // namespace

void TalReliveLayer::OnEnable() {
    TalGameController* game = TalGameController::data;
    if (game) game->PauseGame();
    const int count = game ? game->relieveCount : 0;
    // Counts 0, 1 and 2 offer 30, 20 and 10 seconds; any other count falls back to 30.
    // ReliveBtnCallback repeats this choice, so change both together.
    std::string seconds = count == 1 ? "20" : count == 2 ? "10" : "30";
    if (releiveSecText) releiveSecText->text = "+" + seconds + " sec";
    if (releiveInsText) releiveInsText->text = "Watch video to get extra " + seconds + " seconds.";
    currentTime = 0;
    countDown = false;
    if (progressBar) progressBar->setFillAmount(1);
    if (bg) {
        // The callback holds a handle rather than a bare pointer and checks it, in case the panel
        // is gone when the slide ends.
        eng::Ref<TalReliveLayer> self(this);
        slide_ = slideIn(*bg)
                     .onComplete([self] {
                         if (self) self->countDown = true;
                     })
                     .id();
    }
}

void TalReliveLayer::Update() {
    if (!countDown) return;
    if (currentTime < delayTime) {
        // Unscaled time, because the panel itself has paused the game. With delayTime 5, 2 seconds
        // leave the bar at 0.6.
        currentTime += engine().time().unscaledDeltaTime();
        if (progressBar)
            progressBar->setFillAmount(std::clamp(1 - currentTime / delayTime, 0.0f, 1.0f));
    } else {
        currentTime = 0;
        GameOver();
    }
}

void TalReliveLayer::OnDisable() {
    // A slide still running would carry the background on after it was parked.
    engine().tweens().kill(slide_);
    slide_ = 0;
    if (TalGameController::data) TalGameController::data->ResumeGame();
    if (bg) bg->transform().setLocalPosition(kParkedPosition);
}

void TalReliveLayer::ReliveBtnCallback() {
    click();
    TalGameController* game = TalGameController::data;
    const int count = game ? game->relieveCount : 0;
    int seconds = releiveTime;
    const char* label = "+30s";
    if (count == 1) {
        // Derived from releiveTime, 30 - 10 = 20, but the labels are fixed text and must be
        // changed along with it.
        seconds = releiveTime - 10;
        label = "+20s";
    } else if (count == 2) {
        seconds = releiveTime - 20;
        label = "+10s";
    }
    if (releiveSecText) releiveSecText->text = label;
    // No check for a ready video: the panel only opens with one. Without one nothing
    // happens and the bar runs on.
    GoolgeAdmob::ShowVideo(reward_type::kRelive, seconds);
}

void TalReliveLayer::CloseBtnCallback() {
    click();
    GameOver();
}

void TalReliveLayer::GameOver() {
    // Closing comes first so that OnDisable's ResumeGame runs before the game-over panel pauses
    // the game; the other order would undo that pause.
    object().setActive(false);
    if (TalGameController::data) TalGameController::data->GameOver();
}

}  // namespace hoop
