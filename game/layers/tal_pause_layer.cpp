/*
 * Ties the game's pause to the panel's active state, so however the panel closes, the game
 * resumes.
 */
#include "game/layers/tal_pause_layer.hpp"

#include "engine/core/object.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

void TalPauseLayer::OnEnable() {
    if (TalGameController::data) TalGameController::data->PauseGame();
}

void TalPauseLayer::OnDisable() {
    if (TalGameController::data) TalGameController::data->ResumeGame();
}

void TalPauseLayer::ContinueGame() {
    // Set before closing, so play is already on when OnDisable resumes the game.
    if (TalGameController::data) TalGameController::data->gameStatus = GameStatus::Status_Normal;
    object().setActive(false);
}

}  // namespace hoop
