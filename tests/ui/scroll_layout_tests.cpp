// Scroll views (normalized position, dragging, elasticity, inertia, a component taking
// over the drag's end) and the layouts of a paged store: pages side by side, a grid of
// items on each page.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::RectTransform;
using eng::ScrollRect;
using eng::UiEvent;
using eng::Vec2;

class PagedScrollView : public hr::test::UiTest {
protected:
    // A paged scroll view over the whole canvas with `n` empty pages.
    ScrollRect& makeView(int n) {
        auto& canvas = makeCanvas();
        ScrollRect& view = eng::ui::createPagedScrollView(canvas, "view", eng::ui::fill());
        for (int i = 0; i < n; ++i)
            addPage();
        // Lays out at once, so sizes and positions can be read before the first frame is stepped.
        system.updateLayout();
        scroll = &view;
        return view;
    }
    // Finds the content by its object name, so the view must exist already. The new page has no
    // slot until the next layout pass: makeView runs one itself, later callers have to step.
    RectTransform& addPage() {
        RectTransform& content = *engine.find("Content")->getComponent<RectTransform>();
        RectTransform& page = eng::ui::createRect(content, "page" + std::to_string(pages.size()));
        pages.push_back(&page);
        return page;
    }
    // 0 while the first page shows and negative further on, since the content moves left. Needs
    // makeView to have set `scroll`.
    float contentX() const { return scroll->content->anchoredPosition().x; }

    ScrollRect* scroll = nullptr;
    // Pointers to pages that the scene holds, in the order they were added. A hidden page keeps
    // its index here although it loses its slot in the layout.
    std::vector<RectTransform*> pages;
};

// ---------------------------------------------------------------- normalized position

struct MappingCase {
    const char* name;
    // In screen pixels, unlike contentX, which is the same on the full and the half-sized screen.
    int screenWidth, screenHeight;
    int pages;
    float normalized;
    // The normalized value times the hidden width, negated: for four pages 1/3 x 3240 gives -1080,
    // which shows the second page.
    float contentX;  // reference pixels
    // Differs from `normalized` when nothing is hidden: one page fills the viewport, so 0.7 leaves
    // the content at 0 and reads back as 0.
    float readBack;
};

class NormalizedPosition : public PagedScrollView,
                           public ::testing::WithParamInterface<MappingCase> {};

TEST_P(NormalizedPosition, MapsToTheContentsPosition) {
    const MappingCase& c = GetParam();
    // Comes before makeView, whose layout pass takes the viewport's width from the screen.
    setScreen(c.screenWidth, c.screenHeight);
    ScrollRect& view = makeView(c.pages);
    view.setHorizontalNormalizedPosition(c.normalized);
    EXPECT_NEAR(contentX(), c.contentX, 1e-2);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), c.readBack, 1e-5);
}

// On a 1080 x 1920 or 540 x 960 screen the viewport is 1080 reference pixels wide; four
// pages make 4320 of content, 3240 of them hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizedPosition,
    ::testing::Values(MappingCase{"fourPagesFirst", 1080, 1920, 4, 0, 0, 0},
                      MappingCase{"fourPagesSecond", 1080, 1920, 4, 1.0f / 3, -1080, 1.0f / 3},
                      MappingCase{"fourPagesThird", 1080, 1920, 4, 2.0f / 3, -2160, 2.0f / 3},
                      MappingCase{"fourPagesLast", 1080, 1920, 4, 1, -3240, 1},
                      MappingCase{"fourPagesHalfway", 1080, 1920, 4, 0.5f, -1620, 0.5f},
                      MappingCase{"fourPagesOnAHalfScreen", 540, 960, 4, 1.0f / 3, -1080, 1.0f / 3},
                      MappingCase{"onePageCannotMove", 1080, 1920, 1, 0.7f, 0, 0},
                      MappingCase{"onePageAtZero", 1080, 1920, 1, 0, 0, 0}),
    hr::test::CaseName());

TEST_F(PagedScrollView, TheContentsPositionReadsBackAsNormalized) {
    ScrollRect& view = makeView(4);
    // Moves the content directly, bypassing the scroll view, which must then work out its value
    // from the position: 540 of 3240 hidden pixels is 1/6.
    view.content->setAnchoredPosition({-540, 0});
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 1.0f / 6, 1e-5);
    view.content->setAnchoredPosition({-3240, 0});
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 1, 1e-5);
}

// ---------------------------------------------------------------- page layout

TEST_F(PagedScrollView, PagesSitSideBySideOneViewportWideAndTheContentFitsThem) {
    makeView(4);
    RectTransform& content = *scroll->content;
    EXPECT_FLOAT_EQ(content.size().x, 4 * 1080);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_FLOAT_EQ(pages[i]->size().x, 1080) << i;
        EXPECT_FLOAT_EQ(pages[i]->size().y, 1920) << i;
        EXPECT_FLOAT_EQ(pages[i]->worldRect().x, 1080.0f * static_cast<float>(i)) << i;
    }

    addPage();  // a page added later is placed by the next frame's layout pass
    step();
    EXPECT_FLOAT_EQ(content.size().x, 5 * 1080);
    EXPECT_FLOAT_EQ(pages[4]->worldRect().x, 4 * 1080);

    pages[1]->object().setActive(false);  // hidden pages take no room
    step();
    EXPECT_FLOAT_EQ(content.size().x, 4 * 1080);
    // The third page moves up into the second slot.
    EXPECT_FLOAT_EQ(pages[2]->worldRect().x, 1080);

    // A taller screen makes the canvas (and so the viewport) narrower in reference
    // pixels: the pages follow.
    setScreen(1080, 2400);
    step();
    // The height grew by 2400 / 1920 = 1.25 and the width not at all. The canvas scale is the
    // geometric mean of the two factors, sqrt(1.25) or about 1.118, which leaves about 966
    // reference pixels of width.
    float width = 1080 / std::sqrt(1.25f);
    EXPECT_NEAR(pages[0]->size().x, width, 1e-2);
    EXPECT_NEAR(content.size().x, 4 * width, 1e-1);
    // Sizes are in reference pixels but world rectangles in screen pixels, so the second slot
    // starts at 966 x 1.118 = 1080. The third page is in it because the second is still hidden.
    EXPECT_NEAR(pages[2]->worldRect().x, 1080, 1e-2);  // one screen to the right
}

TEST_F(PagedScrollView, APageCopiedFromATemplateAndMovedUnderTheContentTakesTheNextSlot) {
    ScrollRect& view = makeView(2);
    eng::Prefab pageTemplate("page", [](eng::Engine& e) -> eng::Object& {
        // The 500 x 500 does not survive: the layout of the content stretches the page to the
        // viewport, as checked below.
        RectTransform& page = eng::ui::createRect(e, "page", {.size = {500, 500}});
        auto& grid = page.object().addComponent<eng::GridLayoutGroup>();
        grid.cellSize = {300, 400};
        grid.columns = 3;
        return page.object();
    });
    eng::Object& copy = engine.instantiate(pageTemplate);
    // An inactive page would take no room in the content.
    copy.setActive(true);
    copy.setParent(&view.content->object(), false);
    copy.transform().setLocalScale({1, 1, 1});
    copy.transform().setLocalPosition({0, 0, 0});
    std::vector<RectTransform*> items;
    for (int i = 0; i < 4; ++i)
        items.push_back(&eng::ui::createRect(copy, "item"));
    // One frame must settle both levels: the content sizes and places the page, and the grid
    // places the items inside it.
    step();

    RectTransform& page = *copy.getComponent<RectTransform>();
    EXPECT_EQ(page.size(), (Vec2{1080, 1920}));
    // Third slot, 2 x 1080, with the view still at its start.
    EXPECT_FLOAT_EQ(page.worldRect().x, 2160);
    EXPECT_FLOAT_EQ(view.content->size().x, 3 * 1080);
    view.setHorizontalNormalizedPosition(1);  // the new page fills the screen
    // The content has moved by -2160 without another step, so the page now starts at x = 0. World
    // y counts from the bottom: the first row lies at 1920 - 400 = 1520 and, with no spacing set,
    // the second 400 lower.
    EXPECT_EQ(items[0]->worldRect(), (eng::Rect{0, 1520, 300, 400}));
    EXPECT_EQ(items[3]->worldRect(), (eng::Rect{0, 1120, 300, 400}));  // second row
}

struct GridCase {
    const char* name;
    // 0 lets the grid choose: three cells with two gaps take 940 of the 1080, a fourth would need
    // 1260, so it settles on 3.
    int columns;
    eng::TextAnchor alignment;
    int hidden;                   // an item switched off (-1: none)
    // Centres of the items, measured from the centre of the page. On the left of the page that is
    // -540 + 150 = -390 for the first column.
    std::vector<Vec2> positions;  // local positions of the visible items, in order
    // The size the rows and columns need, whatever the page offers. Three columns and two rows
    // need 3 x 300 + 2 x 20 = 940 by 50 + 2 x 400 + 20 = 870.
    Vec2 preferred;
};

class GridOnAPage : public hr::test::UiTest, public ::testing::WithParamInterface<GridCase> {};

// A 1080 x 1200 page, cells of 300 x 400 with 20 between, 50 of padding at the top.
TEST_P(GridOnAPage, PlacesItsItemsRowByRow) {
    const GridCase& c = GetParam();
    auto& canvas = makeCanvas();
    RectTransform& page = eng::ui::createRect(canvas, "page", {.size = {1080, 1200}});
    auto& grid = page.object().addComponent<eng::GridLayoutGroup>();
    grid.cellSize = {300, 400};
    grid.spacing = {20, 20};
    grid.columns = c.columns;
    grid.childAlignment = c.alignment;
    // Puts the first row's centre at 600 - 50 - 200 = 350; the next one is a cell and a gap lower,
    // at 350 - 420 = -70.
    grid.padding.top = 50;
    std::vector<RectTransform*> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(&eng::ui::createRect(page, "item" + std::to_string(i)));
    // Must happen before the layout, which then gives the slot to the next item.
    if (c.hidden >= 0) items[static_cast<size_t>(c.hidden)]->object().setActive(false);
    grid.layoutNow();

    std::vector<Vec2> got;
    for (RectTransform* item : items) {
        // The hidden item is skipped, so `got` lines up with a table that lists just the visible
        // ones.
        if (!item->object().activeSelf()) continue;
        EXPECT_EQ(item->size(), (Vec2{300, 400}));
        got.push_back({item->localPosition().x, item->localPosition().y});
    }
    // Stops here on a mismatch, as the loop below indexes both lists.
    ASSERT_EQ(got.size(), c.positions.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, c.positions[i].x, 1e-3) << "item " << i;
        EXPECT_NEAR(got[i].y, c.positions[i].y, 1e-3) << "item " << i;
    }
    // With two columns the preferred height is 1290 and exceeds the page's 1200. The cells are not
    // shrunk for that: the third row, at y = -490, reaches past the page's bottom edge at -600.
    EXPECT_EQ(grid.preferredSize(), c.preferred);
}

// Centred: the 940-wide block starts 70 in; item centres at x -320, 0, 320 and rows at
// y 350 and -70 (the page's top edge is at 600).
INSTANTIATE_TEST_SUITE_P(
    Cases, GridOnAPage,
    ::testing::Values(
        GridCase{"threeByTwoCentred",
                 3,
                 eng::TextAnchor::UpperCenter,
                 -1,
                 {{-320, 350}, {0, 350}, {320, 350}, {-320, -70}, {0, -70}, {320, -70}},
                 {940, 870}},
        GridCase{"asManyColumnsAsFit",
                 0,
                 eng::TextAnchor::UpperCenter,
                 -1,
                 {{-320, 350}, {0, 350}, {320, 350}, {-320, -70}, {0, -70}, {320, -70}},
                 {940, 870}},
        GridCase{"upperLeft",
                 3,
                 eng::TextAnchor::UpperLeft,
                 -1,
                 {{-390, 350}, {-70, 350}, {250, 350}, {-390, -70}, {-70, -70}, {250, -70}},
                 {940, 870}},
        GridCase{"twoColumns",
                 2,
                 eng::TextAnchor::UpperCenter,
                 -1,
                 {{-160, 350}, {160, 350}, {-160, -70}, {160, -70}, {-160, -490}, {160, -490}},
                 {620, 1290}},
        GridCase{"aHiddenItemLeavesNoGap",
                 3,
                 eng::TextAnchor::UpperCenter,
                 1,
                 {{-320, 350}, {0, 350}, {320, 350}, {-320, -70}, {0, -70}},
                 {940, 870}}),
    hr::test::CaseName());

// ---------------------------------------------------------------- dragging

TEST_F(PagedScrollView, TheContentFollowsTheFingerFromWhereItPressed) {
    ScrollRect& view = makeView(4);
    // Without this the content would glide on after the release and the exact -300 below would not
    // hold.
    view.inertia = false;
    input.press({900, 960}).moveTo({600, 960}, 3);
    step(4);
    // The full 300 from the press point, with nothing lost to the distance it takes to recognise a
    // drag.
    EXPECT_FLOAT_EQ(contentX(), -300);
    EXPECT_TRUE(view.isDragging());
    input.wait(5).release();
    step(7);
    EXPECT_FLOAT_EQ(contentX(), -300);
    EXPECT_FALSE(view.isDragging());
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 300.0f / 3240, 1e-5);
}

TEST_F(PagedScrollView, InertiaGlidesOnUntilCodeSetsThePosition) {
    ScrollRect& view = makeView(4);
    // Released straight from the movement, without a pause, so there is speed left to glide with.
    input.press({900, 960}).moveTo({500, 960}, 4).release();
    step(6);
    float atRelease = contentX();
    EXPECT_LT(view.velocity().x, 0);
    step(5);
    EXPECT_LT(contentX(), atRelease);  // still gliding left

    // Setting the position also clears the velocity. Otherwise the glide would carry the content
    // away from -1620 in the frames that follow.
    view.setHorizontalNormalizedPosition(0.5f);
    EXPECT_EQ(view.velocity(), Vec2{});
    step(10);
    EXPECT_FLOAT_EQ(contentX(), -1620);
}

TEST_F(PagedScrollView, PastTheEdgeTheContentStretchesAndSpringsBack) {
    ScrollRect& view = makeView(4);
    // Dragging right on the first page pulls the content past its left edge, where x turns
    // positive.
    input.press({200, 960}).moveTo({500, 960}, 3);
    step(4);
    EXPECT_GT(contentX(), 0);
    EXPECT_LT(contentX(), 300);  // less than the finger moved
    input.release();
    float lowest = contentX();
    // Looks at the position after each frame, since an overshoot could come and go before the last
    // one.
    for (int i = 0; i < 60; ++i) {
        step();
        lowest = std::min(lowest, contentX());
    }
    EXPECT_NEAR(contentX(), 0, 0.5);
    EXPECT_GE(lowest, 0);  // back to the edge without passing it

    // The same drag with clamping must leave the content exactly at the edge, with no stretch.
    view.movementType = ScrollRect::MovementType::Clamped;
    input.press({200, 960}).moveTo({500, 960}, 3).release();
    step(5);
    EXPECT_FLOAT_EQ(contentX(), 0);
}

// A paging component on the scroll view's object, as the store's page view works: it
// notes the drag, snaps to the nearest page when it ends, and eases the normalized
// position toward it every frame while no drag is on.
struct Pager : eng::UiBehaviour {
    std::vector<float> pagePositions;
    float target = 0;
    bool dragging = false;
    int begins = 0, ends = 0;

    eng::UiEventMask uiEventMask() const override {
        // Asks for the two ends of a drag and not for Drag itself; moving the content stays with
        // the ScrollRect on the same object.
        return eng::uiEvents({UiEvent::BeginDrag, UiEvent::EndDrag});
    }
    void OnBeginDrag(eng::PointerEventData&) override {
        ++begins;
        dragging = true;
    }
    void OnEndDrag(eng::PointerEventData&) override {
        ++ends;
        // The position at release decides the page, not where inertia would have taken the
        // content.
        float p = object().getComponent<ScrollRect>()->horizontalNormalizedPosition();
        // pagePositions must not be empty, because the entry at `best` is read even when the loop
        // does not run. On a tie the earlier page stays. For 0.3 the distances are 0.3, 0.033,
        // 0.367 and 0.7, so index 1 wins.
        size_t best = 0;
        for (size_t i = 1; i < pagePositions.size(); ++i)
            if (std::fabs(pagePositions[i] - p) < std::fabs(pagePositions[best] - p)) best = i;
        target = pagePositions[best];
        dragging = false;
    }
    void Update() override {
        // While the finger is down the ScrollRect places the content, and easing toward the old
        // target would pull against it.
        if (dragging) return;
        auto* view = object().getComponent<ScrollRect>();
        float pos = view->horizontalNormalizedPosition();
        // The share of the remaining way covered in this frame. The clamp makes a frame longer
        // than 0.25 land on the target instead of passing it.
        float t = eng::clamp01(engine().time().deltaTime() * 4);
        // This call also clears the scroll view's velocity, so the inertia of the release ends
        // with the first update after the drag.
        view->setHorizontalNormalizedPosition(pos + (target - pos) * t);
    }
};

TEST_F(PagedScrollView, AComponentOnTheViewMayTakeOverTheEndOfADrag) {
    ScrollRect& view = makeView(4);
    auto& pager = view.object().addComponent<Pager>();
    // Four pages leave three steps between them, hence thirds. Set before the first step, as
    // OnEndDrag reads the list.
    pager.pagePositions = {0, 1.0f / 3, 2.0f / 3, 1};
    // A quick swipe released at about 0.3: inertia alone would carry it further.
    input.press({1000, 960}).moveTo({30, 960}, 8).release();
    step(10);
    EXPECT_EQ(pager.begins, 1);
    EXPECT_EQ(pager.ends, 1);
    // The swipe covers 970 of 3240, about 0.299, which is nearest to the second page.
    EXPECT_FLOAT_EQ(pager.target, 1.0f / 3);
    float highest = 0;
    for (int i = 0; i < 240; ++i) {
        step();
        // The highest value on the way shows whether inertia ever pushed the view past the page,
        // which the final position alone would hide.
        highest = std::max(highest, view.horizontalNormalizedPosition());
    }
    EXPECT_LE(highest, 1.0f / 3 + 1e-5f);
    EXPECT_NEAR(view.horizontalNormalizedPosition(), 1.0f / 3, 1e-3);
}

struct ItemCase {
    const char* name;
    // A single drag event in this mask is enough to keep the drag from the view, as the case with
    // just Drag shows; a mask of pointer events lets it through.
    eng::UiEventMask itemTakes;
    bool viewScrolls;
};

class ItemsInAScrollView : public PagedScrollView,
                           public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemsInAScrollView, OnlyItemsThatDoNotTakeDragsLetTheViewScroll) {
    makeView(4);
    auto& item = recorder(*pages[0], "item", {.size = {400, 400}}, GetParam().itemTakes);
    (void)item;
    // The item was added after the layout pass in makeView, so another one is needed before the
    // press.
    system.updateLayout();
    input.press({540, 960}).moveTo({240, 960}, 3).release();
    step(5);
    // A rough limit will do: the finger moves 300 to the left and inertia may add to it, while a
    // view that does not scroll stays at 0.
    EXPECT_EQ(contentX() < -100, GetParam().viewScrolls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ItemsInAScrollView,
    ::testing::Values(ItemCase{"aButtonLikeItem", hr::test::kPointerEvents, true},
                      ItemCase{"anItemTakingEveryEvent", eng::kAllUiEvents, false},
                      ItemCase{"anItemTakingOnlyItsOwnDrag", eng::uiEvents({UiEvent::Drag}),
                               false}),
    hr::test::CaseName());

TEST_F(PagedScrollView, ANonFinitePositionIsRefused) {
    ScrollRect& view = makeView(4);
    // Gives the refused call a position to preserve that differs from the start, so a reset to 0
    // would show.
    view.setHorizontalNormalizedPosition(0.5f);
    eng::LogCapture logs;
    view.setHorizontalNormalizedPosition(std::nanf(""));
    EXPECT_TRUE(logs.contains("refused", eng::LogLevel::Warning));
    // Still half of 3240. A NaN let through would spread to whatever is calculated from the
    // position.
    EXPECT_FLOAT_EQ(contentX(), -1620);
}

}  // namespace
