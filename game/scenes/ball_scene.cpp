/*
 * Builds the ball store's scene in code: the bridge and the pictures first, then a canvas with a
 * preview ball, a top bar and a paged grid. Cards, pages and page marks are not placed here; they
 * are described as templates and handed to the components that need them. The StoreLayerManager on
 * the screen panel links the preview, the back button and the notice, while the grid's page view
 * links the pages with their marks.
 */
#include "game/scenes/ball_scene.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/art/palette.hpp"
#include "game/art/scene_art.hpp"
#include "game/art/store_sprites.hpp"
#include "game/art/ui_theme.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/scenes/dialog_template.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/store/ball_grid_item.hpp"
#include "game/store/coin_bar.hpp"
#include "game/store/page_view.hpp"
#include "game/store/page_view_mark.hpp"
#include "game/store/store_layer_manager.hpp"
#include "game/store/store_page_manager.hpp"
#include "game/store/store_pictures.hpp"

namespace hoop {

using eng::Engine;
using eng::Object;
using eng::Vec2;
namespace ui = eng::ui;
namespace pal = art::palette;

namespace {

// Reference pixels of the layout (1080 x 1920).
constexpr float kTopBarY = -150;    // centre of the top bar, from the top
constexpr float kGridBottom = 250;  // above the banner strip at the bottom
constexpr float kGridHeight = 900;
// Three cards across take 3 x 316 + 2 x 22 = 992 and two down take 2 x 404 + 24 = 832, which has
// to fit inside the 1040 x 900 grid panel.
constexpr Vec2 kItemSize{316, 404};
constexpr Vec2 kItemSpacing{22, 24};
constexpr float kPreviewRadius = 0.5f;

// Restyles the child named "Text" of a button; a button without such a child is left as it is.
void styleLabel(eng::Button& button, int size, eng::Color color) {
    if (Object* label = button.object().findChild("Text"))
        if (auto* text = label->getComponent<eng::Text>()) {
            text->fontSize = size;
            text->color = color;
            text->fontStyle = eng::FontStyle::Bold;
        }
}

// Slicing keeps the corners of a bordered sprite undistorted when the image is stretched. An image
// with no sprite, or with a sprite whose border is zero, keeps its type. The same image is
// returned so that the call can wrap a creation.
eng::Image& sliced(eng::Image& image) {
    if (image.sprite && image.sprite->border() != eng::Vec4{}) image.type = eng::ImageType::Sliced;
    return image;
}

// One ball of the grid: the card, the picture, the price tag (buy), the use control, the
// in-use badge and the selection frame. The price shows; the rest starts hidden.
eng::Prefab itemTemplate() {
    // The builder captures nothing and gets the theme through its own engine argument, so the
    // template holds no reference into the scene that made it.
    return eng::Prefab("BallGridItem", [](Engine& e) -> Object& {
        const art::UiTheme& theme = art::uiTheme(e);
        const art::StoreSprites& store = art::storeSprites();
        auto& card = sliced(
            ui::createImage(e, "BallGridItem", {.size = kItemSize}, theme.panel, theme.panelTint));
        auto& item = card.object().addComponent<BallGridItem>();

        auto& picture = ui::createImage(
            card, "Picture",
            {.anchors = ui::Anchors::top(), .position = {0, -150}, .size = {256, 256}}, nullptr,
            eng::Color::white());
        // Decoration is taken out of hit testing, here and below, so that a press on it reaches
        // the control or scroll view behind it.
        picture.raycastTarget = false;
        picture.preserveAspect = true;
        item.ballImage = &picture;

        // One rectangle serves the price button, the use button and the in-use badge. They lie
        // exactly on top of each other, so one of them should be active at a time.
        const ui::RectSpec control{
            .anchors = ui::Anchors::bottom(), .position = {0, 70}, .size = {264, 104}};
        auto& price = ui::createButton(card, names::kItemPrice, control, theme.button);
        // Relies on ui::createButton putting an Image on the button's own object, since the
        // pointer is dereferenced without a test; the use button below does the same.
        auto& priceImage = sliced(*price.object().getComponent<eng::Image>());
        auto& coin = ui::createImage(
            price, "Coin", {.anchors = ui::Anchors::left(), .position = {52, 4}, .size = {72, 72}},
            theme.iconCoin, eng::Color::white());
        coin.raycastTarget = false;
        auto& priceText = ui::createText(
            price, "PriceText",
            {.anchors = ui::Anchors::right(), .position = {-82, 4}, .size = {150, 80}}, "0",
            theme.type.body, eng::TextAnchor::MiddleCenter);
        priceText.color = theme.buttonText;
        priceText.fontStyle = eng::FontStyle::Bold;
        item.coinImage = &priceImage;
        item.coinText = &priceText;
        item.btn = &price;
        // The click handlers are stored in the buttons, so they hold a Ref and test it rather than
        // keep a reference that could outlive the item.
        eng::Ref<BallGridItem> self(&item);
        price.onClick.add([self] {
            if (self) self->BuyBall();
        });

        auto& use = ui::createButton(card, names::kItemUse, control, theme.buttonSecondary, "USE");
        styleLabel(use, theme.type.button, theme.buttonText);
        item.useImage = &sliced(*use.object().getComponent<eng::Image>());
        use.onClick.add([self] {
            if (self) self->UseBall();
        });
        use.object().setActive(false);

        auto& badge =
            sliced(ui::createImage(card, "InUse", control, store.inUseBadge, eng::Color::white()));
        badge.raycastTarget = false;
        auto& badgeText = ui::createText(badge, "Text", ui::fill({44, 10, 4, 8}), "IN USE",
                                         theme.type.caption + 4);
        badgeText.color = theme.text;
        badgeText.fontStyle = eng::FontStyle::Bold;
        item.inuseImage = &badge;
        badge.object().setActive(false);

        // Negative insets push the frame 14 pixels past each edge: 344 x 432 around a card of 316
        // x 404. That stays within the gaps of 22 and 24 between cards.
        auto& frame = sliced(ui::createImage(card, "Selected", ui::fill({-14, -14, -14, -14}),
                                             store.selectFrame, eng::Color::white()));
        frame.raycastTarget = false;
        item.selectImage = &frame;
        frame.object().setActive(false);
        return card.object();
    });
}

// A page: six items in three columns and two rows, laid out by the page itself.
eng::Prefab pageTemplate() {
    return eng::Prefab("StorePage", [](Engine& e) -> Object& {
        auto& page = ui::createRect(e, "StorePage");
        auto& grid = page.object().addComponent<eng::GridLayoutGroup>();
        grid.cellSize = kItemSize;
        grid.spacing = kItemSpacing;
        // The column count is fixed, so more items on a page means more rows: nine would need 3 x
        // 404 + 2 x 24 = 1260 in height, more than the panel's 900.
        grid.columns = 3;
        grid.childAlignment = eng::TextAnchor::MiddleCenter;
        return page.object();
    });
}

// A mark is two copies of the round knob, one above the other: a rim-coloured one that stays and a
// yellow one, the checkmark, that shows while the toggle is on. The parts are looked up by
// component and name, and one that is not found keeps its default look.
eng::Prefab markTemplate() {
    return eng::Prefab("PageMark", [](Engine& e) -> Object& {
        const art::UiTheme& theme = art::uiTheme(e);
        auto& toggle = ui::createToggle(e, "PageMark", {.size = {64, 64}});
        if (auto* bg = toggle.object().getComponent<eng::Image>()) {
            bg->sprite = theme.knob;
            bg->color = pal::kUiRim;
        }
        if (Object* check = toggle.object().findChild("Checkmark"))
            if (auto* mark = check->getComponent<eng::Image>()) {
                mark->sprite = theme.knob;
                mark->color = pal::kUiYellow;
                mark->raycastTarget = false;
            }
        return toggle.object();
    });
}

// The preview is made of plain scene objects, not canvas elements: a camera six units in front of
// the origin, a light that also gives the ambient colour, and the ball.
void buildPreview(Engine& e, StoreLayerManager& layer) {
    Object& camObject = e.createObject("Main Camera");
    camObject.setTag("MainCamera");
    camObject.transform().setLocalPosition({0, 0, -6});
    auto& camera = camObject.addComponent<eng::Camera>();
    camera.fieldOfView = 40;
    camera.background = pal::kUiNavyDeep;

    Object& sun = e.createObject("Light");
    sun.transform().setLocalRotation(eng::Quat::euler(35, 25, 0));
    auto& light = sun.addComponent<eng::DirectionalLight>();
    light.color = pal::kSunLight;
    light.ambient = pal::kAmbient;

    // Up in the space between the top bar and the grid.
    Object& ball = e.createObject(names::kPreviewBall);
    // Taking the 40 degrees as the vertical view, the camera sees about 2.18 units above the
    // centre at this distance. A height of 1.15 is then some 505 reference pixels above the middle
    // of the screen, and the radius of 0.5 about 220, so the ball spans roughly 1245 to 1685 from
    // the bottom, between the grid's top at 1150 and the back button's lower edge at 1695.
    ball.transform().setLocalPosition({0, 1.15f, 0});
    ball.transform().setLocalRotation(eng::Quat::euler(0, -30, 0));
    ball.addComponent<eng::MeshRenderer>();
    art::dressBall(ball, kPreviewRadius);
    // The ball is not under the canvas, so the layer is given this reference to it.
    layer.ball = &ball;
}

void buildTopBar(eng::RectTransform& screen, StoreLayerManager& layer) {
    const art::UiTheme& theme = art::uiTheme(screen.engine());
    auto& back = ui::createButton(
        screen, names::kStoreBack,
        {.anchors = ui::Anchors::topLeft(), .position = {120, kTopBarY}, .size = {150, 150}},
        theme.buttonSecondary);
    sliced(*back.object().getComponent<eng::Image>());
    ui::createImage(back, "Icon", {.position = {0, 4}, .size = {104, 104}}, theme.iconHome)
        .raycastTarget = false;
    // As with the cards, the handler tests a Ref, because the button stores it beyond this
    // function's end.
    eng::Ref<StoreLayerManager> self(&layer);
    back.onClick.add([self] {
        if (self) self->BackBtnCallback();
    });

    auto& title = ui::createText(
        screen, "Title",
        {.anchors = ui::Anchors::top(), .position = {0, kTopBarY}, .size = {520, 120}}, "BALLS",
        theme.type.title);
    title.color = theme.accent;
    title.fontStyle = eng::FontStyle::Bold;

    auto& bar = sliced(ui::createImage(
        screen, names::kStoreCoins,
        {.anchors = ui::Anchors::topRight(), .position = {-190, kTopBarY}, .size = {300, 112}},
        theme.barBackground, eng::Color::white()));
    bar.raycastTarget = false;
    ui::createImage(bar, "Coin",
                    {.anchors = ui::Anchors::left(), .position = {50, 0}, .size = {84, 84}},
                    theme.iconCoin)
        .raycastTarget = false;
    // The "0" is a placeholder that stays when there is no configuration to read the coins from.
    auto& figure = ui::createText(
        bar, "Coins", {.anchors = ui::Anchors::left(), .position = {200, 0}, .size = {180, 90}},
        "0", theme.type.body, eng::TextAnchor::MiddleLeft);
    figure.color = theme.accent;
    figure.fontStyle = eng::FontStyle::Bold;
    // The figure is right now, not only after the bar's first half second.
    if (TalGameConfig::s_Instance)
        figure.text = std::to_string(TalGameConfig::s_Instance->GetCoin());
    bar.object().addComponent<CoinBar>().coinText = &figure;
}

void buildGrid(eng::RectTransform& screen) {
    const art::UiTheme& theme = art::uiTheme(screen.engine());
    // The position is that of the panel's centre: 250 + 900 / 2 = 700, so the panel runs from 250
    // to 1150 above the bottom edge.
    auto& panel = sliced(ui::createImage(screen, "GridPanel",
                                         {.anchors = ui::Anchors::bottom(),
                                          .position = {0, kGridBottom + kGridHeight / 2},
                                          .size = {1040, kGridHeight}},
                                         theme.panel, theme.panelTint));
    panel.raycastTarget = false;
    eng::ScrollRect& scroll =
        ui::createPagedScrollView(panel, names::kStorePages, ui::fill({6, 6, 20, 20}));
    // The page view and the page manager sit on the scroll view's own object. Their fields are
    // filled after addComponent has returned, so neither may need them any earlier, in a
    // constructor for instance.
    auto& view = scroll.object().addComponent<PageView>();
    view.content = scroll.content;
    auto& manager = scroll.object().addComponent<StorePageManager>();
    manager.defPage = pageTemplate();
    manager.gridItem = itemTemplate();

    // The centre is at 250 - 56 = 194, so marks 64 high reach from 162 to 226 and stay 24 pixels
    // clear of the panel above.
    auto& group = ui::createToggleGroup(
        screen, names::kStoreMarks,
        {.anchors = ui::Anchors::bottom(), .position = {0, kGridBottom - 56}, .size = {400, 64}});
    auto& row = group.object().addComponent<eng::HorizontalLayoutGroup>();
    // Four marks take 4 x 64 + 3 x 28 = 340 of the row's 400 pixels; a fifth would need 432.
    row.spacing = 28;
    row.childAlignment = eng::TextAnchor::MiddleCenter;
    auto& marks = group.object().addComponent<PageViewMark>();
    marks.toggleGroup = &group;
    marks.toggleTemplate = markTemplate();
    // The marks follow the same view that was created above; one that pointed elsewhere would not
    // match the pages shown.
    marks.pageView = &view;
    // Division rounded up, so that a last page that is partly filled gets a mark too: with six to
    // a page, 12 balls give 17 / 6 = 2 and 13 give 18 / 6 = 3.
    marks.count = (StorePageManager::kBallCount + StorePageManager::kItemsPerPage - 1) /
                  StorePageManager::kItemsPerPage;
}

}  // namespace

void buildBallScene(Engine& e) {
    e.createObject(names::kBridge).addComponent<GameSDKManager>();
    e.createObject("StorePictures").addComponent<StorePictures>();

    eng::Canvas& canvas = ui::createCanvas(e, "Canvas");
    auto& screen = ui::createPanel(canvas, names::kStoreLayer);
    auto& layer = screen.object().addComponent<StoreLayerManager>();
    // The layer has to exist before the calls below: the preview stores its ball in it and the top
    // bar binds the back button to it. The grid needs just the screen panel.
    layer.dialogTemplate = messageDialogTemplate(kNotEnoughCoins);
    buildPreview(e, layer);
    buildTopBar(screen, layer);
    buildGrid(screen);
}

}  // namespace hoop
