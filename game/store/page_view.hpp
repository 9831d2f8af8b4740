#pragma once
// PageView: a horizontal paged view over the scroll view on the same object. Pages are
// copies of a page template laid side by side in the scroll view's content (page i at
// normalized position i / (pages - 1)); items are parented to pages in order, a new page
// opening when the last one is full.
//
// Paging: a drag moves the content with the finger; when it ends the view picks the page
// nearest the position (a tie goes to the lower page) and eases toward it every frame,
// pos += (target - pos) * clamp01(dt * smooting), so it never overshoots. A flick, a
// release faster than flickSpeed pages per second that would fall back to the page the
// drag began on, turns one page in the flick's direction instead. Nothing eases during
// the first `delay` game seconds after the view starts, nor while a drag is going on.
//
// The on-demand mode (InitPage / InitGridPage / LayoutGrid / LayoutNorPage) creates pages
// lazily as the last one is reached; the store does not use it.
//
// Allocates nothing per frame; pages are made only when items are added.
#include <functional>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/prefab.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/ui_behaviour.hpp"

namespace hoop {

class PageView : public eng::UiBehaviour {
public:
    eng::Ref<eng::ScrollRect> rect;  // taken in Start: the scroll view on this object
    int currentPageIndex = -1;
    float targethorizontal = 0;
    bool isDrag = false;
    float startime = 0;      // game time at Start
    float delay = 0.5f;      // seconds after Start before the view eases
    int maxPageNum = 0;      // on-demand mode: page limit
    eng::Prefab defPage;     // copied for each page
    int createPage = 0;      // pages created so far
    int maxPageGridNum = 0;  // items per page (AddGrid)
    eng::Prefab defGrid;     // on-demand mode: slot template
    int row = 0, column = 0;
    bool layoutGridItem = false;
    std::vector<eng::Ref<eng::Object>> gridList;
    std::vector<eng::Ref<eng::Object>> pageList;
    std::vector<float> posList;
    std::function<void(int)> OnPageChanged;
    std::function<void(eng::Object&, int)> CreateItemCall;
    float smooting = 4;
    eng::Ref<eng::RectTransform> content;  // parent of the pages
    // A release at least this fast (pages per real second) turns a page.
    float flickSpeed = 1.0f;

    void Start() override;
    void Update() override;
    eng::UiEventMask uiEventMask() const override;
    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;

    void AddGrid(eng::Object& cGrid);
    // Ignored, with a warning, for an index that is not a created page.
    void SetPage(int index);
    void PrePage();
    void NextPage();

    // The page nearest normalized position `p`: scans from 0, a later page only when
    // strictly nearer. -1 without pages.
    int NearestPage(float p) const;
    // The page a drag ending at `p` with speed `pagesPerSecond` (positive: toward later
    // pages) chooses, given the page it began on.
    int ChoosePage(float p, float pagesPerSecond, int beganOn) const;

    // ---- on-demand mode
    void InitPage(eng::Prefab defItem, int maxNum);
    void InitGridPage(eng::Prefab defItem, int pageGridNum);
    void LayoutGrid(eng::Prefab gridItem, int myRow, int myColumn);
    void LayoutNorPage();
    eng::Object* GetGridParentByPos(int pos);

private:
    eng::Object& CreatePageObject();
    void CreateNorPage();
    void CreateGridPage();
    void CheckCreate();
    float PagesPerSecond() const;

    int dragBeganOn_ = -1;
};

}  // namespace hoop
