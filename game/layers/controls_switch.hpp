#pragma once
// The settings panel's switch between the two ways of shooting: a whole-number slider on
// the same object, 0 for swiping the balls, 1 for the hold-to-charge button with the
// thrower. It shows the way the game is played now (this run's --controls, else the
// stored switch); turning it stores the choice under its own preference key, which then
// also outranks --controls, and the next game is built with it.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listeners.hpp"
#include "engine/ui/slider.hpp"

namespace hoop {

class ControlsSwitch : public eng::Component {
public:
    eng::Ref<eng::Slider> bar;  // found on the same object when not set

    void Start() override;
    void OnDestroy() override;
    void SwitchSetting(float value);

private:
    eng::ListenerId listener_ = 0;
};

}  // namespace hoop
