#include "game/menus/tal_start_controller.hpp"

#include "engine/core/engine.hpp"

namespace hoop {

void TalStartController::Start() {
    if (gameController) engine().dontDestroyOnLoad(*gameController);
    StartRoutine(WaitFun());
}

eng::Routine TalStartController::WaitFun() {
    co_await eng::WaitSeconds(0.5f);  // a plain half second, not scaled
    engine().loadScene("StartScene");
}

}  // namespace hoop
