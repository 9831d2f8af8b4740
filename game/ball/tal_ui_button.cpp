/*
 * Passes the button's pointer events on to the TalShooter registered at that moment. Start
 * installs the callbacks on the object's listener, and each one looks the shooter up again when it
 * fires, so the button may start before the shooter does.
 */
#include "game/ball/tal_ui_button.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/menus/tal_event_trigger_listener.hpp"

namespace hoop {

void TalUIButton::Start() {
    eng::Button::Start();
    shootBtn = object().getComponent<eng::Button>();
    TalEventTriggerListener& listener = TalEventTriggerListener::Get(object());
    // The callbacks capture a bare this, so the button has to outlive their use by the listener.
    listener.onClick = [this](eng::Object& o) { shootBtnUp(o); };
    listener.onDown = [this](eng::Object& o) { shootBtnDown(o); };
    listener.onExit = [this](eng::Object& o) { shootBtnCancel(o); };
}

void TalUIButton::shootBtnDown(eng::Object&) {
    eng::log::debug("shootBtnDown");
    if (TalShooter::shooter) TalShooter::shooter->shootBtnClickStart();
}

void TalUIButton::shootBtnUp(eng::Object&) {
    eng::log::debug("shootBtnUp");
    if (TalShooter::shooter) TalShooter::shooter->shootBtnClickEnd();
}

void TalUIButton::shootBtnCancel(eng::Object&) {
    eng::log::debug("shootBtnCancel");
    if (TalShooter::shooter) TalShooter::shooter->shootBtnClickCancel();
}

}  // namespace hoop
