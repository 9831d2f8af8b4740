/*
 * Turns the engine's pointer input into UI events and keeps layouts settled. In earlyUpdate
 * layouts run first, so the raycast meets up-to-date rectangles; then the selected object gets its
 * update, and then the pointer is handled. The raycast walks a flat list of nodes in draw order,
 * cached until a registry, the hierarchy or a sorting order changes. Hover, press, drag and
 * release share pointer_, which is also the data handed to handlers. Since a handler may destroy
 * objects, targets needed after a delivery are kept as Ref and read again.
 */
#include "engine/ui/ui_event_system.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout_controller.hpp"

namespace eng {
namespace {

bool contains(const std::vector<Ref<Object>>& chain, const Object* o) {
    for (const Ref<Object>& r : chain)
        if (r.get() == o) return true;
    return false;
}

}  // namespace

UiEventSystem::UiEventSystem(Engine& engine) : System(engine) {
    pointer_.eventSystem = this;
    hoverChain_.reserve(32);
    nextChain_.reserve(32);
    graphics_.reserve(256);
    nodes_.reserve(512);
    localPoints_.reserve(512);
    canvases_.reserve(8);
    canvasOrder_.reserve(8);
    layouts_.reserve(32);
    // Components enabled before the system existed register now.
    for (const auto& o : engine.objects()) {
        if (!o) continue;
        for (const auto& c : o->components()) {
            // Components that are not enabled yet are left out; a layout controller, for one, adds
            // itself in OnEnable.
            if (!c->isActiveAndEnabled()) continue;
            if (auto* canvas = dynamic_cast<Canvas*>(c.get())) addCanvas(*canvas);
            if (auto* g = dynamic_cast<Graphic*>(c.get())) addGraphic(*g);
            if (auto* l = dynamic_cast<LayoutController*>(c.get())) addLayout(*l);
        }
    }
}

UiEventSystem::~UiEventSystem() {
    // A graphic may outlive the system; with a stale index, addGraphic() of a later system would
    // take it for registered.
    for (Graphic* g : graphics_)
        g->registryIndex_ = -1;
}

// ---------------------------------------------------------------- registries

void UiEventSystem::addCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end())
        canvases_.push_back(&c);
    orderDirty_ = true;
}

void UiEventSystem::removeCanvas(Canvas& c) {
    std::erase(canvases_, &c);
    orderDirty_ = true;  // the cached order holds canvases by pointer
}

void UiEventSystem::addGraphic(Graphic& g) {
    if (g.registryIndex_ >= 0) return;
    // The index is both the graphic's place in the list and the mark that it is registered (-1
    // when not), so removal needs no search.
    g.registryIndex_ = static_cast<int>(graphics_.size());
    graphics_.push_back(&g);
    orderDirty_ = true;
}

void UiEventSystem::removeGraphic(Graphic& g) {
    int i = g.registryIndex_;
    if (i < 0 || static_cast<size_t>(i) >= graphics_.size() ||
        graphics_[static_cast<size_t>(i)] != &g)
        return;
    // Order does not matter: hits are ranked by draw order, not by this list.
    Graphic* last = graphics_.back();
    // The last entry fills the gap: removing B from A, B, C, D leaves A, D, C, with D's index now
    // 1. The -1 must be written after this, because when g is itself the last entry, the line that
    // sets last's index writes to g.
    graphics_[static_cast<size_t>(i)] = last;
    last->registryIndex_ = i;
    graphics_.pop_back();
    g.registryIndex_ = -1;
    orderDirty_ = true;
}

void UiEventSystem::addLayout(LayoutController& l) {
    if (std::find(layouts_.begin(), layouts_.end(), &l) == layouts_.end()) layouts_.push_back(&l);
}

void UiEventSystem::removeLayout(LayoutController& l) {
    std::erase(layouts_, &l);
}

// ---------------------------------------------------------------- frame

void UiEventSystem::earlyUpdate() {
    updateLayout();
    sendUpdateSelected();
    if (processPointer) processPointerFrame();
}

void UiEventSystem::lateFrame() {
    updateLayout();
}

void UiEventSystem::sceneUnloading() {
    // The scene's objects are about to go: forget them without sending anything.
    clearPointer();
    selected_.reset();
}

void UiEventSystem::updateLayout() {
    // Canvases follow the screen first, as the layouts below are measured inside them. The loops
    // go by index and re-read the size, so a list that grows meanwhile does no harm.
    for (size_t i = 0; i < canvases_.size(); ++i)
        canvases_[i]->syncScreen();
    // Nested layouts (a page's grid inside a row of pages) settle over a few passes.
    for (int pass = 0; pass < 8; ++pass) {
        // Each controller runs in each pass, even after another has reported a change. The cap of
        // 8 ends the work when layouts keep changing one another.
        bool changed = false;
        for (size_t i = 0; i < layouts_.size(); ++i)
            changed |= layouts_[i]->updateLayout();
        if (!changed) return;
    }
}

float UiEventSystem::dragThresholdPixels() const {
    // The threshold is in reference pixels: 10 at a scale factor of 1.5 is 15 screen pixels.
    return dragThreshold * Canvas::scaleFactorFor(engine().screen());
}

// ---------------------------------------------------------------- raycast

bool UiEventSystem::drawOrderStale() const {
    if (orderDirty_ || orderHierarchyVersion_ != Transform::hierarchyVersion()) return true;
    if (canvasOrder_.size() != canvases_.size()) return true;
    // sortingOrder is a plain field that code assigns directly, so a change sets no dirty flag and
    // has to be found by comparing with the cached copy.
    for (const CanvasOrder& c : canvasOrder_)
        if (c.canvas->sortingOrder != c.sortingOrder) return true;
    return false;
}

void UiEventSystem::rebuildDrawOrder() const {
    nodes_.clear();
    canvasOrder_.clear();
    for (const Canvas* c : canvases_)
        canvasOrder_.push_back({c, c->sortingOrder});
    std::sort(canvasOrder_.begin(), canvasOrder_.end(),
              [](const CanvasOrder& a, const CanvasOrder& b) {
                  if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
                  return a.canvas->creationOrder() < b.canvas->creationOrder();
              });
    // Sorted low to high, so a canvas with a higher order comes later and wins the hit. Nested
    // canvases are not started from here; the walk of their root canvas reaches them as ordinary
    // objects.
    for (const CanvasOrder& c : canvasOrder_)
        if (c.canvas->isRootCanvas() && c.canvas->isActiveAndEnabled())
            collect(c.canvas->object(), -1);
    localPoints_.resize(nodes_.size());
    orderHierarchyVersion_ = Transform::hierarchyVersion();
    orderDirty_ = false;
}

// Depth first, parents before children, siblings in order: the order things are drawn.
void UiEventSystem::collect(Object& o, int parent) const {
    if (!o.activeInHierarchy()) return;
    // The end field is filled in after the children: it is the index one past the last descendant,
    // so i = end skips a subtree. For a root with children A (which has a child A1) and B, all
    // with graphics, the ends are 4 for the root, 3 for A and A1, and 4 for B.
    Node n{&o.transform(), o.getComponent<RectTransform>(), nullptr, parent, 0, false};
    for (const auto& c : o.components()) {
        if (auto* m = dynamic_cast<const RectMask*>(c.get()); m && m->isActiveAndEnabled())
            n.mask = true;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->registryIndex_ >= 0) n.graphic = g;
    }
    int index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    for (Transform* child : o.transform().children())
        collect(child->object(), index);
    int end = static_cast<int>(nodes_.size());
    // A leaf with nothing to hit can never matter.
    if (end == index + 1 && !n.graphic && parent >= 0) {
        // The node is still the last one, so popping disturbs no index. A parent whose children
        // were all dropped then counts as a leaf itself and can go too.
        nodes_.pop_back();
        return;
    }
    // Written into the list, not into n, which was copied in before the children; the index stays
    // valid when the list reallocates.
    nodes_[static_cast<size_t>(index)].end = end;
}

namespace {

// A point of the parent's space in the local space of `t`; false when `t` is scaled to
// nothing on an axis (nothing in it can be hit).
bool toLocal(const Transform& t, Vec2 p, Vec2& out) {
    // Undoes the transform in reverse: position, then rotation, then scale. With local position
    // (100, 50), no rotation and scale 2, the point (120, 90) becomes (20, 40) and then (10, 20).
    Vec3 s = t.localScale();
    if (s.x == 0 || s.y == 0) return false;
    Vec3 lp = t.localPosition();
    Vec3 d{p.x - lp.x, p.y - lp.y, -lp.z};
    Quat r = t.localRotation();
    if (r.x != 0 || r.y != 0 || r.z != 0) d = r.conjugate() * d;  // unit: conjugate = inverse
    out = {d.x / s.x, d.y / s.y};
    return true;
}

}  // namespace

Object* UiEventSystem::raycast(Vec2 p) const {
    if (drawOrderStale()) rebuildDrawOrder();
    // Every node is visited in draw order; the last hit is the topmost.
    Object* best = nullptr;
    const size_t count = nodes_.size();
    for (size_t i = 0; i < count;) {
        const Node& n = nodes_[i];
        if (static_cast<size_t>(n.end) == i + 1 && n.graphic && !n.graphic->raycastTarget) {
            ++i;  // a label: nothing to carry the point to
            continue;
        }
        // Parents come before children, so the parent's point is already computed. Nodes that are
        // skipped leave old points behind, but their descendants are skipped with them and never
        // read those.
        Vec2 from = n.parent >= 0 ? localPoints_[static_cast<size_t>(n.parent)] : p;
        Vec2& local = localPoints_[i];
        if (!toLocal(*n.transform, from, local) ||
            (n.mask && n.rect && !n.rect->rect().contains(local))) {
            i = static_cast<size_t>(n.end);  // nothing below can be hit
            continue;
        }
        if (n.graphic && n.rect && n.graphic->raycastTarget && n.rect->rect().contains(local) &&
            !n.graphic->object().isMarkedForDestroy())
            best = &n.graphic->object();
        ++i;
    }
    return best;
}

// ---------------------------------------------------------------- delivery

Object* UiEventSystem::findHandler(Object* from, UiEventMask events) {
    // Matches a component that takes at least one of the given events. acceptsUiEvents() is not
    // asked here, so a control that refuses events still stops them from reaching its ancestors;
    // deliver() then passes it over.
    for (Object* o = from; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* ub = dynamic_cast<UiBehaviour*>(c.get()))
                if ((ub->uiEventMask() & events) != 0 && ub->isActiveAndEnabled()) return o;
    return nullptr;
}

bool UiEventSystem::deliver(Object* target, UiEvent e) {
    if (!target || target->isMarkedForDestroy() || !target->activeInHierarchy()) return false;
    bool called = false;
    // Handlers may add components: index, and re-read the size.
    const auto& comps = target->components();
    for (size_t i = 0; i < comps.size(); ++i) {
        auto* ub = dynamic_cast<UiBehaviour*>(comps[i].get());
        if (!ub || !ub->takesUiEvent(e) || !ub->isActiveAndEnabled() || !ub->acceptsUiEvents())
            continue;
        ub->handleUiEvent(e, pointer_);
        called = true;
        if (!target->activeInHierarchy()) break;  // a handler switched its own object off
    }
    return called;
}

void UiEventSystem::setSelected(Object* object) {
    if (object == selected_.get()) return;
    if (selecting_) {
        log::warning("UI selection changed from inside a select or deselect handler; ignored");
        return;
    }
    selecting_ = true;
    Ref<Object> old = selected_;
    // Changed before either delivery, so both handlers see the new selection. The selecting_ flag
    // keeps them from changing it again halfway.
    selected_ = object;
    deliver(old.get(), UiEvent::Deselect);
    deliver(object, UiEvent::Select);
    selecting_ = false;
}

void UiEventSystem::sendUpdateSelected() {
    Object* s = selected_.get();
    if (!s) return;
    if (!s->activeInHierarchy() || s->isMarkedForDestroy()) {
        // A selected object that went inactive or is being destroyed is forgotten without a
        // Deselect.
        selected_.reset();
        return;
    }
    deliver(s, UiEvent::UpdateSelected);
}

// ---------------------------------------------------------------- pointer

void UiEventSystem::clearPointer() {
    PointerEventData fresh;
    fresh.eventSystem = this;
    // The position is kept so that the next delta is measured from it; from zero, a pointer
    // resting at (500, 300) would seem to jump by that much.
    fresh.position = pointer_.position;
    pointer_ = fresh;
    hoverChain_.clear();
    overUi_ = false;
}

void UiEventSystem::processPointerFrame() {
    const Input& in = engine().input();
    Vec2 pos = in.pointerPosition();
    // A NaN or infinite position would spread into deltas and hit tests. The frame is skipped with
    // the state kept, and the warning comes once until a finite position returns.
    if (!isFinite(pos.x) || !isFinite(pos.y)) {
        if (!warnedBadPointer_)
            log::warning("UI: the pointer position is not a finite number; pointer ignored");
        warnedBadPointer_ = true;
        return;
    }
    warnedBadPointer_ = false;
    pointer_.delta = havePosition_ ? pos - pointer_.position : Vec2{};
    pointer_.position = pos;
    havePosition_ = true;

    Object* hit = raycast(pos);
    overUi_ = hit != nullptr;
    Ref<Object> hitRef = hit;

    // Down and up are tested separately, so a tap that begins and ends within one frame gives both
    // a press and a release. Hover is updated first, so Enter arrives before Down.
    if (in.pointerDown()) {
        updateHover(hitRef.get());
        press(hitRef.get());
    }
    if (pointer_.pressed) {
        if (in.pointerUp()) {
            release(hitRef.get());
        } else {
            updateHover(hitRef.get());
            dragStep();
        }
    }
    // Without hoverWithoutPress, as for touch, nothing stays hovered once the press ends, and the
    // old chain gets its exits here.
    if (!pointer_.pressed) updateHover(hoverWithoutPress ? hitRef.get() : nullptr);
}

void UiEventSystem::updateHover(Object* target) {
    // The second test catches a target that was destroyed: its Ref reads null and would equal a
    // null target, while ancestors still in the chain are owed an exit.
    if (target == pointer_.pointerEnter.get() && (target != nullptr) == !hoverChain_.empty())
        return;
    nextChain_.clear();
    // The chain runs from the target up to the root. Moving from C in B in A to D in A sends Exit
    // to C and B and Enter to D; A hears nothing.
    for (Object* o = target; o; o = o->parent())
        nextChain_.push_back(o);
    pointer_.pointerEnter = target;
    // Exits from the old target up to (not including) the first object still hovered,
    // then enters from the new target up to the same point.
    for (const Ref<Object>& r : hoverChain_)
        if (Object* o = r.get(); o && !contains(nextChain_, o)) deliver(o, UiEvent::PointerExit);
    for (const Ref<Object>& r : nextChain_)
        if (Object* o = r.get(); o && !contains(hoverChain_, o)) deliver(o, UiEvent::PointerEnter);
    std::swap(hoverChain_, nextChain_);
}

void UiEventSystem::press(Object* hit) {
    PointerEventData& d = pointer_;
    // Select, Deselect and PointerDown handlers run before the later lookups and may destroy the
    // hit object, so those lookups go through this Ref.
    Ref<Object> hitRef = hit;
    d.pressed = true;
    d.pressPosition = d.position;
    d.delta = {};
    d.eligibleForClick = true;
    d.dragging = false;
    // Restored on each press, before InitializePotentialDrag, whose handler may clear it for this
    // press alone.
    d.useDragThreshold = true;
    d.used = false;
    d.rawPointerPress = hit;
    d.pointerPress.reset();
    d.pointerDrag.reset();

    // Selection first, so a handler of the press sees the new selection.
    Object* selectable = findHandler(hit, uiEventBit(UiEvent::Select));
    bool accepts = false;
    if (selectable)
        for (const auto& c : selectable->components())
            if (auto* ub = dynamic_cast<UiBehaviour*>(c.get()))
                accepts |= ub->takesUiEvent(UiEvent::Select) && ub->isActiveAndEnabled() &&
                           ub->acceptsUiEvents();
    // A press on empty space, or on a control that takes Select but refuses events at the moment,
    // clears the selection.
    setSelected(accepts ? selectable : nullptr);

    Object* pressTarget = findHandler(hitRef.get(), uiEventBit(UiEvent::PointerDown));
    if (pressTarget) {
        d.pointerPress = pressTarget;
        deliver(pressTarget, UiEvent::PointerDown);
    } else {
        // With no taker of PointerDown, the click handler is remembered instead, so that release()
        // has something to compare with.
        d.pointerPress = findHandler(hitRef.get(), uiEventBit(UiEvent::PointerClick));
    }
    Object* dragTarget = findHandler(hitRef.get(), kDragUiEvents);
    d.pointerDrag = dragTarget;
    if (dragTarget) deliver(dragTarget, UiEvent::InitializePotentialDrag);
}

void UiEventSystem::release(Object* hit) {
    PointerEventData& d = pointer_;
    Ref<Object> hitRef = hit;
    // A copy, so that the checks below do not depend on what a handler does to pointer_.
    Ref<Object> pressed = d.pointerPress;
    if (pressed) deliver(pressed.get(), UiEvent::PointerUp);
    // Climbing from the object under the pointer lets a release over a child of the pressed button
    // still click it, while a release elsewhere finds another handler or none.
    Object* clickTarget = findHandler(hitRef.get(), uiEventBit(UiEvent::PointerClick));
    if (pressed && pressed.get() == clickTarget && d.eligibleForClick)
        deliver(pressed.get(), UiEvent::PointerClick);
    // EndDrag goes out while pressed, dragging and pointerDrag still hold their values; they are
    // cleared after it.
    if (d.dragging)
        if (Object* dragged = d.pointerDrag.get()) deliver(dragged, UiEvent::EndDrag);
    d.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
    d.pointerDrag.reset();
}

void UiEventSystem::dragStep() {
    PointerEventData& d = pointer_;
    Object* dragged = d.pointerDrag.get();
    if (!dragged) return;
    bool began = false;
    if (!d.dragging) {
        Vec2 moved = d.position - d.pressPosition;
        // Without the threshold, a movement of any length starts the drag.
        bool start = d.useDragThreshold ? moved.length() >= dragThresholdPixels() : moved != Vec2{};
        if (!start) return;
        d.dragging = true;
        d.eligibleForClick = false;
        began = true;
        deliver(dragged, UiEvent::BeginDrag);
        // The press was on something else (a button inside a scroll view): it is
        // released now and will not be clicked.
        if (Object* pressed = d.pointerPress.get(); pressed && pressed != d.pointerDrag.get()) {
            deliver(pressed, UiEvent::PointerUp);
            d.pointerPress.reset();
            d.rawPointerPress.reset();
        }
    }
    // The first Drag follows BeginDrag in the same frame; after that a resting pointer sends none.
    // pointerDrag is read again because a handler may have destroyed the object.
    if (began || d.delta != Vec2{})
        if (Object* o = d.pointerDrag.get()) deliver(o, UiEvent::Drag);
}

// ---------------------------------------------------------------- layout controllers

void LayoutController::OnEnable() {
    dirty_ = true;
    // Without a system nothing is lost: its constructor later picks up the controllers that are
    // enabled by then.
    if (auto* s = engine().system<UiEventSystem>()) s->addLayout(*this);
}

void LayoutController::OnDisable() {
    if (auto* s = engine().system<UiEventSystem>()) s->removeLayout(*this);
}

void LayoutController::layoutNow() {
    // With a system, all layouts settle together, since this one may depend on others. Without
    // one, this controller alone repeats until it reports no change, at most 8 times.
    if (auto* s = engine().system<UiEventSystem>()) {
        dirty_ = true;
        if (isActiveAndEnabled()) s->addLayout(*this);
        s->updateLayout();
        return;
    }
    dirty_ = true;
    for (int i = 0; i < 8 && updateLayout(); ++i) {
    }
}

namespace ui {

UiEventSystem& ensureEventSystem(Engine& engine) {
    if (auto* s = engine.system<UiEventSystem>()) return *s;
    return engine.addSystem<UiEventSystem>();
}

}  // namespace ui
}  // namespace eng
