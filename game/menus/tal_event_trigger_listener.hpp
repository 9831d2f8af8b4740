#pragma once
// Handlers for the pointer and selection events of any UI object, without a component per
// control: fetch (or add) the listener on the object and assign one handler per event.
//
//   auto& l = TalEventTriggerListener::Get(button.object());
//   l.onDown = [this](eng::Object&) { charging = true; };
//   l.onUp += [this](eng::Object&) { charging = false; };   // adds a second handler
//
// Each handler gets the listener's own object. Assigning a field replaces what it held;
// += appends, and a field's handlers run in the order they were added. An event whose
// field holds nothing is ignored.
//
// The listener takes only its seven events (uiEventMask); the rest, drags among them, go
// on up the hierarchy, so a listener on an item of a scroll view does not stop the view
// from being dragged.
#include <functional>

#include "engine/core/listeners.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/event_trigger.hpp"

namespace hoop {

// A multicast list of handlers taking the UI object an event happened on.
class VoidDelegate {
public:
    using Function = std::function<void(eng::Object& go)>;

    VoidDelegate() = default;
    VoidDelegate(const VoidDelegate&) = delete;
    VoidDelegate& operator=(const VoidDelegate&) = delete;

    // Replaces every handler with `f` (none when `f` is empty).
    VoidDelegate& operator=(Function f);
    VoidDelegate& operator+=(Function f);
    void clear() { list_.clear(); }
    bool empty() const { return list_.empty(); }
    explicit operator bool() const { return !empty(); }
    void operator()(eng::Object& go) { list_.invoke(go); }

private:
    eng::Listeners<eng::Object&> list_;
};

class TalEventTriggerListener : public eng::EventTrigger {
public:
    VoidDelegate onClick;         // pressed and released on the object
    VoidDelegate onDown;          // pressed on the object
    VoidDelegate onEnter;         // the pointer came onto the object
    VoidDelegate onExit;          // the pointer left the object
    VoidDelegate onUp;            // released after a press on the object
    VoidDelegate onSelect;        // the object became the selected UI element
    VoidDelegate onUpdateSelect;  // every frame while it stays selected

    // The listener of `go`, added when it has none (the same one on every call).
    static TalEventTriggerListener& Get(eng::Object& go);

    static constexpr eng::UiEventMask kEvents = eng::uiEvents(
        {eng::UiEvent::PointerClick, eng::UiEvent::PointerDown, eng::UiEvent::PointerEnter,
         eng::UiEvent::PointerExit, eng::UiEvent::PointerUp, eng::UiEvent::Select,
         eng::UiEvent::UpdateSelected});
    eng::UiEventMask uiEventMask() const override { return kEvents; }

    void OnPointerClick(eng::PointerEventData& e) override;
    void OnPointerDown(eng::PointerEventData& e) override;
    void OnPointerEnter(eng::PointerEventData& e) override;
    void OnPointerExit(eng::PointerEventData& e) override;
    void OnPointerUp(eng::PointerEventData& e) override;
    void OnSelect(eng::PointerEventData& e) override;
    void OnUpdateSelected(eng::PointerEventData& e) override;

private:
    void fire(VoidDelegate& handlers);
};

}  // namespace hoop
