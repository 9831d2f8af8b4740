#pragma once
// The pointer and selection events of the UI, and the data that comes with them.
//
// The event system (ui_event_system.hpp) finds, for each event, the nearest object from
// the pointer's target up the hierarchy that has a component taking that event (see
// UiBehaviour::uiEventMask), and calls every such component on that object, in the
// order they were added. Enter and exit are the exception: they go to each object that
// the pointer comes onto or leaves, the target and its ancestors (see the event system).
#include <cstdint>
#include <initializer_list>

#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Object;
class UiEventSystem;

enum class UiEvent : std::uint8_t {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    Select,
    Deselect,
    UpdateSelected,
    InitializePotentialDrag,  // on the press, to the object that would take a drag
    BeginDrag,
    Drag,
    EndDrag,
    Count
};
const char* uiEventName(UiEvent e);

using UiEventMask = std::uint32_t;
constexpr UiEventMask uiEventBit(UiEvent e) {
    return UiEventMask{1} << static_cast<unsigned>(e);
}
constexpr UiEventMask uiEvents(std::initializer_list<UiEvent> events) {
    UiEventMask m = 0;
    for (UiEvent e : events)
        m |= uiEventBit(e);
    return m;
}
inline constexpr UiEventMask kAllUiEvents =
    (UiEventMask{1} << static_cast<unsigned>(UiEvent::Count)) - 1;
inline constexpr UiEventMask kDragUiEvents = uiEvents(
    {UiEvent::InitializePotentialDrag, UiEvent::BeginDrag, UiEvent::Drag, UiEvent::EndDrag});

// One pointer's state, handed to every handler. Positions are screen pixels (origin
// bottom-left, y up), as engine.input() reports them. The objects are weak: a handler
// may destroy anything.
struct PointerEventData {
    UiEventSystem* eventSystem = nullptr;
    Vec2 position{};                // this frame
    Vec2 delta{};                   // since the previous frame
    Vec2 pressPosition{};           // where the current press began
    Ref<Object> pointerEnter;       // the raycast target under the pointer (none: no UI)
    Ref<Object> pointerPress;       // the object that took the press (down or click handler)
    Ref<Object> rawPointerPress;    // the raycast target hit by the press
    Ref<Object> pointerDrag;        // the object that takes drag events of this press
    bool pressed = false;           // the pointer is held
    bool dragging = false;          // a drag has begun for this press
    bool eligibleForClick = false;  // cleared when a drag begins
    // A handler of InitializePotentialDrag may clear this to begin dragging at the first
    // movement (the slider does, so its handle follows the finger at once).
    bool useDragThreshold = true;
    bool used = false;  // set by a handler that wants the event marked as consumed
    void use() { used = true; }
};

}  // namespace eng
