/*
 * Fills a scroll view with pages and moves it between them. Adding a page rebuilds posList, the
 * normalized stops that NearestPage, SetPage and Update read. The end of a drag goes through
 * ChoosePage to SetPage, which stores the target and clears isDrag; Update then eases the scroll
 * position toward that target. On a change of page SetPage also tells the listener and lets
 * CheckCreate add a page when the last one is reached, up to maxPageNum.
 */
#include "game/store/page_view.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace hoop {

namespace {

// Scale and position are set after the parent because they are local values, relative to the new
// parent.
void placeUnder(eng::Object& child, eng::Object* parent) {
    child.setActive(true);
    child.setParent(parent, false);
    child.transform().setLocalScale({1, 1, 1});
    child.transform().setLocalPosition({0, 0, 0});
}

}  // namespace

void PageView::Start() {
    rect = object().getComponent<eng::ScrollRect>();
    startime = engine().time().time();
}

eng::UiEventMask PageView::uiEventMask() const {
    return eng::uiEvents({eng::UiEvent::BeginDrag, eng::UiEvent::EndDrag});
}

void PageView::OnBeginDrag(eng::PointerEventData&) {
    isDrag = true;
    // Taken from the position rather than currentPageIndex, so a drag that interrupts easing
    // counts from the page nearest at that moment.
    dragBeganOn_ = rect ? NearestPage(rect->horizontalNormalizedPosition()) : currentPageIndex;
}

void PageView::OnEndDrag(eng::PointerEventData&) {
    if (!rect || posList.empty()) return;
    int page = ChoosePage(rect->horizontalNormalizedPosition(), PagesPerSecond(), dragBeganOn_);
    SetPage(page);
}

float PageView::PagesPerSecond() const {
    // The scroll view measures the content's speed while it is dragged; the content
    // moves left (negative) as the view goes toward later pages.
    eng::RectTransform* view = rect ? rect->viewRect() : nullptr;
    if (!view) return 0;
    float width = view->rect().width;
    if (width <= 0) return 0;
    // One page is taken to be as wide as the view: content moving at -800 in a view 400 wide gives
    // 2 pages per second toward later pages.
    return -rect->velocity().x / width;
}

int PageView::NearestPage(float p) const {
    int best = -1;
    float bestDistance = 0;
    for (size_t i = 0; i < posList.size(); ++i) {
        float d = std::fabs(posList[i] - p);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

int PageView::ChoosePage(float p, float pagesPerSecond, int beganOn) const {
    int nearest = NearestPage(p);
    // The flick rule applies only when the nearest page is still the one the drag began on. With
    // five pages, a drag from page 1 (0.25) released at 0.3 and 1.5 pages per second turns to page
    // 2; released at 0.4 it is already nearest page 2 (0.5) and gets no extra turn.
    if (nearest < 0 || nearest != beganOn || std::fabs(pagesPerSecond) < flickSpeed) return nearest;
    int flicked = nearest + (pagesPerSecond > 0 ? 1 : -1);
    // A flick past the first or last page stays where it is.
    if (flicked < 0 || flicked >= createPage) return nearest;
    return flicked;
}

void PageView::Update() {
    if (engine().time().time() < startime + delay || isDrag || posList.empty() || !rect) return;
    // With smooting at 4, a frame of 0.25 s or longer gives t = 1 and lands on the target; a frame
    // of 0.05 s covers a fifth of the remaining distance.
    float t = eng::clamp01(engine().time().deltaTime() * smooting);
    float pos = rect->horizontalNormalizedPosition();
    float next = pos + (targethorizontal - pos) * t;
    if (next != pos) rect->setHorizontalNormalizedPosition(next);
}

eng::Object& PageView::CreatePageObject() {
    eng::Object& page = engine().instantiate(defPage);
    placeUnder(page, content ? &content->object() : nullptr);
    // Inserting at createPage keeps page i at pageList[i]; the list must hold at least createPage
    // entries.
    pageList.insert(pageList.begin() + createPage, eng::Ref<eng::Object>(&page));
    ++createPage;
    // A new page shifts the stops of the others: three pages stand at 0, 0.5 and 1, four at 0,
    // 0.333, 0.667 and 1. A single page gets 0, which avoids dividing by zero.
    posList.clear();
    for (int i = 0; i < createPage; ++i)
        posList.push_back(
            createPage > 1 ? static_cast<float>(i) / static_cast<float>(createPage - 1) : 0.0f);
    return page;
}

void PageView::AddGrid(eng::Object& cGrid) {
    const size_t n = gridList.size();
    const bool full = maxPageGridNum > 0 ? n % static_cast<size_t>(maxPageGridNum) == 0
                                         : createPage == 0;  // no page size: one page for all
    // The count before adding decides: with six to a page, items 0, 6 and 12 each open a page.
    if (full && defPage) CreatePageObject();
    eng::Object* page =
        createPage > 0 ? pageList[static_cast<size_t>(createPage - 1)].get() : nullptr;
    placeUnder(cGrid, page);
    gridList.emplace_back(&cGrid);
}

void PageView::SetPage(int index) {
    if (index < 0 || index >= static_cast<int>(posList.size())) {
        eng::log::warningf("page view: no page %d (there are %d)", index,
                           static_cast<int>(posList.size()));
        return;
    }
    // Choosing the current page again raises no event but still sets the target below, which is
    // how a short drag eases back.
    if (index != currentPageIndex) {
        // Stored before the calls below, since CheckCreate reads it.
        currentPageIndex = index;
        if (OnPageChanged) OnPageChanged(index);
        CheckCreate();
    }
    // Read after CheckCreate, which may have rebuilt posList: page 1 of two stands at 1, but at
    // 0.5 once a third page exists.
    targethorizontal = posList[static_cast<size_t>(index)];
    isDrag = false;
}

void PageView::PrePage() {
    if (currentPageIndex - 1 >= 0) SetPage(currentPageIndex - 1);
}

void PageView::NextPage() {
    if (currentPageIndex + 1 <= createPage - 1) SetPage(currentPageIndex + 1);
}

// ---------------------------------------------------------------- on-demand mode

void PageView::InitPage(eng::Prefab defItem, int maxNum) {
    defPage = std::move(defItem);
    maxPageNum = maxNum;
}

void PageView::InitGridPage(eng::Prefab defItem, int pageGridNum) {
    defPage = std::move(defItem);
    layoutGridItem = true;
    maxPageGridNum = pageGridNum;
}

void PageView::LayoutGrid(eng::Prefab gridItem, int myRow, int myColumn) {
    defGrid = std::move(gridItem);
    row = myRow;
    column = myColumn;
    layoutGridItem = true;
    // Two pages are made up front, so there is one to turn to before CheckCreate adds more.
    CreateGridPage();
    CreateGridPage();
}

void PageView::LayoutNorPage() {
    CreateNorPage();
    CreateNorPage();
}

void PageView::CheckCreate() {
    if (currentPageIndex + 1 != createPage) return;
    if (layoutGridItem)
        CreateGridPage();
    else
        CreateNorPage();
}

void PageView::CreateNorPage() {
    if (createPage >= maxPageNum || !defPage) return;
    eng::Object& page = CreatePageObject();
    // CreatePageObject has already raised createPage, so the new page's index is one less.
    if (CreateItemCall) CreateItemCall(page, createPage - 1);
}

void PageView::CreateGridPage() {
    if (createPage >= maxPageNum || !defPage) return;
    CreatePageObject();
    if (!defGrid || row <= 0 || column <= 0) return;
    const int perPage = row * column;
    // createPage already counts the new page: for the second page of a 2 by 3 grid the positions
    // run from 6 to 11.
    for (int pos = (createPage - 1) * perPage; pos < createPage * perPage; ++pos) {
        eng::Object& slot = engine().instantiate(defGrid);
        placeUnder(slot, GetGridParentByPos(pos));
        size_t at = std::min(static_cast<size_t>(pos), gridList.size());
        gridList.insert(gridList.begin() + static_cast<std::ptrdiff_t>(at),
                        eng::Ref<eng::Object>(&slot));
        if (CreateItemCall) CreateItemCall(slot, pos);
    }
}

eng::Object* PageView::GetGridParentByPos(int pos) {
    const int perPage = row * column;
    if (perPage <= 0 || pos < 0) return nullptr;
    const int page = pos / perPage;
    // Beyond the created pages the slot has no page to go to (a template is no parent).
    if (page < static_cast<int>(pageList.size())) return pageList[static_cast<size_t>(page)].get();
    return nullptr;
}

}  // namespace hoop
