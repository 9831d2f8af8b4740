#pragma once
// The ready-go panel shown before every stage. Opened by activating it; it plays the
// ready-go sound, shows the two pictures one after the other (each fading out and
// growing), then closes itself, sets the game going and starts the stage's clock.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/routine/routine.hpp"
#include "engine/ui/image.hpp"

namespace hoop {

class TalCountDownLayer : public eng::Component {
public:
    eng::Ref<eng::Image> readyImg;
    eng::Ref<eng::Image> goImg;

    void OnEnable() override;

private:
    eng::Routine CountDown1();
    void reset(eng::Image& picture);
    void show(eng::Image& picture);
};

}  // namespace hoop
