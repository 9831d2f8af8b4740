/*
 * Waits a second, then starts a background scene load and follows it frame by frame.
 */
#include "game/menus/tal_loading_controller.hpp"

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace hoop {

void TalLoadingController::Start() {
    eng::log::debug("======Start Loading======");
    StartRoutine(LoadingScene());
}

eng::Routine TalLoadingController::LoadingScene() {
    co_await eng::WaitSeconds(1.0f);  // game time, not scaled
    std::shared_ptr<eng::SceneLoadOperation> op = engine().loadSceneAsync("GameScene");
    eng::log::debug("======End Loading======");
    // Without an operation there is nothing to follow, and the loop below would dereference null.
    if (!op) co_return;
    while (!op->isDone)
        co_await eng::NextFrame();
}

}  // namespace hoop
