#pragma once
// A scroll view: a content rectangle moved behind a viewport by dragging. The content
// must be a child of the viewport (the viewport: this object's own rectangle unless
// set), which is how the builder makes it.
//
// Normalized position, per axis: 0 = the content's left (bottom) edge at the viewport's
// left (bottom) edge, 1 = its right (top) edge at the viewport's right (top) edge,
// linear between. Content no larger than the viewport has nowhere to go: it reads 0 and
// writes change nothing. Values outside 0..1 place the content beyond its bounds (the
// elastic movement pulls it back, the clamped one clamps it).
//
// Dragging moves the content with the finger from where it was pressed. After a drag
// the content glides on (inertia, slowing by decelerationRate: the fraction of speed
// left after one second) and, when elastic, springs back inside its bounds within
// about `elasticity` seconds. All of this runs in real time, so it also works while the
// game is paused.
//
// Taking over (the store's page view): every component on this object that takes
// BeginDrag / EndDrag (UiBehaviour::uiEventMask) gets them too, after the ScrollRect,
// so a paging component can note the drag and pick a page when it ends. Writing the
// normalized position from code stops the glide on that axis (the velocity is zeroed),
// so a component that sets the position every frame after a drag is never fought by
// inertia; set `inertia = false` to drop the glide altogether, or stopMovement() to end
// it at once.
#include "engine/core/listeners.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace eng {

class ScrollRect : public UiBehaviour {
public:
    enum class MovementType : std::uint8_t { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this object's rectangle
    bool horizontal = true;
    bool vertical = false;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    // The normalized position, whenever the content moved during the frame (told in
    // LateUpdate).
    Listeners<Vec2> onValueChanged;

    float horizontalNormalizedPosition() const { return normalized(0); }
    void setHorizontalNormalizedPosition(float v) { setNormalized(0, v); }
    float verticalNormalizedPosition() const { return normalized(1); }
    void setVerticalNormalizedPosition(float v) { setNormalized(1, v); }
    Vec2 normalizedPosition() const { return {normalized(0), normalized(1)}; }

    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    RectTransform* viewRect() const;

    UiEventMask uiEventMask() const override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Bounds {
        Vec2 viewMin, viewSize, contentMin, contentSize;
    };
    bool bounds(Bounds& b) const;
    // How far the content must move to be back inside after moving by `delta`.
    Vec2 offsetFor(const Bounds& b, Vec2 delta) const;
    bool axisOn(int a) const { return a == 0 ? horizontal : vertical; }
    float normalized(int axis) const;
    void setNormalized(int axis, float v);

    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Vec2 velocity_{};
    Vec2 prevPosition_{};
    bool havePrev_ = false;
    bool dragging_ = false;
};

}  // namespace eng
