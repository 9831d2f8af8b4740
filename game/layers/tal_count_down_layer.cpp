#include "game/layers/tal_count_down_layer.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/material_tweens.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

void TalCountDownLayer::OnEnable() {
    if (TalGameController::data) TalGameController::data->gameStatus = GameStatus::Status_CountDown;
    // Alpha back to 1 on each picture's own material (not its tint), then half size,
    // hidden until its step.
    for (eng::Image* picture : {readyImg.get(), goImg.get()})
        if (picture) {
            const auto& m = picture->ownMaterial();
            m->color = m->color.withAlpha(1);
        }
    for (eng::Image* picture : {readyImg.get(), goImg.get()})
        if (picture) picture->transform().setLocalScale({0.5f, 0.5f, 0.5f});
    for (eng::Image* picture : {readyImg.get(), goImg.get()})
        if (picture) picture->object().setActive(false);
    if (TalSoundController::data) TalSoundController::data->playReadyGo();
    StartRoutine(CountDown1());
}

void TalCountDownLayer::show(eng::Image& picture) {
    picture.object().setActive(true);
    // Game time and the default ease: they stand still while the game is paused.
    eng::tween::fadeAlpha(engine(), picture.ownMaterial(), 0.0f, 1.0f);
    eng::tween::scale(picture.transform(), {2, 2, 2}, 1.0f);
}

eng::Routine TalCountDownLayer::CountDown1() {
    // Each wait is scaled by the time scale read when it begins: real seconds at any
    // steady game speed.
    co_await eng::WaitSeconds(engine().time().timeScale() * 0.5f);
    if (readyImg) show(*readyImg);
    co_await eng::WaitSeconds(engine().time().timeScale() * 0.8f);
    if (goImg) show(*goImg);
    co_await eng::WaitSeconds(engine().time().timeScale() * 1.0f);
    object().setActive(false);
    if (TalGameController* game = TalGameController::data) {
        game->gameStatus = GameStatus::Status_Normal;
        game->StartGame();
    }
}

}  // namespace hoop
