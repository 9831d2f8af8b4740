/*
 * Turns a UiEvent value into a short name and into a call of the matching virtual handler. The two
 * switches run over the same enumerators, so a new event needs a case in both, besides its handler
 * in the class. UiEventSystem::deliver calls handleUiEvent after doing the filtering.
 */
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

const char* uiEventName(UiEvent e) {
    switch (e) {
        case UiEvent::PointerEnter:
            return "enter";
        case UiEvent::PointerExit:
            return "exit";
        case UiEvent::PointerDown:
            return "down";
        case UiEvent::PointerUp:
            return "up";
        case UiEvent::PointerClick:
            return "click";
        case UiEvent::Select:
            return "select";
        case UiEvent::Deselect:
            return "deselect";
        case UiEvent::UpdateSelected:
            return "updateSelected";
        case UiEvent::InitializePotentialDrag:
            return "initDrag";
        case UiEvent::BeginDrag:
            return "beginDrag";
        case UiEvent::Drag:
            return "drag";
        case UiEvent::EndDrag:
            return "endDrag";
        // Count is the number of events, not an event; it is listed so that the switch covers the
        // enumeration without a default, which lets a compiler warn about a case left out.
        case UiEvent::Count:
            break;
    }
    return "?";
}

// Checks neither the mask nor acceptsUiEvents(); a caller that wants them respected must test
// first.
void UiBehaviour::handleUiEvent(UiEvent e, PointerEventData& d) {
    switch (e) {
        case UiEvent::PointerEnter:
            OnPointerEnter(d);
            break;
        case UiEvent::PointerExit:
            OnPointerExit(d);
            break;
        case UiEvent::PointerDown:
            OnPointerDown(d);
            break;
        case UiEvent::PointerUp:
            OnPointerUp(d);
            break;
        case UiEvent::PointerClick:
            OnPointerClick(d);
            break;
        case UiEvent::Select:
            OnSelect(d);
            break;
        case UiEvent::Deselect:
            OnDeselect(d);
            break;
        case UiEvent::UpdateSelected:
            OnUpdateSelected(d);
            break;
        case UiEvent::InitializePotentialDrag:
            OnInitializePotentialDrag(d);
            break;
        case UiEvent::BeginDrag:
            OnBeginDrag(d);
            break;
        case UiEvent::Drag:
            OnDrag(d);
            break;
        case UiEvent::EndDrag:
            OnEndDrag(d);
            break;
        case UiEvent::Count:
            break;
    }
}

}  // namespace eng
