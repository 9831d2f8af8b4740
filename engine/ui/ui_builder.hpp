#pragma once
// Building UI from code: one call per element, each returning the element's main
// component, ready to be wired up.
//
//   auto& canvas = eng::ui::createCanvas(engine, "Canvas");
//   auto& panel = eng::ui::createImage(canvas, "bg", {.size = {900, 700}}, panelSprite);
//   auto& score = eng::ui::createText(panel, "score", {.position = {0, 120}, .size = {600, 100}},
//   "0", 72); auto& next = eng::ui::createButton(panel, "continue", {.anchors =
//   eng::ui::Anchors::bottom(),
//                                                          .position = {0, 120}, .size = {400,
//                                                          140}},
//                                      buttonSprite, "Continue");
//   next.onClick.add([&] { controller.LevelUp(); });
//
// Positions and sizes are reference pixels (1080 x 1920 portrait). Each call builds
// inside an Engine::BuildScope, so the components wake once the element is complete.
// The parent may be an object, any component of it, or the engine itself (a root: a
// plain layout without a canvas, for tests).
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/render/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"

namespace eng::ui {

struct Anchors {
    Vec2 min{0.5f, 0.5f};
    Vec2 max{0.5f, 0.5f};
    static constexpr Anchors at(float x, float y) { return {{x, y}, {x, y}}; }
    static constexpr Anchors center() { return at(0.5f, 0.5f); }
    static constexpr Anchors top() { return at(0.5f, 1); }
    static constexpr Anchors bottom() { return at(0.5f, 0); }
    static constexpr Anchors left() { return at(0, 0.5f); }
    static constexpr Anchors right() { return at(1, 0.5f); }
    static constexpr Anchors topLeft() { return at(0, 1); }
    static constexpr Anchors topRight() { return at(1, 1); }
    static constexpr Anchors bottomLeft() { return at(0, 0); }
    static constexpr Anchors bottomRight() { return at(1, 0); }
    // The parent's whole rectangle, or a band across it.
    static constexpr Anchors stretch() { return {{0, 0}, {1, 1}}; }
    static constexpr Anchors stretchWidth(float y) { return {{0, y}, {1, y}}; }
    static constexpr Anchors stretchHeight(float x) { return {{x, 0}, {x, 1}}; }
};

// Where an element goes. `size` is the sizeDelta: the size itself for point anchors, what
// is added to the stretched size for spread anchors (0: exactly the parent's size).
struct RectSpec {
    Anchors anchors = Anchors::center();
    Vec2 position{};  // anchoredPosition
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};
};
// The parent's whole rectangle less margins.
RectSpec fill(RectOffset margins = {});

// Where a new element is attached.
struct UiParent {
    UiParent(Engine& e) : engine(&e) {}                                         // NOLINT: implicit
    UiParent(Object& o) : engine(&o.engine()), object(&o) {}                    // NOLINT: implicit
    UiParent(const Component& c) : engine(&c.engine()), object(&c.object()) {}  // NOLINT
    Engine* engine;
    Object* object = nullptr;
};

// A screen-overlay canvas at the root (adds the UI event system when the engine has
// none).
Canvas& createCanvas(Engine& engine, std::string name, int sortingOrder = 0);
// A rectangle with nothing drawn: a container for other elements.
RectTransform& createRect(UiParent parent, std::string name, const RectSpec& spec = {});
// A container filling its parent (less margins): a panel's root, a page.
RectTransform& createPanel(UiParent parent, std::string name, RectOffset margins = {});
Image& createImage(UiParent parent, std::string name, const RectSpec& spec,
                   std::shared_ptr<Sprite> sprite = nullptr, Color color = Color::white());
// A label; labels made here are not raycast targets, so they never shadow a control.
Text& createText(UiParent parent, std::string name, const RectSpec& spec, std::string text,
                 int fontSize = 36, TextAnchor alignment = TextAnchor::MiddleCenter);
// An image that is a button (its target graphic), with a label child "Text" filling it
// when `label` is not empty.
Button& createButton(UiParent parent, std::string name, const RectSpec& spec,
                     std::shared_ptr<Sprite> sprite = nullptr, std::string label = {});
// Background, "Fill Area/Fill" and "Handle Slide Area/Handle" (left to right).
Slider& createSlider(UiParent parent, std::string name, const RectSpec& spec, float min = 0,
                     float max = 1, float value = 0);
// Background image with a "Checkmark" child image; joins `group` when given.
Toggle& createToggle(UiParent parent, std::string name, const RectSpec& spec,
                     ToggleGroup* group = nullptr, bool isOn = false);
ToggleGroup& createToggleGroup(UiParent parent, std::string name, const RectSpec& spec);
// A horizontal scroll view: the root takes the drags (a transparent raycast image),
// "Viewport" fills it and clips, "Viewport/Content" is as tall as the viewport,
// left-pivoted, zero wide until something sizes it.
ScrollRect& createScrollView(UiParent parent, std::string name, const RectSpec& spec);
// createScrollView whose content lays its children out as pages side by side, each one
// viewport wide and tall, and grows to exactly N viewports for N pages: a page made a
// child of the content (local position and scale as they come) is placed by the next
// layout pass.
ScrollRect& createPagedScrollView(UiParent parent, std::string name, const RectSpec& spec);

}  // namespace eng::ui
