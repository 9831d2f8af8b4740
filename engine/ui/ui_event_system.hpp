#pragma once
// The UI event system: routes the primary pointer to the UI, once per frame, in
// earlyUpdate (after the fixed steps, before any Update).
//
// Targets. The pointer's target is the topmost enabled raycast-target Graphic under it,
// on an enabled root canvas, inside every RectMask above it, in draw order: higher
// canvas sortingOrder first, then later in the hierarchy (a later sibling, or a child,
// draws over what came before). Inactive objects and disabled components are neither
// hit nor called. The draw order is cached and rebuilt when the hierarchy, the
// canvases, the masks or the set of enabled graphics change. A cast carries the point
// down the hierarchy through each object's local position, rotation and scale (no world
// matrices), skipping whole subtrees outside a mask or scaled to nothing, so it costs
// about the same whether or not things move.
//
// Handlers. Each event goes to the nearest object from the target up the hierarchy that
// has an enabled component taking it (UiBehaviour::uiEventMask), and to every such
// component there, in the order they were added. A component that takes an event but
// does not accept it at the moment (acceptsUiEvents(): a non-interactable button) still
// stops it there and is not called: the usual convention, so a disabled button swallows
// the press instead of letting it reach a panel behind it. A non-interactable button
// that is a raycast target also keeps blocking what is under it.
//
// The sequence, with a finger (the default; hoverWithoutPress turns on mouse-style
// hover, where enter / exit also happen while nothing is pressed):
//   press    enter (to the target and each ancestor it was not already over),
//            Deselect to the old selection and Select to the nearest selectable object
//            (the nearest one taking Select; none clears the selection), PointerDown,
//            InitializePotentialDrag to the object that would take a drag
//   move     exit / enter as the target changes; once the pointer is dragThreshold
//            reference pixels from the press and some object takes drags: BeginDrag to
//            it (the pressed object, if a different one, gets PointerUp now and no
//            click), then Drag on every frame the pointer moves
//   release  PointerUp to the pressed object; PointerClick to it if the pointer is
//            released over it (its click handler is the same object) and no drag
//            began; EndDrag to the dragged object; then exit from everything (the
//            finger has left the screen)
//   always   UpdateSelected to the selected object, every frame, before the pointer.
// Handlers may destroy or deactivate anything; the system holds weak references.
#include <cstdint>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_event.hpp"

namespace eng {

class Canvas;
class Graphic;
class LayoutController;
class RectTransform;

class UiEventSystem : public System {
public:
    explicit UiEventSystem(Engine& engine);
    ~UiEventSystem() override;

    // Drag threshold in reference pixels (scaled to the screen like a 1080 x 1920 canvas).
    float dragThreshold = 10;
    // Mouse-style hover (enter / exit without a press). Off: phone behaviour.
    bool hoverWithoutPress = false;
    // Off: the pointer is not routed (layouts still run).
    bool processPointer = true;

    void earlyUpdate() override;
    void lateFrame() override;
    void sceneUnloading() override;

    // Canvases follow the screen, then every layout controller settles.
    void updateLayout();

    // The object of the topmost raycast target at a screen point; null when none.
    Object* raycast(Vec2 screen) const;
    // The target under the pointer as of this frame (null when the finger is up).
    Object* hovered() const { return pointer_.pointerEnter.get(); }
    // Whether this frame's pointer is over a raycast target, pressed or not: game code
    // that reads the pointer itself (a swipe) ignores presses that land on the UI.
    bool isPointerOverUi() const { return overUi_; }
    const PointerEventData& pointer() const { return pointer_; }
    float dragThresholdPixels() const;

    Object* selected() const { return selected_.get(); }
    // Deselect to the old selection, then Select to the new one; nothing when unchanged.
    // Null clears the selection.
    void setSelected(Object* object);

    // The nearest object from `from` up (itself included) with an enabled component
    // taking one of the events in `events`; null when none.
    static Object* findHandler(Object* from, UiEventMask events);
    // Calls every enabled, accepting component of `target` that takes `e`; true when one
    // was called. Inactive or dying objects get nothing.
    bool deliver(Object* target, UiEvent e);

    // Registries, kept by the components themselves (OnEnable / OnDisable).
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addGraphic(Graphic& g);
    void removeGraphic(Graphic& g);
    void addLayout(LayoutController& l);
    void removeLayout(LayoutController& l);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    // The draw order is rebuilt before the next raycast (a mask switched on or off;
    // parents, sibling order, canvases and graphics are noticed without this).
    void invalidateDrawOrder() { orderDirty_ = true; }

private:
    // One object under a canvas, in draw order (depth first, parents before children).
    // The pointers stay good until the order is next rebuilt: everything that could end
    // them (a destroyed object, a graphic or mask switched off) makes it stale first.
    struct Node {
        const Transform* transform;
        const RectTransform* rect;  // null: not a UI object (passed through)
        Graphic* graphic;           // null: nothing to hit here
        int parent;                 // index of the parent node; -1 for a canvas
        int end;                    // one past the last node of its subtree
        bool mask;                  // clips its subtree to its rectangle
    };
    struct CanvasOrder {
        const Canvas* canvas;
        int sortingOrder;
    };
    bool drawOrderStale() const;
    void rebuildDrawOrder() const;
    void collect(Object& o, int parent) const;

    void processPointerFrame();
    void press(Object* hit);
    void release(Object* hit);
    void dragStep();
    void updateHover(Object* target);
    void sendUpdateSelected();
    void clearPointer();

    PointerEventData pointer_;
    std::vector<Ref<Object>> hoverChain_;  // the target and its ancestors
    std::vector<Ref<Object>> nextChain_;   // scratch
    Ref<Object> selected_;
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
    std::vector<LayoutController*> layouts_;
    // The raycast's cache: every active object under an enabled root canvas, in draw
    // order, and the pointer in each one's local space during a cast. Rebuilt when
    // something changes the order; a cast allocates nothing.
    mutable std::vector<Node> nodes_;
    mutable std::vector<Vec2> localPoints_;
    mutable std::vector<CanvasOrder> canvasOrder_;
    mutable std::uint64_t orderHierarchyVersion_ = 0;
    mutable bool orderDirty_ = true;
    bool havePosition_ = false;
    bool overUi_ = false;
    bool warnedBadPointer_ = false;
    bool selecting_ = false;
};

namespace ui {
// The engine's UI event system, added when it has none.
UiEventSystem& ensureEventSystem(Engine& engine);
}  // namespace ui

}  // namespace eng
