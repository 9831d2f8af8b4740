#pragma once
// On/off switches. A click flips a toggle; a toggle in a ToggleGroup is one of a set of
// which at most one is on (the page marks of the ball store).
//
// Group rules: switching a member on switches the other members off (each of them tells
// its listeners). With allowSwitchOff false (the default) a click cannot switch off the
// member that is on, so a group that has one on keeps one on; code may still switch it
// off. Only active, enabled toggles count as members.
#include <vector>

#include "engine/core/listeners.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"

namespace eng {

class ToggleGroup;

class Toggle : public Selectable {
public:
    // The check mark: enabled while the toggle is on, disabled while it is off.
    Ref<Graphic> graphic;
    Listeners<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Listeners run when the value changes. Switching on inside a group switches the
    // others off first.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return group_.get(); }
    // Joins (null: leaves) a group. Joining while on switches the group's other members
    // off.
    void setGroup(ToggleGroup* group);

    UiEventMask uiEventMask() const override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& e) override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void updateGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // The active members, in the order they joined.
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }
    bool anyTogglesOn() const;
    // The first member that is on; null when none.
    Toggle* activeToggle() const;
    // Switches every member off (listeners are told), whatever allowSwitchOff says.
    void setAllTogglesOff();

    void OnDestroy() override;

private:
    friend class Toggle;
    void add(Toggle& t);
    void remove(Toggle& t);
    void switchedOn(Toggle& t);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace eng
