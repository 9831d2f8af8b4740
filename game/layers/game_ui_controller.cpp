/*
 * Opens the pause panel and marks the game paused, or restores the speed and closes the panel.
 */
#include "game/layers/game_ui_controller.hpp"

#include "engine/core/engine.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

void GameUIController::PauseBtnCallback() {
    if (pauseLayer) pauseLayer->setActive(true);
    if (TalGameController::data) TalGameController::data->gameStatus = GameStatus::Status_Pause;
}

void GameUIController::resume() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    // Without a config the game runs on at normal speed, 1.
    engine().time().setTimeScale(config ? config->gameTimeScale : 1.0f);
    if (pauseLayer) pauseLayer->setActive(false);
}

}  // namespace hoop
