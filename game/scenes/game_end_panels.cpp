// The game scene's end-of-game side and its pause: the pause button, the relive offer,
// the game-over panel (statistics, double-up, replay, menu, the message dialog
// template), and the pause panel (continue, replay, menu, the two sound switches, the
// get-more-coins video). Layouts are reference pixels (1080 x 1920).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/ui_theme.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/controls_switch.hpp"
#include "game/layers/game_ui_controller.hpp"
#include "game/layers/tal_over_layer.hpp"
#include "game/layers/tal_pause_layer.hpp"
#include "game/layers/tal_relive_layer.hpp"
#include "game/layers/tal_setting_controller.hpp"
#include "game/layers/tal_ui_manager.hpp"
#include "game/scenes/dialog_template.hpp"
#include "game/scenes/game_panels.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/ui_parts.hpp"

namespace hoop {

namespace ui = eng::ui;
using art::UiTheme;
using eng::Object;

namespace {

// A caption at the left and its figure at the right, one row of a statistics table.
eng::Text& statRow(eng::Image& bg, const char* caption, float y) {
    const UiTheme& theme = art::uiTheme(bg.engine());
    // The caption is also the object's name, and the figure is named after it, as in "Score" and
    // "Score Value". Rewording a caption therefore renames both objects. Across, the caption
    // covers -390 to 50 and the figure 70 to 390, so they stay apart by 20 and inside a 900 wide
    // background.
    auto& c = ui::createText(bg, caption, {.position = {-170, y}, .size = {440, 80}}, caption,
                             theme.type.body, eng::TextAnchor::MiddleLeft);
    c.color = theme.textDim;
    auto& v = ui::createText(bg, std::string(caption) + " Value",
                             {.position = {230, y}, .size = {320, 80}}, "0", theme.type.body,
                             eng::TextAnchor::MiddleRight);
    v.color = theme.text;
    v.fontStyle = eng::FontStyle::Bold;
    return v;
}

// ---------------------------------------------------------------- relive offer

Object& buildRelivePanel(eng::Canvas& canvas) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kRelivePanel);
    // Added before the children because the buttons below bind to it. Its own pointers are filled
    // in at the end, once the parts they refer to exist.
    auto& layer = panel.object().addComponent<TalReliveLayer>();
    // The shade comes before the background: later children are drawn over earlier ones, so the
    // other order would dim the panel itself.
    shade(panel);
    auto& bg = panelBackground(panel, TalReliveLayer::kParkedPosition, {900, 1150});
    title(bg, "EXTRA TIME?");

    // The size is worked out from left to right, times 4 and then over 5. Grouping it as 4 / 5
    // first would give zero in whole numbers.
    auto& seconds = ui::createText(bg, "Seconds", {.position = {0, 250}, .size = {800, 170}},
                                   "+30 sec", theme.type.huge * 4 / 5);
    seconds.color = theme.accent;
    seconds.fontStyle = eng::FontStyle::Bold;
    auto& sentence = ui::createText(bg, "Instruction", {.position = {0, 80}, .size = {760, 150}},
                                    "Watch video to get extra 30 seconds.", theme.type.body);
    sentence.color = theme.text;

    auto& track = ui::createImage(bg, "Bar", {.position = {0, -80}, .size = {700, 44}},
                                  theme.barBackground, theme.dimmer);
    // The image is created in the dimmer colour for the case of a theme without a bar picture.
    // When there is one it is sliced and set to white, so that its own colours show untinted.
    if (theme.barBackground) {
        track.type = eng::ImageType::Sliced;
        track.color = eng::Color::white();
    }
    track.raycastTarget = false;
    // Inset by 4 on each side, the fill measures 692 x 36 inside the 700 x 44 track, which shows
    // around it as a rim.
    auto& fill =
        ui::createImage(track, "Fill", ui::fill({4, 4, 4, 4}), theme.barFill, theme.accent);
    // A filled image shows only a part of itself, here measured across from its start, so the bar
    // can change length without its rectangle being resized.
    fill.type = eng::ImageType::Filled;
    fill.fillMethod = eng::FillMethod::Horizontal;
    fill.fillOrigin = eng::FillOrigin::Start;
    fill.raycastTarget = false;

    auto& relive =
        actionButton(bg, names::kReliveButton, {.position = {0, -250}, .size = {620, 150}}, true,
                     "WATCH VIDEO", theme.iconVideo);
    relive.onClick.add(call(layer, &TalReliveLayer::ReliveBtnCallback));
    auto& close = actionButton(bg, names::kReliveClose, {.position = {0, -430}, .size = {420, 110}},
                               false, "NO THANKS");
    close.onClick.add(call(layer, &TalReliveLayer::CloseBtnCallback));

    layer.bg = &bg;
    layer.progressBar = &fill;
    layer.delayTime = 5;
    layer.releiveSecText = &seconds;
    layer.releiveInsText = &sentence;
    panel.object().setActive(false);
    return panel.object();
}

// ---------------------------------------------------------------- game over

Object& buildOverPanel(eng::Canvas& canvas, TalUIManager& manager) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kOverPanel);
    // This layer handles only the double-up button. Replay and menu go to the manager, which the
    // pause panel's buttons use as well, so both panels lead to the same operations.
    auto& layer = panel.object().addComponent<TalOverLayer>();
    shade(panel);
    auto& bg = panelBackground(panel, TalOverLayer::kParkedPosition, {900, 1480});
    title(bg, "GAME OVER");

    // The new-record mark: hidden until a game ends on a new best.
    auto& record =
        ui::createImage(bg, "RecordMark", {.position = {0, 545}, .size = {380, 90}},
                        theme.iconRecord, theme.iconRecord ? eng::Color::white() : theme.accent);
    record.raycastTarget = false;
    record.preserveAspect = theme.iconRecord != nullptr;
    if (!theme.iconRecord) {
        auto& word = ui::createText(record, "Text", ui::fill(), "NEW BEST!", theme.type.body);
        word.color = theme.buttonText;
        word.fontStyle = eng::FontStyle::Bold;
    }
    record.object().setActive(false);

    // The rows step down by 82, from 440 to -52, which leaves 2 between rows 80 high. The field
    // names differ from the captions: totalText is shown as "Throws" and fieldGoalText as
    // "Baskets", so keep each pair together when moving rows.
    layer.scoreText = &statRow(bg, "Score", 440);
    layer.bestText = &statRow(bg, "Best", 358);
    layer.stageText = &statRow(bg, "Stage", 276);
    layer.totalText = &statRow(bg, "Throws", 194);
    layer.fieldGoalText = &statRow(bg, "Baskets", 112);
    layer.cleanShotsText = &statRow(bg, "Clean shots", 30);
    layer.percentText = &statRow(bg, "Basket %", -52);

    // The icon is left out when the theme has none; the caption beside it keeps its place either
    // way.
    if (theme.iconCoin) {
        auto& coin = ui::createImage(bg, "CoinIcon", {.position = {-330, -165}, .size = {80, 80}},
                                     theme.iconCoin);
        coin.raycastTarget = false;
        coin.preserveAspect = true;
    }
    // Laid out by hand rather than through statRow because this row is taller and its figure uses
    // the larger HUD type. It keeps the same naming, "Coins" and "Coins Value".
    auto& coinsCaption = ui::createText(bg, "Coins", {.position = {-120, -165}, .size = {340, 100}},
                                        "Coins", theme.type.body, eng::TextAnchor::MiddleLeft);
    coinsCaption.color = theme.textDim;
    auto& reward = ui::createText(bg, "Coins Value", {.position = {230, -165}, .size = {320, 100}},
                                  "0", theme.type.hudValue, eng::TextAnchor::MiddleRight);
    reward.color = theme.accent;
    reward.fontStyle = eng::FontStyle::Bold;
    layer.rewarText = &reward;

    auto& twice =
        actionButton(bg, names::kDoubleUpButton, {.position = {0, -320}, .size = {640, 140}}, true,
                     "DOUBLE COINS", theme.iconVideo);
    twice.onClick.add(call(layer, &TalOverLayer::DoubleUpBtnCallback));
    auto& replay =
        actionButton(bg, names::kOverReplay, {.position = {-205, -530}, .size = {380, 130}}, false,
                     "REPLAY", theme.iconReplay);
    replay.onClick.add(call(manager, &TalUIManager::ReplayBtnCallfun));
    auto& menu = actionButton(bg, names::kOverMenu, {.position = {205, -530}, .size = {380, 130}},
                              false, "MENU", theme.iconHome);
    menu.onClick.add(call(manager, &TalUIManager::MenuBtnCallfun));

    layer.recoredImage = &record;
    layer.doubleBtn = &twice;
    // This stores the template, not a dialog: no message box exists in the panel until one is made
    // from it. No text is passed, so it carries the default "Message".
    layer.dialogTemplate = messageDialogTemplate();
    layer.bg = &bg;
    panel.object().setActive(false);
    return panel.object();
}

// ---------------------------------------------------------------- pause

Object& buildPausePanel(eng::Canvas& canvas, TalUIManager& manager) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kPausePanel);
    auto& layer = panel.object().addComponent<TalPauseLayer>();
    // Two components share the panel's object: the pause layer takes the continue button, while
    // the setting controller gets the two sound bars and the advert frame.
    auto& settings = panel.object().addComponent<TalSettingController>();
    shade(panel);
    auto& box = ui::createImage(panel, "Box", {.size = {820, 1300}}, theme.panel, theme.panelTint);
    if (theme.panel) box.type = eng::ImageType::Sliced;
    title(box, "PAUSED");

    auto& resume =
        actionButton(box, names::kPauseContinue, {.position = {0, 370}, .size = {600, 150}}, true,
                     "CONTINUE", theme.iconPlay);
    resume.onClick.add(call(layer, &TalPauseLayer::ContinueGame));
    auto& replay =
        actionButton(box, names::kPauseReplay, {.position = {0, 190}, .size = {600, 130}}, false,
                     "REPLAY", theme.iconReplay);
    replay.onClick.add(call(manager, &TalUIManager::ReplayBtnCallfun));
    auto& menu = actionButton(box, names::kPauseMenu, {.position = {0, 30}, .size = {600, 130}},
                              false, "MENU", theme.iconHome);
    menu.onClick.add(call(manager, &TalUIManager::MenuBtnCallfun));

    // The handlers below each copy this reference, since the local is gone by the time a switch is
    // moved, and test it before use, so a change is ignored when it is empty. The name hides the
    // namespace alias for ordinary use only: lookup before :: skips variables, so ui::createRect
    // further down still finds the namespace.
    eng::Ref<TalUIManager> ui(&manager);
    auto& music = soundSwitch(box, names::kMusicSwitch, "Music", -140, theme.iconMusic);
    music.onValueChanged.add([ui](float v) {
        if (ui) ui->MusicSetting(v);
    });
    auto& effects = soundSwitch(box, names::kEffectsSwitch, "Sound", -250, theme.iconEffects);
    effects.onValueChanged.add([ui](float v) {
        if (ui) ui->EffectSetting(v);
    });
    // Swipe (off) or the thrower's hold-to-charge button (on), from the next game.
    auto& controls = soundSwitch(box, names::kControlsSwitch, "Hold to throw", -360, nullptr);
    // No handler is bound here, unlike for the two sound switches: the component sits on the
    // switch's own object and is given the bar to work with.
    controls.object().addComponent<ControlsSwitch>().bar = &controls;

    auto& coins =
        actionButton(box, names::kMoreCoinsButton, {.position = {0, -490}, .size = {600, 120}},
                     true, "+50 COINS", theme.iconVideo);
    coins.onClick.add(call(manager, &TalUIManager::GetMoreCoinButtonClick));
    // Where the host may place a native advert while the game is paused.
    auto& adFrame =
        ui::createRect(box, "NativeAdFrame", {.position = {0, -600}, .size = {760, 80}});

    settings.musicBar = &music;
    settings.audioBar = &effects;
    settings.rect = &adFrame;
    panel.object().setActive(false);
    return panel.object();
}

}  // namespace

void buildEndOfGamePanels(eng::Canvas& canvas, TalGameController& controller) {
    eng::Engine& e = canvas.engine();
    const UiTheme& theme = art::uiTheme(e);
    // The operations the buttons are bound to, on an object of their own.
    Object& uiObject = e.createObject(names::kInterface);
    // Both components have to exist before the panels, because the button handlers and the pause
    // panel's switches bind to them while they are being built.
    auto& manager = uiObject.addComponent<TalUIManager>();
    auto& gameUi = uiObject.addComponent<GameUIController>();

    // Made before the panels, so it is drawn under them and their shades take its taps.
    auto& pause = iconButton(
        canvas, names::kPauseButton,
        {.anchors = ui::Anchors::topRight(), .position = {-100, -440}, .size = {140, 140}},
        theme.iconPause, "II");
    pause.onClick.add(call(gameUi, &GameUIController::PauseBtnCallback));

    // The relive and game-over panels are given to the game controller, but the pause panel goes
    // to the GameUIController, the same component that the pause button calls.
    controller.reliveLayer = &buildRelivePanel(canvas);
    controller.overLayer = &buildOverPanel(canvas, manager);
    gameUi.pauseLayer = &buildPausePanel(canvas, manager);
}

}  // namespace hoop
