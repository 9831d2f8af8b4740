/*
 * Ties the slider to the stored choice of controls: Start shows the current choice and subscribes,
 * a later change goes to the preferences, and OnDestroy unsubscribes.
 */
#include "game/layers/controls_switch.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/config/controls.hpp"

namespace hoop {

void ControlsSwitch::Start() {
    if (!bar) bar = object().getComponent<eng::Slider>();
    if (!bar) return;
    // Set silently and before the listener is added, so merely showing the switch stores nothing.
    bar->setValueWithoutNotify(chosenControls(engine()) == Controls::Hold ? 1.0f : 0.0f);
    listener_ = bar->onValueChanged.add([this](float v) { SwitchSetting(v); });
}

void ControlsSwitch::OnDestroy() {
    // The callback captures this component, so it must not outlive it.
    if (bar && listener_) bar->onValueChanged.remove(listener_);
}

void ControlsSwitch::SwitchSetting(float value) {
    const Controls chosen = value >= 0.5f ? Controls::Hold : Controls::Swipe;
    storeControls(engine().prefs(), chosen);
    setControlsForRun(std::nullopt);
    eng::log::debugf("controls: %s from the next game", controlsName(chosen));
}

}  // namespace hoop
