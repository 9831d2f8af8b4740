/*
 * Keeps a row of toggles and a page view in step, in both directions. A tap goes from the toggle's
 * listener through ShowPage to the view's SetPage; a page change comes back through
 * OnScrollPageChanged, which sets following_ while it switches the toggle so that the listener
 * does not call SetPage again.
 */
#include "game/store/page_view_mark.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace hoop {

void PageViewMark::Start() {
    // The handlers below are stored in other objects, so they hold this reference and test it
    // before use in case this component has gone.
    eng::Ref<PageViewMark> self(this);
    for (int i = 0; i < count && toggleTemplate; ++i) {
        eng::Object& copy = engine().instantiate(toggleTemplate);
        auto* toggle = copy.getComponent<eng::Toggle>();
        if (!toggle) {
            eng::log::error("page marks: the toggle template has no Toggle on its root");
            engine().destroy(&copy);
            return;
        }
        copy.setActive(true);
        copy.setParent(toggleGroup ? &toggleGroup->object() : nullptr, false);
        toggle->setGroup(toggleGroup.get());
        copy.transform().setLocalScale({1, 1, 1});
        copy.transform().setLocalPosition({0, 0, 0});
        toggle->onValueChanged.add([self, i](bool on) {
            if (self && on && !self->following_) self->ShowPage(i);
        });
        toggleList.emplace_back(toggle);
    }
    if (pageView)
        pageView->OnPageChanged = [self](int index) {
            if (self) self->OnScrollPageChanged(index);
        };
    OnScrollPageChanged(0);
}

void PageViewMark::OnScrollPageChanged(int index) {
    if (index < 0 || index >= static_cast<int>(toggleList.size())) return;
    if (eng::Toggle* t = toggleList[static_cast<size_t>(index)].get()) {
        following_ = true;
        t->setIsOn(true);
        following_ = false;
    }
}

void PageViewMark::ShowPage(int index) {
    if (pageView) pageView->SetPage(index);
}

}  // namespace hoop
