/*
 * Keeps three flags, hovered, pressed and selected, that the UI event handlers set and clear, and
 * derives the visible state and its tint from them on demand. Nothing is cached, so a change of
 * flag or colour shows at the next call of tint(). Once the control stops accepting events, the
 * closing ones no longer arrive, which is why switching it off or disabling it clears the flags by
 * hand.
 */
#include "engine/ui/selectable.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace eng {

const char* selectionStateName(SelectionState s) {
    switch (s) {
        case SelectionState::Normal:
            return "normal";
        case SelectionState::Highlighted:
            return "highlighted";
        case SelectionState::Pressed:
            return "pressed";
        case SelectionState::Selected:
            return "selected";
        case SelectionState::Disabled:
            return "disabled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

void Selectable::setInteractable(bool on) {
    interactable_ = on;
    if (on) return;
    // Cleared before the event system is asked to drop the selection. Switching on again restores
    // none of them, so the control comes back as Normal.
    pressed_ = hovered_ = selected_ = false;
    // A switched-off control cannot stay the selection (it would get no Deselect later).
    if (auto* s = engine().system<UiEventSystem>(); s && s->selected() == &object())
        s->setSelected(nullptr);
}

// The order of the tests is the priority: a control that is hovered, selected and pressed reads
// Pressed, and on release it falls back to Selected, not Highlighted.
SelectionState Selectable::state() const {
    if (!interactable_) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    if (selected_) return SelectionState::Selected;
    if (hovered_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Color Selectable::tint() const {
    Color c = colors.normal;
    switch (state()) {
        case SelectionState::Normal:
            c = colors.normal;
            break;
        case SelectionState::Highlighted:
            c = colors.highlighted;
            break;
        case SelectionState::Pressed:
            c = colors.pressed;
            break;
        case SelectionState::Selected:
            c = colors.selected;
            break;
        case SelectionState::Disabled:
            c = colors.disabled;
            break;
    }
    return c * colors.colorMultiplier;
}

UiEventMask Selectable::uiEventMask() const {
    return uiEvents({UiEvent::PointerEnter, UiEvent::PointerExit, UiEvent::PointerDown,
                     UiEvent::PointerUp, UiEvent::Select, UiEvent::Deselect});
}

void Selectable::Start() {
    if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

void Selectable::OnDisable() {
    pressed_ = hovered_ = selected_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    hovered_ = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
    // Leaves pressed_ set: a pointer that slides off while held keeps the control in the Pressed
    // state until PointerUp.
    hovered_ = false;
}
void Selectable::OnPointerDown(PointerEventData&) {
    pressed_ = true;
}
void Selectable::OnPointerUp(PointerEventData&) {
    pressed_ = false;
}
void Selectable::OnSelect(PointerEventData&) {
    selected_ = true;
}
void Selectable::OnDeselect(PointerEventData&) {
    selected_ = false;
}

}  // namespace eng
