#include "game/layers/first_throw_hint.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "game/ball/front_ball.hpp"
#include "game/config/first_throw.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

namespace {

// 0 before `from`, 1 after `to`, eased in and out between.
float phase(float t, float from, float to) {
    const float u = eng::clamp01((t - from) / (to - from));
    return u * u * (3 - 2 * u);
}

void setAlpha(eng::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

// The loop, in seconds from its start.
constexpr float kFadeIn = 0.3f;
constexpr float kPressFrom = 0.3f, kPressTo = 0.8f;  // the ripple
constexpr float kFlickFrom = 0.45f, kFlickTo = 1.1f;
constexpr float kFadeOutTo = 1.45f;
constexpr float kLookAgain = 0.2f;  // seconds between looks for a ball at rest

}  // namespace

bool FirstThrowHint::showing() const {
    return object().activeInHierarchy() && hand && hand->color.a > 0;
}

void FirstThrowHint::Start() {
    hide();
    if (firstThrowMade(engine().prefs())) {
        eng::log::infof("first-throw hint: the player has thrown before; not shown");
        object().setActive(false);
    }
}

void FirstThrowHint::hide() {
    setAlpha(hand.get(), 0);
    setAlpha(ring.get(), 0);
    setAlpha(trail.get(), 0);
}

void FirstThrowHint::finish() {
    storeFirstThrowMade(engine().prefs());
    eng::log::infof("first-throw hint: the first throw is made; gone for good");
    emitTextEvent(engine(), "hint", {{"what", "gone"}});
    hide();
    object().setActive(false);
}

void FirstThrowHint::Update() {
    TalGameController* game = TalGameController::data;
    if (!game) return hide();
    if (game->shootCount > 0) return finish();
    const bool play = game->gameStatus == GameStatus::Status_Normal;
    if (!play || engine().input().pointerHeld()) {
        // Out of the finger's way; starts over on the ball once the screen is free.
        clock_ = 0;
        havePress_ = false;
        return hide();
    }
    if (havePress_) {
        clock_ += engine().time().unscaledDeltaTime();
        if (clock_ >= loopSeconds) {
            clock_ = std::fmod(clock_, loopSeconds);
            havePress_ = false;  // the next showing finds the ball again
        }
    }
    if (!havePress_) {
        // While every ball rolls, look again a few times a second, not every frame.
        if ((wait_ -= engine().time().unscaledDeltaTime()) > 0) return hide();
        const BallPick pick = frontBall(engine(), game->balls, /*restingOnly=*/true);
        if (!pick.ball) {
            clock_ = 0;
            wait_ = kLookAgain;
            return hide();
        }
        press_ = pick.press;
        havePress_ = true;
    }
    place(clock_);
    if (!announced_ && showing()) {
        announced_ = true;
        eng::log::infof("first-throw hint: shown");
        emitTextEvent(engine(), "hint", {{"what", "shown"}});
    }
}

void FirstThrowHint::place(float t) {
    if (!hand) return;
    eng::Canvas* canvas = hand->canvas();
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    const float up =
        flickShare * static_cast<float>(engine().screen().height) * phase(t, kFlickFrom, kFlickTo);
    tip_ = press_ + eng::Vec2{0, up};
    const float alpha = phase(t, 0, kFadeIn) * (1 - phase(t, kFlickTo, kFadeOutTo));
    // A touch bigger while hovering, pressed down onto the ball before the flick.
    const float lift = 1.08f - 0.08f * phase(t, kFadeIn - 0.1f, kPressFrom);
    hand->rectTransform().setAnchoredPosition(tip_ * (1 / scale));
    hand->rectTransform().setLocalScale({lift, lift, 1});
    setAlpha(hand.get(), alpha);
    if (ring) {
        const float r = eng::clamp01((t - kPressFrom) / (kPressTo - kPressFrom));
        ring->rectTransform().setAnchoredPosition(press_ * (1 / scale));
        const float grow = 0.5f + 0.8f * r;
        ring->rectTransform().setLocalScale({grow, grow, 1});
        setAlpha(ring.get(), t > kPressFrom && r < 1 ? 0.9f * (1 - r) : 0.0f);
    }
    if (trail) {
        auto& rect = trail->rectTransform();
        rect.setAnchoredPosition(press_ * (1 / scale));
        const eng::Vec2 size = rect.sizeDelta();
        rect.setSizeDelta({size.x, up / scale});
        setAlpha(trail.get(), up > 1 ? 0.85f * alpha : 0.0f);
    }
}

}  // namespace hoop
