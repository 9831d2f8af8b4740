#pragma once
// Base of the interactive widgets (Button, Slider, Toggle): the interactable switch, the
// selection state (normal, highlighted, pressed, selected, disabled) and the tint that
// goes with it, which the renderer multiplies into the target graphic's colour.
//
// A non-interactable or disabled selectable gets no events; a non-interactable one still
// takes them away from the objects above it, and still blocks the pointer if it is a
// raycast target (see ui_event_system.hpp).
#include <cstdint>

#include "engine/core/color.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

enum class SelectionState : std::uint8_t { Normal, Highlighted, Pressed, Selected, Disabled };
const char* selectionStateName(SelectionState s);

struct ColorBlock {
    Color normal = Color::white();
    Color highlighted = Color::hex(0xF5F5F5);
    Color pressed = Color::hex(0xC8C8C8);
    Color selected = Color::hex(0xF5F5F5);
    Color disabled = Color::hex(0xC8C8C8, 0.5f);
    float colorMultiplier = 1;
};

class Selectable : public UiBehaviour {
public:
    ColorBlock colors;
    // The graphic the tint applies to; the Graphic on the same object when left empty
    // (filled in by Start).
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    // Switching off also ends a press in progress (no click will follow).
    void setInteractable(bool on);

    SelectionState state() const;
    // The colour for the current state, times colorMultiplier.
    Color tint() const;
    bool isPressed() const { return pressed_ && interactable_; }
    bool isHovered() const { return hovered_ && interactable_; }
    bool isSelected() const { return selected_; }

    UiEventMask uiEventMask() const override;
    bool acceptsUiEvents() const override { return interactable_; }

    // Subclasses that override these call the base first.
    void Start() override;
    void OnDisable() override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(PointerEventData& e) override;
    void OnDeselect(PointerEventData& e) override;

private:
    bool interactable_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
    bool selected_ = false;
};

}  // namespace eng
