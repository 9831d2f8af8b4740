#pragma once
// Something that sizes or places rectangles from other rectangles (layout groups, the
// content size fitter). The UI event system brings every enabled one up to date before
// it hit-tests (earlyUpdate) and again before drawing (lateFrame), repeating until
// nothing moves, so nested layouts settle in one frame. Controllers notice changes
// themselves (children added, removed, shown, hidden or resized); layoutNow() lays out
// at once for code that reads the result in the same frame (the first frame of a
// scene, a test).
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class LayoutController : public UiBehaviour {
public:
    // Brings the layout up to date; true when it moved or resized anything.
    virtual bool updateLayout() = 0;
    // Forces a full layout on the next updateLayout().
    void setDirty() { dirty_ = true; }
    // updateLayout() at once, and again for the layouts it affects (the same settling
    // as the event system's pass, for every controller in the engine when it has one).
    void layoutNow();

    // Subclasses that override these call the base first.
    void OnEnable() override;
    void OnDisable() override;

protected:
    bool dirty_ = true;
};

}  // namespace eng
