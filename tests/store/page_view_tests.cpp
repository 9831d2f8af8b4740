// The paged view on its own: pages and their positions, the snap at the end of a drag
// (ties, flicks), the easing, the start delay, page-by-page navigation and the on-demand
// mode.
#include <string>
#include <vector>

#include "engine/ui/ui_builder.hpp"
#include "game/store/page_view.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::store {
namespace {

using hoop::PageView;
namespace ui = eng::ui;

using hr::test::CaseName;

// Builds a paged scroll view on a canvas and drives it as a player would: items spread over pages,
// drags released at chosen positions, calls for the neighbouring page, and pages created as they
// are needed. Each page has a normalized scroll position from 0 to 1 in `posList`; a release or a
// page call picks an index, its position becomes the target, and later frames ease toward it. The
// fixture's build() must run first, since the other helpers go through the `view` it sets.
eng::Prefab plainPage() {
    return eng::Prefab(
        "Page", [](eng::Engine& e) -> eng::Object& { return ui::createRect(e, "Page").object(); });
}

eng::Prefab plainSlot() {
    return eng::Prefab("Slot", [](eng::Engine& e) -> eng::Object& {
        return ui::createRect(e, "Slot", {.size = {50, 50}}).object();
    });
}

class PagedView : public hr::test::SceneTest {
protected:
    // A full-screen paged view with `items` items, `perPage` a page, started.
    PageView& build(int items, int perPage = 6) {
        eng::Canvas& canvas = ui::createCanvas(engine, "Canvas");
        eng::ScrollRect& scroll = ui::createPagedScrollView(canvas, "View", ui::fill());
        PageView& v = scroll.object().addComponent<PageView>();
        // The view's fields are set before the items go in, and the step comes last so that
        // `posList` is ready when build() returns.
        v.content = scroll.content;
        v.defPage = plainPage();
        v.maxPageGridNum = perPage;
        v.layoutGridItem = true;
        for (int i = 0; i < items; ++i)
            v.AddGrid(engine.instantiate(plainSlot()));
        step();
        view = &v;
        return v;
    }
    // A drag released at normalized position `p`, with the finger at rest.
    void releaseAt(float p) {
        // A default event carries no movement, and the position is written between begin and end,
        // so OnEndDrag() has to choose by `p`.
        eng::PointerEventData e;
        view->OnBeginDrag(e);
        view->rect->setHorizontalNormalizedPosition(p);
        view->OnEndDrag(e);
    }
    float position() { return view->rect->horizontalNormalizedPosition(); }
    void pastDelay() { runRealSeconds(view->delay + 0.05); }

    PageView* view = nullptr;
};

// ---------------------------------------------------------------- pages

struct PagesCase {
    const char* name;
    int items, perPage;
    std::vector<float> positions;
};

class Pages : public PagedView, public ::testing::WithParamInterface<PagesCase> {};

TEST_P(Pages, OpenWhenTheLastIsFullAndSpreadFromZeroToOne) {
    const PagesCase& c = GetParam();
    PageView& v = build(c.items, c.perPage);
    EXPECT_EQ(v.createPage, static_cast<int>(c.positions.size()));
    // Compared exactly, so the view's positions must equal i/(n-1) in float: 1.0f / 3 and 2.0f / 3
    // for the inner two of four pages.
    EXPECT_EQ(v.posList, c.positions);
    ASSERT_EQ(v.gridList.size(), static_cast<size_t>(c.items));
    for (int i = 0; i < c.items; ++i)
        EXPECT_EQ(v.gridList[static_cast<size_t>(i)]->parent(),
                  v.pageList[static_cast<size_t>(i / c.perPage)].get())
            << "item " << i;
    // The pages sit side by side, one viewport apart, so position i/(n-1) shows page i.
    if (v.createPage > 1) {
        // Scrolling covers n-1 viewport widths, so at posList[i] the left edge of page i must meet
        // the viewport's, within a thousandth of the width. A lone page has nothing to scroll.
        const float width = v.rect->viewRect()->rect().width;
        for (int i = 0; i < v.createPage; ++i) {
            v.rect->setHorizontalNormalizedPosition(v.posList[static_cast<size_t>(i)]);
            EXPECT_NEAR(v.pageList[static_cast<size_t>(i)]
                            ->getComponent<eng::RectTransform>()
                            ->worldRect()
                            .x,
                        v.rect->viewRect()->worldRect().x, width * 0.001f)
                << "page " << i;
        }
    }
}

// A page opens for the first item that does not fit: 6 items need one page, 7 need two, and 20
// need four with two on the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pages,
    ::testing::Values(PagesCase{"TwentyBySixMakeFour", 20, 6, {0, 1.0f / 3, 2.0f / 3, 1}},
                      PagesCase{"TheSeventhOpensTheSecond", 7, 6, {0, 1}},
                      PagesCase{"SixFillOne", 6, 6, {0}},
                      PagesCase{"ALonePageIsAtZero", 1, 6, {0}}),
    CaseName());

// ---------------------------------------------------------------- the snap

struct SnapCase {
    const char* name;
    int pages;
    float release;
    int chosen;
};

class Snap : public PagedView, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(Snap, ChoosesTheNearestPageAndTiesGoLow) {
    const SnapCase& c = GetParam();
    build(c.pages * 6);
    std::vector<int> told;
    view->OnPageChanged = [&](int i) { told.push_back(i); };
    releaseAt(c.release);
    EXPECT_EQ(view->currentPageIndex, c.chosen);
    EXPECT_EQ(view->targethorizontal, view->posList[static_cast<size_t>(c.chosen)]);
    EXPECT_FALSE(view->isDrag);
    // No page is set before the release (the index starts at -1), so landing on page 0 is reported
    // as well, and once.
    EXPECT_EQ(told, std::vector<int>{c.chosen});
}

// Four pages lie at 0, 1/3, 2/3 and 1. A release at 0.3 is 0.033 from the second; 0.9 is 0.1 from
// the last but 0.233 from the third. Positions outside 0 to 1 fall to the page at that end.
INSTANTIATE_TEST_SUITE_P(Cases, Snap,
                         ::testing::Values(SnapCase{"HalfWayBetweenTwoGoesToTheFirst", 2, 0.5f, 0},
                                           SnapCase{"JustPastHalfWay", 2, 0.51f, 1},
                                           SnapCase{"PointThreeOfFourIsTheSecond", 4, 0.3f, 1},
                                           SnapCase{"PointNineOfFourIsTheLast", 4, 0.9f, 3},
                                           SnapCase{"PulledPastTheStart", 4, -0.2f, 0},
                                           SnapCase{"PulledPastTheEnd", 4, 1.25f, 3}),
                         CaseName());

struct FlickCase {
    const char* name;
    float release, pagesPerSecond;
    int began, chosen;
};

class Flick : public PagedView, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(Flick, TurnsOnePageOnlyWhenTheNearestIsWhereTheDragBegan) {
    const FlickCase& c = GetParam();
    build(24);
    // Asks for the choice directly with a speed in pages per second, since releaseAt() has no way
    // to give one.
    EXPECT_EQ(view->ChoosePage(c.release, c.pagesPerSecond, c.began), c.chosen);
}

// FastForward: 0.1 is nearest page 0, where the drag began, so the speed turns it to 1.
// AgainstTheDrag: 0.7 is nearest page 2 while the drag began on 1, so the page has already changed
// and the speed adds nothing. The rows put the speed needed for a flick somewhere between 0.5 and
// 2.5.
INSTANTIATE_TEST_SUITE_P(Cases, Flick,
                         ::testing::Values(FlickCase{"FastForward", 0.1f, 2.5f, 0, 1},
                                           FlickCase{"FastBack", 0.6f, -2.5f, 2, 1},
                                           FlickCase{"SlowFallsBack", 0.1f, 0.5f, 0, 0},
                                           FlickCase{"AtTheLastPageStays", 0.95f, 3, 3, 3},
                                           FlickCase{"AtTheFirstPageBackStays", 0.02f, -3, 0, 0},
                                           FlickCase{"PastHalfWayTheNearestWins", 0.5f, 3, 0, 1},
                                           FlickCase{"AgainstTheDragTheNearestWins", 0.7f, 3, 1,
                                                     2}),
                         CaseName());

// ---------------------------------------------------------------- easing and delay

TEST_F(PagedView, EasesTowardThePageWithoutPassingIt) {
    build(24);
    pastDelay();
    releaseAt(0.9f);
    ASSERT_EQ(view->currentPageIndex, 3);
    float last = position();
    ASSERT_NEAR(last, 0.9f, 1e-4f);
    // One frame: pos + (target - pos) * dt * smooting.
    step();
    const float dt = engine.time().deltaTime();
    EXPECT_NEAR(position(), 0.9f + 0.1f * dt * view->smooting, 1e-4f);
    last = position();
    // Each frame covers a share dt * smooting of the gap left, so the steps shrink and the target
    // is approached, not passed; after these frames the 0.1 gap must be down to 0.001.
    for (int i = 0; i < 180; ++i) {
        step();
        EXPECT_GE(position(), last) << "frame " << i;
        EXPECT_LE(position(), 1.0f) << "frame " << i;
        last = position();
    }
    EXPECT_NEAR(last, 1.0f, 1e-3f);
}

TEST_F(PagedView, StandsStillForHalfASecondAfterItStartsAndWhileDragged) {
    build(24);
    view->SetPage(2);
    const float start = position();
    // Page 2 is already the target, so the stillness comes from the delay and not from a lack of
    // somewhere to go.
    runRealSeconds(view->delay - 0.05);
    EXPECT_EQ(position(), start) << "not before the delay";
    runRealSeconds(0.2);
    EXPECT_GT(position(), start) << "then it eases";
    eng::PointerEventData e;
    view->OnBeginDrag(e);
    const float held = position();
    step(20);
    EXPECT_EQ(position(), held) << "a drag holds it";
}

// ---------------------------------------------------------------- navigation

TEST_F(PagedView, PreviousAndNextStayWithinTheCreatedPages) {
    build(20);
    std::vector<int> told;
    view->OnPageChanged = [&](int i) { told.push_back(i); };
    view->PrePage();
    EXPECT_EQ(view->currentPageIndex, -1) << "no page before any is set";
    view->NextPage();
    EXPECT_EQ(view->currentPageIndex, 0) << "next from none is the first";
    view->PrePage();
    EXPECT_EQ(view->currentPageIndex, 0) << "nothing before the first";
    // Three of the five calls reach page 3; the other two are refused and, as `told` shows,
    // reported to nobody.
    for (int i = 0; i < 5; ++i)
        view->NextPage();
    EXPECT_EQ(view->currentPageIndex, 3) << "nothing after the last";
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3}));
    view->SetPage(9);
    EXPECT_EQ(view->currentPageIndex, 3) << "a page that does not exist is refused";
}

TEST_F(PagedView, SettingTheCurrentPageAgainTellsNobodyButEndsTheDrag) {
    build(20);
    int told = 0;
    view->SetPage(1);
    view->OnPageChanged = [&](int) { ++told; };
    eng::PointerEventData e;
    view->OnBeginDrag(e);
    // A value no page has, so the last check proves that SetPage() writes the target again even
    // when the index stays the same.
    view->targethorizontal = 0.77f;
    view->SetPage(1);
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(view->isDrag);
    EXPECT_EQ(view->targethorizontal, view->posList[1]);
}

// ---------------------------------------------------------------- on-demand mode

TEST_F(PagedView, OnDemandCreatesGridPagesAsTheLastIsReachedUpToTheLimit) {
    PageView& v = build(0);
    std::vector<int> created;
    v.CreateItemCall = [&](eng::Object&, int pos) { created.push_back(pos); };
    v.InitGridPage(plainPage(), 4);
    v.maxPageNum = 3;
    // Two pages of 4 slots are made at once, and the callback gets the running slot number, 0 to
    // 7, across pages; slot 5 is on page 5 / 4 = 1.
    v.LayoutGrid(plainSlot(), 2, 2);
    EXPECT_EQ(v.createPage, 2);
    EXPECT_EQ(created, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(v.gridList[5]->parent(), v.pageList[1].get());
    v.SetPage(1);  // the last created page: one more
    EXPECT_EQ(v.createPage, 3);
    EXPECT_EQ(created.size(), 12u);
    EXPECT_EQ(v.GetGridParentByPos(11), v.pageList[2].get());
    EXPECT_EQ(v.GetGridParentByPos(12), nullptr) << "beyond the pages";
    v.SetPage(2);
    EXPECT_EQ(v.createPage, 3) << "the limit holds";
}

TEST_F(PagedView, OnDemandWithoutALimitCreatesNothing) {
    PageView& v = build(0);
    int told = 0;
    v.CreateItemCall = [&](eng::Object&, int) { ++told; };
    v.InitPage(plainPage(), 0);
    v.LayoutNorPage();
    EXPECT_EQ(v.createPage, 0);
    EXPECT_EQ(told, 0);
    v.InitPage(plainPage(), 5);
    v.LayoutNorPage();
    EXPECT_EQ(v.createPage, 2);
    // One call for each page in this mode, where the grid mode makes one for each slot.
    EXPECT_EQ(told, 2);
}

}  // namespace
}  // namespace hr::store
