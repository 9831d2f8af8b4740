#include "game/autoplay/auto_player.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ball/swipe_gesture.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_player_controller.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/start_scene.hpp"

namespace hoop {
namespace {

// Roughly normal noise from the engine's numbers (sum of uniforms), mean 0, sigma 1.
float gaussian(eng::Random& r) {
    float s = 0;
    for (int i = 0; i < 6; ++i)
        s += r.value();
    return (s - 3.0f) * std::sqrt(2.0f);
}

// Where a basket sliding at `speed` from `x` is after `t` seconds, turning at +-0.8.
float predictBasketX(float x, float speed, bool towardPlus, float t) {
    float travel = speed * t * (towardPlus ? 1.0f : -1.0f);
    float p = x + travel;
    // Fold into [-0.8, 0.8] as the basket turns at the ends.
    const float lo = -0.8f, hi = 0.8f, span = hi - lo;
    float u = std::fmod(p - lo, 2 * span);
    if (u < 0) u += 2 * span;
    return u <= span ? lo + u : hi - (u - span);
}

}  // namespace

bool AutoPlayer::tapButton(const char* name) {
    eng::Object* button = engine().find(name);
    auto* rect = button ? button->getComponent<eng::RectTransform>() : nullptr;
    if (!rect) return false;
    input->tap(rect->worldRect().center());
    return true;
}

void AutoPlayer::Update() {
    if (!input || !input->idle()) return;
    TalGameController* game = TalGameController::data;
    const bool inMenu = !game && engine().activeSceneName() == kStartScene;
    if (!game && !inMenu) {
        waited_ = 0;
        return;
    }
    waited_ += engine().time().unscaledDeltaTime();
    if (waited_ < pause) return;
    // The start menu: on to a game through the play button.
    if (inMenu) {
        if (tapButton(names::kPlayButton)) waited_ = 0;
        return;
    }
    // The relive offer (the game is paused under it): answered once, after its slide-in.
    if (game->reliveLayer && game->reliveLayer->activeInHierarchy()) {
        if (!offerSeen_) {
            offerSeen_ = true;
            waited_ = 0;
            return;
        }
        if (!offerAnswered_ && waited_ >= 1.0f &&
            tapButton(takeRelives ? names::kReliveButton : names::kReliveClose)) {
            offerAnswered_ = true;
            waited_ = 0;
        }
        return;
    }
    offerSeen_ = offerAnswered_ = false;
    // A cleared stage: on to the next one, as a player would tap it.
    if (game->gameStatus == GameStatus::Status_LevelUp) {
        if (waited_ >= 1.0f && tapButton("Continue")) waited_ = 0;
        return;
    }
    if (game->gameStatus != GameStatus::Status_Normal) return;

    eng::Engine& e = engine();
    eng::Camera* camera = eng::Camera::main(e);
    eng::Object* controllerObject = &game->object();
    auto* swipe = controllerObject->getComponent<TalPlayerController>();
    if (!camera || !swipe) return;

    // The resting ball nearest the middle of the front line.
    eng::Object* pick = nullptr;
    for (const auto& ref : game->balls) {
        eng::Object* b = ref.get();
        if (!b || !b->activeInHierarchy()) continue;
        auto* tal = b->getComponent<TalBall>();
        auto* rb = b->getComponent<eng::Rigidbody>();
        if (!tal || !rb || tal->IsShooting() || rb->isKinematic() || rb->velocity().length() > 0.3f)
            continue;
        if (!pick ||
            std::fabs(b->transform().position().x) < std::fabs(pick->transform().position().x))
            pick = b;
    }
    if (!pick) return;

    SwipeGesture gesture(*camera, *swipe);
    float heldX = gesture.heldX(gesture.screenPoint(pick->transform().position()));
    float basketX = 0, speed = 0;
    bool towardPlus = true;
    if (game->basket) {
        basketX = game->basket->transform().position().x;
        if (game->basketMove) speed = game->basketSpeed;
        towardPlus = game->direction == MoveDirection::Move_Left;
    }
    float aimX = predictBasketX(basketX, speed, towardPlus, kFlightTime);
    // The sideways impulse is the release offset; the ball's mass turns it into speed.
    auto* rb = pick->getComponent<eng::Rigidbody>();
    float mass = rb ? rb->mass() : 1.0f;
    float dx = (aimX - heldX) * mass / kFlightTime;

    float wildness = std::clamp(1.0f - skill, 0.0f, 1.0f);
    eng::Random& r = e.random();
    float dy = kIdealFlick + gaussian(r) * 0.7f * wildness;
    dx += gaussian(r) * 0.4f * wildness;
    dy = std::clamp(dy, 0.0f, 1.2f);
    gesture.queue(*input, *pick, dy, dx, 8);
    waited_ = 0;
}

}  // namespace hoop
