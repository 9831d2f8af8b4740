#pragma once
// A component that receives every pointer and selection event of its object, for code
// that wants them without writing a widget: derive and override the handlers, or add
// listeners per event.
//
//   struct HoldButton : eng::EventTrigger {
//       void OnPointerDown(eng::PointerEventData&) override { charging = true; }
//       void OnPointerUp(eng::PointerEventData&) override { charging = false; }
//   };
//   trigger.listeners(eng::UiEvent::PointerClick).add([](eng::PointerEventData&) { ... });
//
// Taking every event means the drag events stop here too: an EventTrigger on an item
// inside a scroll view keeps the view from being dragged by that item. A subclass that
// only wants some events overrides uiEventMask() to name just those; the others then go
// on up the hierarchy (to the scroll view).
#include <array>

#include "engine/core/listeners.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class EventTrigger : public UiBehaviour {
public:
    UiEventMask uiEventMask() const override { return kAllUiEvents; }

    // The listeners the default handlers call; a subclass overriding a handler decides
    // itself whether to call EventTrigger's.
    Listeners<PointerEventData&>& listeners(UiEvent e) {
        return listeners_[static_cast<size_t>(e) % listeners_.size()];
    }

    void OnPointerEnter(PointerEventData& e) override { fire(UiEvent::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { fire(UiEvent::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { fire(UiEvent::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { fire(UiEvent::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { fire(UiEvent::PointerClick, e); }
    void OnSelect(PointerEventData& e) override { fire(UiEvent::Select, e); }
    void OnDeselect(PointerEventData& e) override { fire(UiEvent::Deselect, e); }
    void OnUpdateSelected(PointerEventData& e) override { fire(UiEvent::UpdateSelected, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        fire(UiEvent::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { fire(UiEvent::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { fire(UiEvent::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { fire(UiEvent::EndDrag, e); }

private:
    void fire(UiEvent e, PointerEventData& d) { listeners(e).invoke(d); }
    std::array<Listeners<PointerEventData&>, static_cast<size_t>(UiEvent::Count)> listeners_;
};

}  // namespace eng
