#include "game/menus/tal_start_controller.hpp"

#include "engine/core/engine.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

void TalStartController::Start() {
    if (gameController) engine().dontDestroyOnLoad(*gameController);
    StartRoutine(WaitFun());
}

eng::Routine TalStartController::WaitFun() {
    co_await eng::WaitSeconds(0.5f);  // a plain half second, not scaled
    eng::Engine& e = engine();
    if (e.hasScene("StartScene")) {
        e.loadScene("StartScene");
    } else {
        // A build without the start menu goes straight to a game, and sets the game
        // speed the menu would have set.
        if (TalGameConfig::s_Instance)
            e.time().setTimeScale(TalGameConfig::s_Instance->gameTimeScale);
        e.loadScene("GameScene");
    }
}

}  // namespace hoop
