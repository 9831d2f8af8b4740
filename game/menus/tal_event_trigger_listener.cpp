/*
 * Passes an object's pointer and selection events to handler lists that other code fills. Each
 * event method hands its own list to fire, which calls it with the object the listener sits on.
 */
#include "game/menus/tal_event_trigger_listener.hpp"

#include <utility>

namespace hoop {

VoidDelegate& VoidDelegate::operator=(Function f) {
    // Clearing first is what makes assignment a replacement; without it this would append like +=
    // does.
    list_.clear();
    list_.add(std::move(f));
    return *this;
}

VoidDelegate& VoidDelegate::operator+=(Function f) {
    list_.add(std::move(f));
    return *this;
}

TalEventTriggerListener& TalEventTriggerListener::Get(eng::Object& go) {
    // Reusing the listener keeps the handlers that earlier callers set on the same object.
    if (auto* existing = go.getComponent<TalEventTriggerListener>()) return *existing;
    return go.addComponent<TalEventTriggerListener>();
}

void TalEventTriggerListener::fire(VoidDelegate& handlers) {
    if (handlers) handlers(object());
}

void TalEventTriggerListener::OnPointerClick(eng::PointerEventData&) {
    fire(onClick);
}
void TalEventTriggerListener::OnPointerDown(eng::PointerEventData&) {
    fire(onDown);
}
void TalEventTriggerListener::OnPointerEnter(eng::PointerEventData&) {
    fire(onEnter);
}
void TalEventTriggerListener::OnPointerExit(eng::PointerEventData&) {
    fire(onExit);
}
void TalEventTriggerListener::OnPointerUp(eng::PointerEventData&) {
    fire(onUp);
}
void TalEventTriggerListener::OnSelect(eng::PointerEventData&) {
    fire(onSelect);
}
void TalEventTriggerListener::OnUpdateSelected(eng::PointerEventData&) {
    fire(onUpdateSelect);
}

}  // namespace hoop
