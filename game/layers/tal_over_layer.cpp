/*
 * Fills and runs the game-over panel from the game controller's totals. Opening it pauses the
 * game, settles the best score, writes the labels and starts the slide-in, whose end asks for an
 * interstitial; closing it undoes the pause and parks the background. A tap on double-up either
 * requests a video worth the stored reward or opens a message, and DoubleUpReward later updates
 * the label.
 */
#include "game/layers/tal_over_layer.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/counters.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/slide_in.hpp"
#include "game/menus/message_dialog.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {

void setNumber(const eng::Ref<eng::Text>& label, int value) {
    if (label) label->text = std::to_string(value);
}

}  // namespace

void TalOverLayer::Awake() {
    bop = this;
}

void TalOverLayer::OnDestroy() {
    // Cleared only while it still points here, so a panel that registered later keeps its place.
    if (bop == this) bop = nullptr;
}

void TalOverLayer::OnEnable() {
    TalGameController* game = TalGameController::data;
    if (!game) return;
    game->PauseGame();
    GameSDKManager* bridge = GameSDKManager::s_instance;
    // Undoes the disabling done by an earlier double-up tap. With no video ready the button keeps
    // its state, and a tap leads to the message.
    if (bridge && bridge->HasVideo() && doubleBtn) doubleBtn->setEnabled(true);

    const int score = game->GetScore();
    TalGameConfig* config = TalGameConfig::s_Instance;
    // Comes before the labels because bestText reads the best score back from the config.
    if (config && score >= config->GetBestScore()) {
        if (recoredImage) recoredImage->object().setActive(true);
        config->SetBestScore(score);
        if (bridge) {
            bridge->googleUploadLB(score, 0);
            bridge->FacebookUpload(score);
        }
    }
    setNumber(scoreText, score);
    setNumber(bestText, config ? config->GetBestScore() : score);
    setNumber(stageText, game->GetStage());
    setNumber(totalText, game->GetShootTotal());
    setNumber(fieldGoalText, game->GetFieldGoalCount());
    setNumber(cleanShotsText, game->GetCleanShotsCount());
    setNumber(percentText, game->GetGoalPercent());
    setNumber(rewarText, game->GetRewardData());

    if (bg)
        slide_ = slideIn(*bg)
                     .onComplete([] {
                         if (GameSDKManager::s_instance)
                             GameSDKManager::s_instance->ShowPauseInterstitial();
                     })
                     .id();
}

void TalOverLayer::OnDisable() {
    // Stopped first, or a slide still running would move the background away from the parked
    // position set below.
    engine().tweens().kill(slide_);
    slide_ = 0;
    if (TalGameController::data) TalGameController::data->ResumeGame();
    if (bg) bg->transform().setLocalPosition(kParkedPosition);
}

void TalOverLayer::DoubleUpBtnCallback() {
    if (TalSoundController::data) TalSoundController::data->playButton();
    GameSDKManager* bridge = GameSDKManager::s_instance;
    if (bridge && bridge->HasVideo()) {
        if (doubleBtn) doubleBtn->setEnabled(false);  // a second tap does nothing
        const int reward = TalGameController::data ? TalGameController::data->GetRewardData() : 0;
        GoolgeAdmob::ShowVideo(reward_type::kDoubleUp, reward);
    } else {
        ShowMessage();
    }
}

void TalOverLayer::ShowMessage() {
    const std::string text = kNoVideoMessage;
    showMessageDialog(object(), dialogTemplate, &text);
}

void TalOverLayer::DoubleUpReward(int count) {
    const int stored = TalGameController::data ? TalGameController::data->GetRewardData() : 0;
    // Only the label changes here: a stored reward of 40 and a count of 40 show 80, while the
    // controller's stored reward stays 40.
    setNumber(rewarText, saturatingAdd(stored, count));
}

}  // namespace hoop
