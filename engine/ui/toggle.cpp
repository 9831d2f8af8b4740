/*
 * Flips on/off switches and keeps a group to one member that is on. Both setters and a click end
 * in Toggle::set, which stores the state, has the group switch the others off, updates the check
 * mark and then tells listeners. A toggle sits in its group's list while enabled: OnEnable or
 * setGroup adds it, OnDisable or OnDestroy removes it, and group_ outlives a disable so that
 * enabling rejoins.
 */
#include "engine/ui/toggle.hpp"

#include <algorithm>

#include "engine/core/object.hpp"

namespace eng {

// ---------------------------------------------------------------- Toggle

void Toggle::setIsOn(bool on) {
    set(on, true);
}
// Silent for this toggle alone: group members it switches off go through setIsOn and still tell
// their listeners.
void Toggle::setIsOnWithoutNotify(bool on) {
    set(on, false);
}

void Toggle::set(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before the group acts, so listeners of the members being switched off already read
    // this one as on.
    isOn_ = on;
    ToggleGroup* g = group_.get();
    if (on && g && isActiveAndEnabled()) g->switchedOn(*this);
    updateGraphic();
    // Switching the others off may have run listeners that changed this one again.
    if (notify && isOn_ == on) onValueChanged.invoke(on);
}

void Toggle::updateGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn_);
}

void Toggle::setGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.get()) old->remove(*this);
    group_ = group;
    // An inactive toggle just remembers the group; OnEnable joins it later.
    if (group && isActiveAndEnabled()) {
        group->add(*this);
        if (isOn_) group->switchedOn(*this);
    }
}

UiEventMask Toggle::uiEventMask() const {
    return Selectable::uiEventMask() | uiEventBit(UiEvent::PointerClick);
}

void Toggle::Start() {
    Selectable::Start();
    updateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.get()) {
        g->add(*this);
        if (isOn_) g->switchedOn(*this);
    }
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.get()) g->remove(*this);
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->remove(*this);
}

void Toggle::OnPointerClick(PointerEventData&) {
    ToggleGroup* g = group_.get();
    // The member that is on stays on when the group may not be left empty.
    if (isOn_ && g && g->isActiveAndEnabled() && !g->allowSwitchOff) return;
    setIsOn(!isOn_);
}

// ---------------------------------------------------------------- ToggleGroup

void ToggleGroup::add(Toggle& t) {
    for (const Ref<Toggle>& r : toggles_)
        if (r.get() == &t) return;
    // Refs to destroyed toggles read as null and are dropped here before the list grows.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    toggles_.push_back(&t);
}

void ToggleGroup::remove(Toggle& t) {
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.get() == &t; });
}

void ToggleGroup::switchedOn(Toggle& on) {
    // A copy: listeners of the switched-off toggles may change membership.
    std::vector<Ref<Toggle>> members = toggles_;
    // Refs are read again at each step, since a listener may have destroyed a later member or
    // switched it off already.
    for (const Ref<Toggle>& r : members)
        if (Toggle* t = r.get(); t && t != &on && t->isOn()) t->setIsOn(false);
}

bool ToggleGroup::anyTogglesOn() const {
    return activeToggle() != nullptr;
}

Toggle* ToggleGroup::activeToggle() const {
    for (const Ref<Toggle>& r : toggles_)
        if (Toggle* t = r.get(); t && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::setAllTogglesOff() {
    std::vector<Ref<Toggle>> members = toggles_;
    for (const Ref<Toggle>& r : members)
        if (Toggle* t = r.get()) t->setIsOn(false);
}

void ToggleGroup::OnDestroy() {
    for (const Ref<Toggle>& r : toggles_)
        if (Toggle* t = r.get(); t && t->group_.get() == this) t->group_.reset();
    toggles_.clear();
}

}  // namespace eng
