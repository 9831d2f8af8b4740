/*
 * Assembles the start menu: a backdrop, title, coin counter and buttons on one canvas, then the
 * dialogs that open over them. The menu controller and the dialog manager are created first,
 * because buttons and switches are bound to them as they are built. A menu button runs a method of
 * the controller, which is given pointers to the dialogs. Inside a social dialog the buttons call
 * that dialog's own component, while the settings' sound switches and close button go through the
 * manager. The settings and both social dialogs are built inactive.
 */
#include "game/scenes/start_scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/ui_theme.hpp"
#include "game/layers/controls_switch.hpp"
#include "game/layers/tal_setting_controller.hpp"
#include "game/layers/tal_ui_manager.hpp"
#include "game/menus/coin_counter.hpp"
#include "game/menus/social_dialogs.hpp"
#include "game/menus/start_ui_controller.hpp"
#include "game/scenes/facebook_rank_panel.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/ui_parts.hpp"

namespace hoop {

namespace ui = eng::ui;
using art::UiTheme;
using eng::Object;

namespace {

// A dialog's frame: the shade, the box and its title; built closed by the caller.
eng::Image& dialogBox(eng::RectTransform& panel, const char* heading, eng::Vec2 size) {
    const UiTheme& theme = art::uiTheme(panel.engine());
    shade(panel);
    auto& box = ui::createImage(panel, "Box", {.size = size}, theme.panel, theme.panelTint);
    // Slicing needs a sprite with borders, so a theme without a panel picture keeps the plain
    // image type and shows only the tint.
    if (theme.panel) box.type = eng::ImageType::Sliced;
    title(box, heading);
    return box;
}

// Expects the manager to exist already, since the switches and the close button are bound to it
// here. The panel is made inactive only after its widgets have been handed to the settings
// component.
Object& buildSettingsPanel(eng::Canvas& canvas, TalUIManager& manager) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    auto& panel = ui::createPanel(canvas, names::kSettingsPanel);
    auto& settings = panel.object().addComponent<TalSettingController>();
    auto& box = dialogBox(panel, "SETTINGS", {820, 1000});
    // The callbacks hold the manager through a checked reference, so one that fires after the
    // manager is gone does nothing.
    eng::Ref<TalUIManager> ref(&manager);
    // The three switches sit 120 apart, at 170, 50 and -70.
    auto& music = soundSwitch(box, names::kMusicSwitch, "Music", 170, theme.iconMusic);
    music.onValueChanged.add([ref](float v) {
        if (ref) ref->MusicSetting(v);
    });
    auto& effects = soundSwitch(box, names::kEffectsSwitch, "Sound", 50, theme.iconEffects);
    effects.onValueChanged.add([ref](float v) {
        if (ref) ref->EffectSetting(v);
    });
    // Swipe (off) or the thrower's hold-to-charge button (on), from the next game.
    auto& controls = soundSwitch(box, names::kControlsSwitch, "Hold to throw", -70, nullptr);
    // Unlike the two sound switches, this one gets no manager callback here: its own component is
    // given the bar to work with.
    controls.object().addComponent<ControlsSwitch>().bar = &controls;
    auto& close =
        actionButton(box, names::kSettingsClose, {.position = {0, -230}, .size = {600, 140}}, true,
                     "CLOSE", theme.iconClose);
    eng::Ref<Object> panelRef(&panel.object());
    // Closing goes through the manager instead of deactivating the panel directly, so the manager
    // takes part in each close made with this button.
    close.onClick.add([ref, panelRef] {
        if (ref) ref->closeDialog(panelRef.get());
    });
    // Where the host may place a native advert while the settings are open.
    auto& adFrame =
        ui::createRect(box, "NativeAdFrame", {.position = {0, -380}, .size = {760, 120}});
    // The component was added before its widgets existed, so it receives them only now.
    settings.musicBar = &music;
    settings.audioBar = &effects;
    settings.rect = &adFrame;
    panel.object().setActive(false);
    return panel.object();
}

// Object names for a dialog's four buttons, which keep two dialogs from the same template apart
// when looked up. Callers fill it by position and all fields have the same type, so a swapped pair
// would still compile and give buttons the wrong names.
struct DialogButtons {
    const char* like;
    const char* share;
    const char* rank;
    const char* close;
};

// One layout for both social dialogs. Dialog must be a component with the four callbacks bound
// below; its type decides what the buttons do, while the arguments change only names and heading.
// The first three buttons are 170 apart and 140 high, which leaves 30 between them.
template <class Dialog>
Object& buildSocialDialog(eng::Canvas& canvas, const char* name, const char* heading,
                          const DialogButtons& n) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    const art::MenuArt& look = art::menuArt();
    auto& panel = ui::createPanel(canvas, name);
    auto& dialog = panel.object().addComponent<Dialog>();
    auto& box = dialogBox(panel, heading, {820, 1000});
    actionButton(box, n.like, {.position = {0, 220}, .size = {600, 140}}, true, "LIKE",
                 look.iconLike)
        .onClick.add(call(dialog, &Dialog::LikeBtnCallback));
    actionButton(box, n.share, {.position = {0, 50}, .size = {600, 140}}, true, "SHARE",
                 look.iconShare)
        .onClick.add(call(dialog, &Dialog::ShareBtnCallback));
    actionButton(box, n.rank, {.position = {0, -120}, .size = {600, 140}}, true, "LEADERBOARD",
                 theme.iconRecord)
        .onClick.add(call(dialog, &Dialog::RankBtnCallback));
    actionButton(box, n.close, {.position = {0, -320}, .size = {600, 130}}, false, "CLOSE",
                 theme.iconClose)
        .onClick.add(call(dialog, &Dialog::CloseBtnCallback));
    panel.object().setActive(false);
    return panel.object();
}

void buildCoinCounter(eng::Canvas& canvas) {
    const UiTheme& theme = art::uiTheme(canvas.engine());
    // Without a pill sprite the frame is fully clear, yet it still serves as the parent that
    // places the icon and the number.
    auto& frame = ui::createImage(
        canvas, names::kCoinCounter,
        {.anchors = ui::Anchors::topLeft(), .position = {210, -120}, .size = {340, 120}},
        theme.pill, theme.pill ? theme.panelTint.withAlpha(0.35f) : eng::Color::clear());
    if (theme.pill) frame.type = eng::ImageType::Sliced;
    frame.raycastTarget = false;
    // A theme with no coin picture shows the number alone; the text keeps its place because it is
    // anchored to the frame's right side.
    if (theme.iconCoin) {
        auto& coin = ui::createImage(
            frame, "Icon", {.anchors = ui::Anchors::left(), .position = {60, 0}, .size = {90, 90}},
            theme.iconCoin);
        coin.raycastTarget = false;
        coin.preserveAspect = true;
    }
    auto& value =
        ui::createText(frame, "Value",
                       {.anchors = ui::Anchors::right(), .position = {-130, 0}, .size = {210, 100}},
                       "0", theme.type.hudValue, eng::TextAnchor::MiddleRight);
    value.color = theme.text;
    value.fontStyle = eng::FontStyle::Bold;
    // The counter component gets the label it is to work on; "0" is only the starting text.
    frame.object().addComponent<CoinCounter>().label = &value;
}

// The two words are separate pictures. Their boxes are 308 high but only 210 apart (610 and 400),
// so they overlap by 98; neither takes taps.
void buildTitle(eng::Canvas& canvas) {
    const art::MenuArt& art = art::menuArt();
    auto word = [&](const char* name, const std::shared_ptr<eng::Sprite>& sprite, float y) {
        auto& img = ui::createImage(canvas, name, {.position = {0, y}, .size = {900, 308}}, sprite);
        img.raycastTarget = false;
        img.preserveAspect = true;
    };
    word("TitleHoop", art.titleHoop, 610);
    word("TitleRush", art.titleRush, 400);
}

}  // namespace

void buildStartScene(eng::Engine& e) {
    const UiTheme& theme = art::uiTheme(e);
    const art::MenuArt& look = art::menuArt();
    // Menu controller and dialog manager share this object. Both must exist before the canvas is
    // filled, as the buttons take the first and the settings panel the second.
    Object& menuObject = e.createObject(names::kStartMenu);
    auto& menu = menuObject.addComponent<StartUIController>();
    auto& manager = menuObject.addComponent<TalUIManager>();
    // The host's log-in messages reach the menu through the scene's bridge.
    e.createObject(names::kBridge).addComponent<GameSDKManager>();

    eng::Canvas& canvas = ui::createCanvas(e, "Canvas");
    // Created before everything else on the canvas so that it lies behind the rest.
    auto& backdrop = ui::createImage(canvas, "Background", ui::fill(), look.backdrop);
    backdrop.raycastTarget = false;
    buildTitle(canvas);
    buildCoinCounter(canvas);

    iconButton(canvas, names::kSettingsButton,
               {.anchors = ui::Anchors::topRight(), .position = {-110, -120}, .size = {140, 140}},
               look.iconSettings, "SET")
        .onClick.add(call(menu, &StartUIController::settingBtnCallback));
    eng::Button& play =
        actionButton(canvas, names::kPlayButton, {.position = {0, 60}, .size = {680, 250}}, true,
                     "PLAY", theme.iconPlay);
    play.onClick.add(call(menu, &StartUIController::playBtnCallback));
    // The label is found by its child name. If that child or its text component is missing, the
    // button still works and just keeps the default text size.
    if (eng::Object* label = play.object().findChild("Text"))
        if (auto* text = label->getComponent<eng::Text>()) text->fontSize = theme.type.title;
    actionButton(canvas, names::kBallsButton, {.position = {0, -190}, .size = {680, 170}}, true,
                 "BALLS", theme.iconCoin)
        .onClick.add(call(menu, &StartUIController::ballsBtnCallback));

    // The log-in buttons are 450 apart (-225 and 225) and 430 wide, which leaves a gap of 20.
    actionButton(canvas, names::kGoogleButton, {.position = {-225, -420}, .size = {430, 140}},
                 false, "GOOGLE", look.iconGoogle)
        .onClick.add(call(menu, &StartUIController::GoogleLoginBtnCallback));
    actionButton(canvas, names::kFacebookButton, {.position = {225, -420}, .size = {430, 140}},
                 false, "FACEBOOK", look.iconFacebook)
        .onClick.add(call(menu, &StartUIController::FacebookBtnCallback));
    // A row of round icon buttons under the log-ins.
    struct Small {
        const char* name;
        // Refers to the sprite pointer held by the theme or menu art without copying it; the row
        // is used up before this function returns.
        const std::shared_ptr<eng::Sprite>& icon;
        const char* fallback;
        // A pointer to a controller method, so one loop can bind a different action to each
        // button.
        void (StartUIController::*fn)();
    };
    const Small row[] = {
        {names::kShareButton, look.iconShare, "SHARE", &StartUIController::shareBtnCallback},
        {names::kLikeButton, look.iconLike, "LIKE", &StartUIController::likeBtnCallback},
        {names::kRankButton, theme.iconRecord, "RANK", &StartUIController::rankBtnCallback},
        {names::kSpinButton, look.iconSpin, "SPIN", &StartUIController::spinBtnCallback},
        {names::kMoreGamesButton, look.iconMore, "MORE", &StartUIController::moreGameBtnCallback},
    };
    // The count must match the row's entries. Positions run -370, -185, 0, 185, 370: centred on
    // the canvas, with 25 left between buttons 160 wide. Adding a sixth button means changing the
    // count, the start and perhaps the step.
    for (int i = 0; i < 5; ++i)
        iconButton(
            canvas, row[i].name,
            {.position = {-370.0f + 185.0f * static_cast<float>(i), -610}, .size = {160, 160}},
            row[i].icon, row[i].fallback)
            .onClick.add(call(menu, row[i].fn));

    // The panels last, so they are drawn over the menu and their shades take its taps.
    menu.settingLayer = &buildSettingsPanel(canvas, manager);
    menu.googleLayer = &buildSocialDialog<GoogleDialog>(
        canvas, names::kGoogleDialog, "GOOGLE",
        {names::kGoogleLike, names::kGoogleShare, names::kGoogleRank, names::kGoogleClose});
    // This layer has to be set before the lookup below, which uses the component without a check
    // because the template has just added it.
    menu.facebookLayer = &buildSocialDialog<FacebookDialog>(
        canvas, names::kFacebookDialog, "FACEBOOK",
        {names::kFacebookLike, names::kFacebookShare, names::kFacebookRank, names::kFacebookClose});
    // The friends' leaderboard opens over the Facebook dialog.
    menu.facebookLayer->getComponent<FacebookDialog>()->facebookRankingLayer =
        &buildFacebookRankPanel(canvas);
}

}  // namespace hoop
