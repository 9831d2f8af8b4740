#include "game/layers/tal_pass_layer.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/slide_in.hpp"

namespace hoop {

void TalPassLayer::OnEnable() {
    TalGameController* game = TalGameController::data;
    if (!game) return;
    int reward = game->GetPassReward();
    if (scoreText) scoreText->text = std::to_string(game->score);
    if (rewardText) rewardText->text = std::to_string(reward);
    if (targetText) targetText->text = std::to_string(game->GetNextTarget());
    if (TalGameConfig::s_Instance) TalGameConfig::s_Instance->AddCoin(reward);
    game->SetRewardData(reward);
    emitGameEvent(engine(), "stage_cleared", {{"stage", game->currentStage}, {"reward", reward}});
    if (bg) slide_ = slideIn(*bg).id();
}

void TalPassLayer::OnDisable() {
    // Continue tapped during the slide-in: the slide would carry the background on, and
    // the next opening would start where it stopped.
    engine().tweens().kill(slide_);
    slide_ = 0;
    if (bg) bg->transform().setLocalPosition(kParkedPosition);
}

}  // namespace hoop
