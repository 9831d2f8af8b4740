/*
 * Sends pointer clicks and clicks from code through press, which invokes the listeners only while
 * interactable and active.
 */
#include "engine/ui/button.hpp"

namespace eng {

void Button::press() {
    if (interactable() && isActiveAndEnabled()) onClick.invoke();
}

UiEventMask Button::uiEventMask() const {
    return Selectable::uiEventMask() | uiEventBit(UiEvent::PointerClick);
}

void Button::Start() {
    Selectable::Start();
}

void Button::OnPointerClick(PointerEventData&) {
    press();
}

}  // namespace eng
