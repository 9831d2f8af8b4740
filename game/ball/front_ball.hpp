#pragma once
// The ball a thumb goes for: of the balls not in flight, the one drawn nearest the bottom
// middle of the picture, balls at rest before rolling ones, and a point on the screen
// where a press really picks it up (the swipe control's pick ray meets that ball first;
// balls overlap in the picture, so a ball's drawn centre may show another ball).
//
//   BallPick pick = frontBall(engine, game.balls);
//   if (pick.ball) input.press(pick.press);
//
// The input script's `swipe-ball middle` and the first-throw hint use it, so the hint's
// hand shows over the ball a scripted flick (and most thumbs) would take.
#include <span>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace hoop {

struct BallPick {
    eng::Object* ball = nullptr;  // none: no ball can be picked right now
    eng::Vec2 press{};            // screen pixels, origin bottom-left
    bool resting = false;         // the ball lies still
};

// Below this speed (scene units a second) a ball counts as at rest.
inline constexpr float kRestingSpeed = 0.1f;

// `restingOnly`: balls that move are never taken (and cost no ray cast).
BallPick frontBall(eng::Engine& engine, std::span<const eng::Ref<eng::Object>> balls,
                   bool restingOnly = false);

// Where a press lands on `ball` itself: its drawn centre when the pick ray meets it there,
// else the first of a ring of points inside its outline that does. False when none does
// (another ball hides it) or there is no camera or physics world.
bool pressPointOn(eng::Engine& engine, const eng::Object& ball, eng::Vec2& out);

}  // namespace hoop
