#pragma once
// The first-throw hint: for a player who has never thrown, a hand over the ball a thumb
// goes for (see game/ball/front_ball.hpp) shows the throw, looping gently: it fades in on
// the ball, presses (a ripple), flicks up by a third of the screen leaving a short trail,
// fades out, rests, and again. It shows only while the game is in play with a ball at
// rest and no finger on the screen, and its object is deactivated for good the frame
// after the first throw of the game, which is stored (game/config/first_throw.hpp): the
// next game and the next run of the app build it and it deactivates itself at once.
//
// The event log says when it first appears in a game ("hint" "shown") and when the
// first throw takes it away ("hint" "gone").
//
// Only the swipe controls get it: the hold-to-charge button is chosen on purpose (the
// pause panel's switch, --controls hold) and shows its own charge.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace hoop {

class FirstThrowHint : public eng::Component {
public:
    // Children of a rectangle anchored at the canvas's bottom-left corner: `hand` pivots
    // at its fingertip, `ring` at its centre, `trail` at the middle of its foot.
    eng::Ref<eng::Image> hand, ring, trail;
    float loopSeconds = 2.0f;     // one showing of the flick, rest included (real seconds)
    float flickShare = 1.0f / 3;  // of the screen's height

    // The hand is drawn this frame.
    bool showing() const;
    // Where the hand's fingertip is, in screen pixels (origin bottom-left).
    eng::Vec2 fingertip() const { return tip_; }

    void Start() override;
    void Update() override;

private:
    void hide();
    void place(float t);
    void finish();

    float clock_ = 0;
    float wait_ = 0;  // until the next look for a ball at rest
    bool havePress_ = false;
    bool announced_ = false;
    eng::Vec2 press_{};
    eng::Vec2 tip_{};
};

}  // namespace hoop
