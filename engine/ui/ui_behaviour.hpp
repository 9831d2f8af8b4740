#pragma once
// Base of every UI component that takes pointer or selection events. A component says
// which events it takes with uiEventMask(); the event system then calls the matching
// handler. Handlers are no-ops by default.
#include "engine/core/component.hpp"
#include "engine/ui/ui_event.hpp"

namespace eng {

class UiBehaviour : public Component {
public:
    // The events this component takes. It makes its object the handler of those events
    // for everything below it (they stop here, whether or not acceptsUiEvents() holds).
    virtual UiEventMask uiEventMask() const { return 0; }
    // False: the component is skipped when its events are delivered (a non-interactable
    // button). Inactive objects and disabled components are never called either.
    virtual bool acceptsUiEvents() const { return true; }

    virtual void OnPointerEnter(PointerEventData& /*e*/) {}
    virtual void OnPointerExit(PointerEventData& /*e*/) {}
    virtual void OnPointerDown(PointerEventData& /*e*/) {}
    virtual void OnPointerUp(PointerEventData& /*e*/) {}
    virtual void OnPointerClick(PointerEventData& /*e*/) {}
    virtual void OnSelect(PointerEventData& /*e*/) {}
    virtual void OnDeselect(PointerEventData& /*e*/) {}
    virtual void OnUpdateSelected(PointerEventData& /*e*/) {}
    virtual void OnInitializePotentialDrag(PointerEventData& /*e*/) {}
    virtual void OnBeginDrag(PointerEventData& /*e*/) {}
    virtual void OnDrag(PointerEventData& /*e*/) {}
    virtual void OnEndDrag(PointerEventData& /*e*/) {}

    bool takesUiEvent(UiEvent e) const { return (uiEventMask() & uiEventBit(e)) != 0; }
    // Calls the handler for `e`.
    void handleUiEvent(UiEvent e, PointerEventData& data);
};

}  // namespace eng
