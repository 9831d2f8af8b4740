/*
 * Builds the HUD and the count-down and stage-clear panels in code, taking pictures, colours and
 * type sizes from the theme. Each panel builder adds its layer component first, creates the parts,
 * stores pointers to them in the layer and returns the panel switched off. The HUD has no layer:
 * its builder returns pointers to the four figures for the caller to fill. Where the theme may
 * lack a picture, the code falls back to plain tints, clear frames or words.
 */
#include "game/scenes/game_panels.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/ui_theme.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/tal_count_down_layer.hpp"
#include "game/layers/tal_pass_layer.hpp"
#include "game/scenes/game_scene.hpp"

namespace hoop {

namespace ui = eng::ui;
using eng::Vec3;

eng::Image& panelBackground(eng::RectTransform& panel, Vec3 parked, eng::Vec2 size) {
    const art::UiTheme& theme = art::uiTheme(panel.engine());
    auto& bg = ui::createImage(panel, "bg", {.size = size}, theme.panel, theme.panelTint);
    if (theme.panel) bg.type = eng::ImageType::Sliced;
    // Set after creation as a local position, which takes a Vec3, and so replaces the centred
    // place the layout gave it. A caller passes its layer's own parked position, so both agree on
    // where the background rests.
    bg.transform().setLocalPosition(parked);
    return bg;
}

Hud buildHud(eng::Canvas& canvas) {
    const art::UiTheme& theme = art::uiTheme(canvas.engine());
    // Below the banner strip at the top of the screen.
    auto& bar = ui::createRect(
        canvas, "HUD",
        {.anchors = ui::Anchors::stretchWidth(1), .position = {0, -250}, .size = {0, 200}});
    // Makes one captioned figure and returns its value text. x is a share of the bar's width, so
    // the figures spread with the screen.
    auto figure = [&](const char* name, const char* caption, float x) {
        // Without a frame picture the image is fully clear but still made, because the caption and
        // the value are placed as its children.
        auto& frame = ui::createImage(
            bar, name, {.anchors = ui::Anchors::at(x, 0.5f), .size = {240, 190}}, theme.hudFrame,
            theme.hudFrame ? eng::Color::white() : eng::Color::clear());
        frame.raycastTarget = false;
        auto& cap =
            ui::createText(frame, "Caption",
                           {.anchors = ui::Anchors::top(), .position = {0, -32}, .size = {240, 50}},
                           caption, theme.type.caption);
        cap.color = theme.textDim;
        auto& value = ui::createText(
            frame, "Value",
            {.anchors = ui::Anchors::bottom(), .position = {0, 62}, .size = {240, 100}}, "000",
            theme.type.hudValue);
        value.color = theme.text;
        value.fontStyle = eng::FontStyle::Bold;
        return &value;
    };
    // The anchors are the middles of four equal quarters. At a width of 1080 they fall on 135,
    // 405, 675 and 945, which leaves 30 between frames 240 wide. The order must match the fields
    // of Hud, since the struct is filled by position; a swap would compile and show figures under
    // the wrong captions.
    return {figure("Stage", "STAGE", 0.125f), figure("Target", "TARGET", 0.375f),
            figure("Score", "SCORE", 0.625f), figure("Time", "TIME", 0.875f)};
}

eng::Object& buildCountDownPanel(eng::Canvas& canvas) {
    const art::UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kCountDownPanel);
    auto& layer = panel.object().addComponent<TalCountDownLayer>();
    // Both pictures are made at the same place, in the middle of the panel.
    auto picture = [&](const char* name, const std::shared_ptr<eng::Sprite>& sprite,
                       const char* word) -> eng::Image& {
        auto& img = ui::createImage(panel, name, {.size = {760, 300}}, sprite, eng::Color::white());
        img.raycastTarget = false;
        img.preserveAspect = true;
        if (!sprite) {
            // No picture yet: the word itself, on a clear image.
            img.color = eng::Color::clear();
            auto& text = ui::createText(img, "Word", ui::fill(), word, theme.type.huge);
            text.color = theme.accent;
            text.fontStyle = eng::FontStyle::Bold;
        }
        img.ownMaterial();  // each picture fades a material of its own
        return img;
    };
    layer.readyImg = &picture("ReadyImg", theme.ready, "READY");
    layer.goImg = &picture("GoImg", theme.go, "GO!");
    panel.object().setActive(false);
    return panel.object();
}

eng::Object& buildPassPanel(eng::Canvas& canvas, TalGameController& controller) {
    const art::UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kPassPanel);
    auto& layer = panel.object().addComponent<TalPassLayer>();
    auto& bg = panelBackground(panel, TalPassLayer::kParkedPosition, {900, 1000});
    auto& title = ui::createText(
        bg, "Title", {.anchors = ui::Anchors::top(), .position = {0, -120}, .size = {800, 120}},
        "STAGE CLEAR!", theme.type.title);
    title.color = theme.accent;
    title.fontStyle = eng::FontStyle::Bold;
    // Returns the figure of a caption and figure pair, named like the rows of the game-over panel.
    // The rows are 120 apart and 90 high, which leaves 30 between them.
    auto row = [&](const char* caption, float y) {
        auto& c = ui::createText(bg, caption, {.position = {-170, y}, .size = {420, 90}}, caption,
                                 theme.type.body, eng::TextAnchor::MiddleLeft);
        c.color = theme.textDim;
        auto& v = ui::createText(bg, std::string(caption) + " Value",
                                 {.position = {230, y}, .size = {320, 90}}, "0",
                                 theme.type.hudValue, eng::TextAnchor::MiddleRight);
        v.color = theme.text;
        return &v;
    };
    layer.scoreText = row("Score", 170);
    layer.rewardText = row("Coins", 50);
    layer.targetText = row("Next target", -70);
    auto& next = ui::createButton(
        bg, "Continue",
        {.anchors = ui::Anchors::bottom(), .position = {0, 150}, .size = {520, 150}}, theme.button,
        "CONTINUE");
    if (theme.button) next.object().getComponent<eng::Image>()->type = eng::ImageType::Sliced;
    // The button's label is a child object found by its name. Both lookups can come back null, and
    // then the label simply keeps the style it was created with.
    if (eng::Object* label = next.object().findChild("Text"))
        if (auto* text = label->getComponent<eng::Text>()) {
            text->fontSize = theme.type.button;
            text->color = theme.buttonText;
            text->fontStyle = eng::FontStyle::Bold;
        }
    // Holds the controller by reference, so the controller has to outlive this button.
    next.onClick.add([&controller] { controller.LevelUp(); });
    layer.bg = &bg;
    panel.object().setActive(false);
    return panel.object();
}

}  // namespace hoop
