/*
 * Builds the friends' leaderboard in two parts: a prefab for one row and the closed panel that
 * lists such rows. The row's builder hands its images and texts to a FacebookRankItem, and the
 * panel gives its FacebookRankLayer that prefab together with the scroll list's content. No row is
 * made here, so the list starts empty. Rows placed in the content are stacked by a grid, and a
 * size fitter makes the content as tall as they need.
 */
#include "game/scenes/facebook_rank_panel.hpp"

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/ads/facebook_rank_item.hpp"
#include "game/ads/facebook_rank_layer.hpp"
#include "game/art/rank_art.hpp"
#include "game/art/ui_theme.hpp"

namespace hoop {

namespace ui = eng::ui;

namespace {

constexpr eng::Vec2 kPanelSize{960, 1500};
// The width is the list's own: the panel's 960 less the 80 taken off by the list's size below.
// Change one and the other must follow, or the rows no longer fill the list.
constexpr eng::Vec2 kRowSize{880, 150};
constexpr float kRowGap = 14;

}  // namespace

eng::Prefab facebookRankItemTemplate() {
    return eng::Prefab("FacebookRankItem", [](eng::Engine& e) -> eng::Object& {
        const art::UiTheme& theme = art::uiTheme(e);
        const art::RankArt& pictures = art::rankArt();
        // Nothing in a row takes taps: a drag anywhere on the list scrolls it.
        auto& bar = ui::createImage(e, "FacebookRankItem", {.size = kRowSize}, nullptr,
                                    art::palette::kUiNavyDeep);
        bar.raycastTarget = false;
        // The first medal is only a starting picture; the item gets the whole set below to choose
        // from.
        auto& medal = ui::createImage(
            bar, "RankImage",
            {.anchors = ui::Anchors::left(), .position = {80, 0}, .size = {120, 120}},
            pictures.medals[0]);
        medal.raycastTarget = false;
        // Made after the medal and centred on the same x, so the number is drawn over the picture,
        // 14 lower than its middle.
        auto& place = ui::createText(
            bar, "RankingText",
            {.anchors = ui::Anchors::left(), .position = {80, -14}, .size = {120, 80}}, "1",
            theme.type.body, eng::TextAnchor::MiddleCenter);
        place.color = theme.text;
        place.fontStyle = eng::FontStyle::Bold;
        auto& head = ui::createImage(
            bar, "HeadImage",
            {.anchors = ui::Anchors::left(), .position = {235, 0}, .size = {120, 120}},
            pictures.defaultHead);
        head.raycastTarget = false;
        // Keeps a head picture that is not square from being stretched into the 120 x 120 frame.
        head.preserveAspect = true;
        auto& name = ui::createText(
            bar, "NameText",
            {.anchors = ui::Anchors::left(), .position = {530, 0}, .size = {330, 90}}, "",
            theme.type.body, eng::TextAnchor::MiddleLeft);
        name.color = theme.text;
        name.horizontalOverflow = eng::HorizontalOverflow::Wrap;
        auto& score = ui::createText(
            bar, "ScoreText",
            {.anchors = ui::Anchors::right(), .position = {-110, 0}, .size = {180, 90}}, "0",
            theme.type.body, eng::TextAnchor::MiddleRight);
        score.color = theme.accent;
        score.fontStyle = eng::FontStyle::Bold;

        auto& item = bar.object().addComponent<FacebookRankItem>();
        item.headImage = &head;
        item.nameText = &name;
        item.scoreText = &score;
        item.rankingText = &place;
        item.rankImage = &medal;
        // Copies the medals in their order, so an index into rankSprites means the same as one
        // into the art's own set.
        item.rankSprites.assign(pictures.medals.begin(), pictures.medals.end());
        return bar.object();
    });
}

eng::Object& buildFacebookRankPanel(eng::Canvas& canvas) {
    eng::Engine& e = canvas.engine();
    eng::Engine::BuildScope scope(e);
    const art::UiTheme& theme = art::uiTheme(e);
    auto& panel = ui::createPanel(canvas, names::kFacebookRankPanel);
    // The shade takes the taps meant for what lies under the panel.
    ui::createImage(panel, "Shade", ui::fill(), nullptr, theme.dimmer);
    auto& bg = ui::createImage(panel, "bg", {.size = kPanelSize}, theme.panel, theme.panelTint);
    if (theme.panel) bg.type = eng::ImageType::Sliced;
    auto& title = ui::createText(
        bg, "Title", {.anchors = ui::Anchors::top(), .position = {0, -100}, .size = {700, 110}},
        "FRIENDS", theme.type.title);
    title.color = theme.accent;
    title.fontStyle = eng::FontStyle::Bold;
    auto& close = ui::createButton(
        bg, names::kFacebookRankClose,
        {.anchors = ui::Anchors::topRight(), .position = {-90, -95}, .size = {110, 110}},
        theme.buttonSecondary);
    if (theme.buttonSecondary)
        close.object().getComponent<eng::Image>()->type = eng::ImageType::Sliced;
    auto& cross = ui::createImage(close, "Icon", ui::fill({18, 18, 18, 18}), theme.iconClose);
    cross.raycastTarget = false;

    // The list: below the title, the rows one under another, scrolled up and down.
    eng::ScrollRect& list = ui::createScrollView(
        bg, names::kFacebookRankList,
        {.anchors = ui::Anchors::stretch(), .position = {0, -70}, .size = {-80, -300}});
    list.horizontal = false;
    list.vertical = true;
    eng::RectTransform& content = *list.content;
    // Anchored along the top edge with its pivot there too, the content keeps its first row in
    // place and grows downward as rows are added. The zero size makes it exactly as wide as the
    // area it is anchored to.
    content.setAnchors({0, 1}, {1, 1});
    content.setPivot({0.5f, 1});
    content.setSizeDelta({0, 0});
    content.setAnchoredPosition({0, 0});
    auto& rows = content.object().addComponent<eng::GridLayoutGroup>();
    rows.cellSize = kRowSize;
    rows.spacing = {0, kRowGap};
    rows.columns = 1;
    rows.childAlignment = eng::TextAnchor::UpperCenter;
    rows.padding = {0, 0, 6, 6};
    // Takes the height from the grid. Seven rows need 7 * 150 + 6 * 14 = 1134 and fit in the 1200
    // of the list; eight need 1298 and have to be scrolled.
    auto& fitter = content.object().addComponent<eng::ContentSizeFitter>();
    fitter.verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;

    auto& layer = panel.object().addComponent<FacebookRankLayer>();
    layer.itemTemplate = facebookRankItemTemplate();
    layer.content = &content;
    // The capture refers to the component itself, not to the local name, so it stays good after
    // this function returns. The button sits under the panel that carries the layer.
    close.onClick.add([&layer] { layer.CloseBtnCallback(); });
    panel.object().setActive(false);
    return panel.object();
}

}  // namespace hoop
