#pragma once
// The game scene's pause button and its plain resume.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace hoop {

class GameUIController : public eng::Component {
public:
    eng::Ref<eng::Object> pauseLayer;  // carries a TalPauseLayer

    // Opens the pause panel (which pauses the game), then state Status_Pause.
    void PauseBtnCallback();
    // The game speed back and the pause panel closed, the game state left as it is: after
    // the pause button the swipe control stays idle (it only works in Status_Normal)
    // while the clock and physics run again. TalPauseLayer::ContinueGame is the way
    // back into play.
    void resume();
};

}  // namespace hoop
