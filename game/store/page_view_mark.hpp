#pragma once
// PageViewMark: the page indicator under a PageView, one toggle per page in a toggle
// group (so exactly the current page's toggle is on). It replaces the view's
// OnPageChanged listener with its own when it starts, and marks page 0 from then on.
// Tapping a toggle shows its page; a page without a toggle marks nothing.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/prefab.hpp"
#include "engine/ui/toggle.hpp"
#include "game/store/page_view.hpp"

namespace hoop {

class PageViewMark : public eng::Component {
public:
    eng::Ref<eng::ToggleGroup> toggleGroup;
    eng::Prefab toggleTemplate;  // its root carries the Toggle
    eng::Ref<PageView> pageView;
    int count = 1;
    std::vector<eng::Ref<eng::Toggle>> toggleList;

    void Start() override;
    void ShowPage(int index);
    void OnScrollPageChanged(int currentPageIndex);

private:
    bool following_ = false;  // switching a toggle for the view, not for a tap
};

}  // namespace hoop
