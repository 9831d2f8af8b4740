/*
 * Builds themed interface pieces on top of the engine's plain ones: it creates a button, text,
 * image or slider, then looks up its parts and restyles them from the theme. Theme sprites are
 * optional, and where one is absent a flat theme colour takes its place. The icon button is the
 * labelled button with its icon laid out differently, so a change to the shared look reaches both.
 * The caller gets back a reference to the new widget and attaches its own behaviour.
 */
#include "game/scenes/ui_parts.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/art/ui_theme.hpp"

namespace hoop {

namespace ui = eng::ui;
using art::UiTheme;

// A labelled button in the theme's look, with an icon at its left when the theme has one.
eng::Button& actionButton(ui::UiParent parent, const char* name, const ui::RectSpec& spec,
                          bool primary, const char* label,
                          const std::shared_ptr<eng::Sprite>& icon) {
    const UiTheme& theme = art::uiTheme(*parent.engine);
    const auto& sprite = primary ? theme.button : theme.buttonSecondary;
    eng::Button& button = ui::createButton(parent, name, spec, sprite, label);
    auto* image = button.object().getComponent<eng::Image>();
    // A sprite is drawn sliced so that its corners keep their shape at any button size. Without
    // one the plain image is tinted, which still tells primary from secondary.
    if (sprite)
        image->type = eng::ImageType::Sliced;
    else
        image->color = primary ? theme.accent : theme.textDim;
    // The label is found by its child name, "Text". If there is no such child the button simply
    // keeps its default text style.
    if (eng::Object* textObject = button.object().findChild("Text"))
        if (auto* text = textObject->getComponent<eng::Text>()) {
            text->fontSize = theme.type.button;
            text->color = theme.buttonText;
            text->fontStyle = eng::FontStyle::Bold;
            text->alignment = eng::TextAnchor::MiddleCenter;
        }
    if (icon) {
        auto& picture = ui::createImage(button, "Icon",
                                        {.anchors = ui::Anchors::left(),
                                         .position = {70, 0},
                                         .size = {spec.size.y * 0.6f, spec.size.y * 0.6f}},
                                        icon);
        // The icon lies over the button, so it lets touches through to the button itself.
        picture.raycastTarget = false;
        picture.preserveAspect = true;
        // The label takes the room right of the icon.
        if (eng::Object* textObject = button.object().findChild("Text"))
            if (auto* rt = textObject->getComponent<eng::RectTransform>()) {
                // Only the left edge moves, and it is shifted from where it already was. For a
                // button 100 high the icon is 60 square and the label starts 70 + 45 = 115 further
                // right.
                eng::Vec2 from = rt->offsetMin();
                rt->setOffsetMin({from.x + 70 + spec.size.y * 0.45f, from.y});
            }
    }
    return button;
}

// A square button showing only an icon (or `fallback` text while the theme has none).
eng::Button& iconButton(ui::UiParent parent, const char* name, const ui::RectSpec& spec,
                        const std::shared_ptr<eng::Sprite>& icon, const char* fallback) {
    // The icon is not passed on, because actionButton would put it at the left and push the label
    // aside. It is added below instead, filling the face with a margin of 22 on each side.
    eng::Button& button = actionButton(parent, name, spec, false, icon ? "" : fallback);
    if (icon) {
        auto& picture = ui::createImage(button, "Icon", ui::fill({22, 22, 22, 22}), icon);
        picture.raycastTarget = false;
        picture.preserveAspect = true;
    }
    return button;
}

// The full-screen shade under a panel; it also takes the taps meant for what is below.
void shade(eng::RectTransform& panel) {
    const UiTheme& theme = art::uiTheme(panel.engine());
    // The null sprite gives a plain rectangle in the dimmer colour. Touches are left switched on,
    // unlike for the icons, since the shade has to catch them.
    ui::createImage(panel, "Shade", ui::fill(), nullptr, theme.dimmer);
}

// The offset is measured down from the top edge of the background, so the title stays put when the
// panel's height changes.
eng::Text& title(eng::Image& bg, const char* text) {
    const UiTheme& theme = art::uiTheme(bg.engine());
    auto& t = ui::createText(
        bg, "Title", {.anchors = ui::Anchors::top(), .position = {0, -110}, .size = {800, 120}},
        text, theme.type.title);
    t.color = theme.accent;
    t.fontStyle = eng::FontStyle::Bold;
    return t;
}

// Icon, caption and slider share the height y and sit at x -300, -90 and 220 in the box. Without
// an icon the caption keeps its place, so rows with and without one still line up. The icon and
// caption objects are named after the switch, which keeps them apart when a box holds several.
eng::Slider& soundSwitch(eng::Image& box, const char* name, const char* caption, float y,
                         const std::shared_ptr<eng::Sprite>& icon) {
    const UiTheme& theme = art::uiTheme(box.engine());
    if (icon) {
        auto& picture = ui::createImage(box, std::string(name) + " Icon",
                                        {.position = {-300, y}, .size = {80, 80}}, icon);
        picture.raycastTarget = false;
        picture.preserveAspect = true;
    }
    auto& label = ui::createText(box, std::string(name) + " Caption",
                                 {.position = {-90, y}, .size = {320, 90}}, caption,
                                 theme.type.body, eng::TextAnchor::MiddleLeft);
    label.color = theme.text;
    // A whole-number slider from 0 to 1: off or on. Built on, as the switches start.
    auto& slider = ui::createSlider(box, name, {.position = {220, y}, .size = {200, 70}}, 0, 1, 1);
    // Rounds the value to 0 or 1, so a drag cannot leave the switch halfway.
    slider.setWholeNumbers(true);
    if (auto* track = slider.object().getComponent<eng::Image>()) {
        track->sprite = theme.barBackground;
        // White leaves the sprite's own colours unchanged, while the bare rectangle needs the
        // dimmer colour to be seen as a track.
        track->color = theme.barBackground ? eng::Color::white() : theme.dimmer;
        if (theme.barBackground) track->type = eng::ImageType::Sliced;
    }
    if (slider.fillRect)
        if (auto* fill = slider.fillRect->object().getComponent<eng::Image>()) {
            fill->sprite = theme.pill;
            // The fill is tinted with the accent colour with or without a sprite, unlike the track
            // and the handle.
            fill->color = theme.accent;
            if (theme.pill) fill->type = eng::ImageType::Sliced;
        }
    if (slider.handleRect)
        if (auto* handle = slider.handleRect->object().getComponent<eng::Image>()) {
            handle->sprite = theme.knob;
            handle->color = theme.knob ? eng::Color::white() : theme.text;
            // The knob keeps its proportions, while a plain handle may stretch to its rectangle.
            handle->preserveAspect = theme.knob != nullptr;
        }
    return slider;
}

}  // namespace hoop
