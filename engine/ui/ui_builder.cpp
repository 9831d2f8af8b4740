/*
 * Builds UI elements as objects with a RectTransform plus the components that draw and react, and
 * wires the references between them. Larger elements are put together from the smaller calls: a
 * button is an image with a text child, a paged scroll view is a scroll view with layout
 * components on its content. The nested calls open their BuildScope inside the caller's, so
 * components wake once the whole element is wired.
 */
#include "engine/ui/ui_builder.hpp"

#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_event_system.hpp"

namespace eng::ui {
namespace {

// Opens no BuildScope of its own; the functions that call it hold one. A null parent.object makes
// a root object.
RectTransform& makeRect(UiParent parent, std::string name, const RectSpec& spec) {
    Object& o = parent.engine->createObject(std::move(name), parent.object);
    auto& rt = o.addComponent<RectTransform>();
    rt.setPlacement({.anchorMin = spec.anchors.min,
                     .anchorMax = spec.anchors.max,
                     .pivot = spec.pivot,
                     .anchoredPosition = spec.position,
                     .sizeDelta = spec.size});
    return rt;
}

}  // namespace

// Half the difference of opposite margins shifts the centre, and their sum shrinks the size.
// Margins of left 10, right 30, bottom 20 and top 0 give position (-10, 10) and size (-40, -20):
// in a 200 x 100 parent the element spans x 10 to 170 and y 20 to 100.
RectSpec fill(RectOffset m) {
    return {.anchors = Anchors::stretch(),
            .position = {(m.left - m.right) * 0.5f, (m.bottom - m.top) * 0.5f},
            .size = {-m.horizontal(), -m.vertical()}};
}

Canvas& createCanvas(Engine& engine, std::string name, int sortingOrder) {
    // Comes first so the event system exists when the canvas wakes; further canvases reuse the
    // same one.
    ensureEventSystem(engine);
    Engine::BuildScope scope(engine);
    Object& o = engine.createObject(std::move(name));
    o.addComponent<RectTransform>();
    auto& canvas = o.addComponent<Canvas>();
    canvas.sortingOrder = sortingOrder;
    return canvas;
}

RectTransform& createRect(UiParent parent, std::string name, const RectSpec& spec) {
    Engine::BuildScope scope(*parent.engine);
    return makeRect(parent, std::move(name), spec);
}

RectTransform& createPanel(UiParent parent, std::string name, RectOffset margins) {
    return createRect(parent, std::move(name), fill(margins));
}

Image& createImage(UiParent parent, std::string name, const RectSpec& spec,
                   std::shared_ptr<Sprite> sprite, Color color) {
    Engine::BuildScope scope(*parent.engine);
    RectTransform& rt = makeRect(parent, std::move(name), spec);
    auto& image = rt.object().addComponent<Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

Text& createText(UiParent parent, std::string name, const RectSpec& spec, std::string text,
                 int fontSize, TextAnchor alignment) {
    Engine::BuildScope scope(*parent.engine);
    RectTransform& rt = makeRect(parent, std::move(name), spec);
    auto& label = rt.object().addComponent<Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.alignment = alignment;
    label.raycastTarget = false;
    return label;
}

Button& createButton(UiParent parent, std::string name, const RectSpec& spec,
                     std::shared_ptr<Sprite> sprite, std::string label) {
    Engine::BuildScope scope(*parent.engine);
    Image& image = createImage(parent, std::move(name), spec, std::move(sprite));
    auto& button = image.object().addComponent<Button>();
    button.targetGraphic = &image;
    if (!label.empty()) createText(image.object(), "Text", fill(), std::move(label));
    return button;
}

Slider& createSlider(UiParent parent, std::string name, const RectSpec& spec, float min, float max,
                     float value) {
    Engine::BuildScope scope(*parent.engine);
    Image& background = createImage(parent, std::move(name), spec, nullptr, Color::hex(0x404040));
    Object& root = background.object();
    RectTransform& fillArea = createPanel(root, "Fill Area");
    Image& fillImage = createImage(fillArea, "Fill", fill(), nullptr, Color::hex(0x4CAF50));
    RectTransform& handleArea = createPanel(root, "Handle Slide Area");
    // Anchored to one x and stretched in height: 40 wide and as tall as its area. The slider moves
    // the anchors, so the size stays.
    Image& handle =
        createImage(handleArea, "Handle", {.anchors = Anchors::stretchHeight(0), .size = {40, 0}});
    auto& slider = root.addComponent<Slider>();
    slider.targetGraphic = &handle;
    slider.fillRect = &fillImage.rectTransform();
    slider.handleRect = &handle.rectTransform();
    // The range goes in before the value, which is clamped to it: with a range of 0 to 100 and a
    // value of 50, setting the value first would cut it to the default maximum of 1.
    slider.setRange(min, max);
    slider.setValueWithoutNotify(value);
    // Places the fill and handle even when range and value equal the defaults and the calls above
    // change nothing.
    slider.updateVisuals();
    return slider;
}

Toggle& createToggle(UiParent parent, std::string name, const RectSpec& spec, ToggleGroup* group,
                     bool isOn) {
    Engine::BuildScope scope(*parent.engine);
    Image& background = createImage(parent, std::move(name), spec);
    Image& check = createImage(background.object(), "Checkmark", fill({8, 8, 8, 8}), nullptr,
                               Color::hex(0x202020));
    check.raycastTarget = false;
    auto& toggle = background.object().addComponent<Toggle>();
    toggle.targetGraphic = &background;
    toggle.graphic = &check;
    toggle.setIsOnWithoutNotify(isOn);
    // set() returns early when isOn is false, the initial state, and would leave the check mark
    // enabled until Start().
    check.setEnabled(isOn);
    if (group) toggle.setGroup(group);
    return toggle;
}

ToggleGroup& createToggleGroup(UiParent parent, std::string name, const RectSpec& spec) {
    Engine::BuildScope scope(*parent.engine);
    RectTransform& rt = makeRect(parent, std::move(name), spec);
    return rt.object().addComponent<ToggleGroup>();
}

ScrollRect& createScrollView(UiParent parent, std::string name, const RectSpec& spec) {
    Engine::BuildScope scope(*parent.engine);
    // Transparent, but a raycast target: a drag on an empty part still scrolls.
    Image& root = createImage(parent, std::move(name), spec, nullptr, Color::clear());
    RectTransform& viewport = createPanel(root, "Viewport");
    viewport.object().addComponent<RectMask>();
    // With the pivot on the left edge, a growing width extends to the right and the left edge
    // stays put.
    RectTransform& content = createRect(
        viewport, "Content",
        {.anchors = Anchors::stretchHeight(0), .position = {}, .size = {0, 0}, .pivot = {0, 0.5f}});
    auto& scroll = root.object().addComponent<ScrollRect>();
    scroll.viewport = &viewport;
    scroll.content = &content;
    scroll.horizontal = true;
    scroll.vertical = false;
    return scroll;
}

ScrollRect& createPagedScrollView(UiParent parent, std::string name, const RectSpec& spec) {
    Engine::BuildScope scope(*parent.engine);
    ScrollRect& scroll = createScrollView(parent, std::move(name), spec);
    Object& content = scroll.content->object();
    auto& row = content.addComponent<HorizontalLayoutGroup>();
    // Pages take their width from the viewport, not from the content, whose own width the fitter
    // derives from the pages; three pages in a 900 wide viewport give 2700.
    row.childWidthSource = scroll.viewport;
    row.controlChildHeight = true;
    auto& fitter = content.addComponent<ContentSizeFitter>();
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    return scroll;
}

}  // namespace eng::ui
