#pragma once
// A button: calls its click listeners when pressed and released over it while
// interactable and enabled.
//
//   button.onClick.add([&] { controller.LevelUp(); });
//
// A game component may derive from Button; if it overrides Start it calls Button::Start()
// first (it fills in the target graphic).
#include "engine/core/listeners.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {

class Button : public Selectable {
public:
    Listeners<> onClick;

    // Clicks from code: the listeners run when the button is interactable and active.
    void press();

    UiEventMask uiEventMask() const override;
    void Start() override;
    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace eng
