#pragma once
// Plans a swipe on the screen the way a finger makes it, for the autoplayer and the
// tests: down on a ball, straight up past the pick band, on to a release point `dy`
// above and `dx` beside where the swipe control holds the ball. The swipe control then
// throws with the impulse (dx, powerArg1 + powerArg2 * min(|dy|, 1), speedZ).
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"

namespace eng {
class Camera;
class Object;
}  // namespace eng

namespace hoop {

class TalPlayerController;

class SwipeGesture {
public:
    SwipeGesture(const eng::Camera& camera, const TalPlayerController& swipe)
        : camera_(camera), swipe_(swipe) {}

    // Where the swipe control sees a screen point: its finger plane.
    eng::Vec3 planePoint(eng::Vec2 screen) const;
    // The screen point whose plane point has world x and y.
    eng::Vec2 screenForPlane(float x, float y) const;
    eng::Vec2 screenPoint(eng::Vec3 world) const;
    // Where the held ball's x ends up when the finger goes down at `screen`.
    float heldX(eng::Vec2 screen) const;

    // Queues the whole swipe on `input`: press, `frames` frames of movement, release.
    void queue(eng::ScriptedInput& input, const eng::Object& ball, float dy, float dx,
               int frames = 8) const;

private:
    const eng::Camera& camera_;
    const TalPlayerController& swipe_;
};

}  // namespace hoop
