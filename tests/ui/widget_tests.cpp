// Listeners, buttons, sliders, toggles and toggle groups.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::SelectionState;
using eng::Vec2;
using hr::test::EventLog;

// "<prefix><n>", built by appending: g++ 12 at -O3 warns (-Wrestrict, a false positive)
// on `"literal" + std::to_string(n)`.
std::string numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// ---------------------------------------------------------------- listeners

TEST(Listeners, RunInOrderAndMayChangeWhileFiring) {
    eng::Listeners<int> listeners;
    std::vector<std::string> calls;
    // Zero doubles as "no listener": add() returned 0 for the empty function below, so the !late
    // test can mean "not added yet". The lambdas capture these ids by reference because the ids
    // are assigned after the lambdas are written.
    eng::ListenerId second = 0, late = 0;
    listeners.add([&](int v) {
        calls.push_back(numbered("first ", v));
        // Added now: runs from the next invoke on.
        if (!late) late = listeners.add([&](int w) { calls.push_back(numbered("late ", w)); });
        // Removed now: not called even by this invoke.
        listeners.remove(second);
    });
    second = listeners.add([&](int) { calls.push_back("second"); });
    eng::ListenerId self = 0;
    // The listener needs its own id to remove itself, and add() returns that id only after the
    // lambda exists. Declaring self first and capturing it by reference closes the loop, since the
    // lambda reads it at invoke time.
    self = listeners.add([&](int) {
        calls.push_back("once");
        listeners.remove(self);
    });
    EXPECT_EQ(listeners.add(nullptr), 0u);  // an empty function is not added

    listeners.invoke(1);
    // The first listener removes the second before its turn comes, and the one it adds waits for
    // the next invoke. "once" removes itself while running and must not upset the iteration.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "once"}));
    calls.clear();
    listeners.invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "late 2"}));
    // The two left are "first" and "late". By now the first listener has also called remove() with
    // an id that was already gone, which must do no harm; the next line checks that such a call
    // returns false.
    EXPECT_EQ(listeners.count(), 2);
    EXPECT_FALSE(listeners.remove(second));
    listeners.clear();
    calls.clear();
    listeners.invoke(3);
    EXPECT_TRUE(calls.empty());
}

// ---------------------------------------------------------------- buttons

class Buttons : public hr::test::UiTest {};

// Input is queued and takes effect as frames are stepped, so every expectation about the pointer
// comes after a step(). The button has no position of its own and sits at the screen centre (540,
// 960), covering x 390 to 690.
TEST_F(Buttons, AClickCallsTheListenersAndTheStateFollowsThePointer) {
    auto& canvas = makeCanvas();
    auto& button = eng::ui::createButton(canvas, "play", {.size = {300, 120}}, nullptr, "Play");
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    step();
    EXPECT_EQ(button.targetGraphic.get(), button.object().getComponent<eng::Image>());
    EXPECT_EQ(button.state(), SelectionState::Normal);

    input.press({540, 960});
    step();
    EXPECT_EQ(button.state(), SelectionState::Pressed);
    EXPECT_EQ(button.tint(), button.colors.pressed);
    input.release();
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.state(), SelectionState::Selected);  // pressed last, still selected

    // A tap outside the button takes the selection away, so the state falls back from Selected to
    // Normal. A tap needs two frames, one for the press and one for the release.
    input.tap({100, 100});
    step(2);
    EXPECT_EQ(button.state(), SelectionState::Normal);
    button.setInteractable(false);
    EXPECT_EQ(button.state(), SelectionState::Disabled);
    EXPECT_EQ(button.tint(), button.colors.disabled);
    button.press();  // from code: refused while not interactable
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ASubclassMayOverrideStartAndCallTheButtonsFirst) {
    struct ShopButton : eng::Button {
        bool started = false;
        // Nothing in the test assigns targetGraphic, so the base Start() has to fill it in from
        // the object's Image. The override runs the base first because it reads that result on the
        // next line.
        void Start() override {
            Button::Start();
            started = targetGraphic.get() != nullptr;
        }
    };
    auto& canvas = makeCanvas();
    auto& image = eng::ui::createImage(canvas, "buy", {.size = {200, 100}});
    auto& shop = image.object().addComponent<ShopButton>();
    int clicks = 0;
    shop.onClick.add([&] { ++clicks; });
    input.tap({540, 960});
    step(2);
    EXPECT_TRUE(shop.started);
    EXPECT_EQ(clicks, 1);
}

// The button is a child of the panel, so destroying the panel takes the button with it while its
// own onClick is still being invoked. The second tap then has to find nothing to click, which
// keeps the count at 1.
TEST_F(Buttons, AListenerMayDestroyTheButtonsPanel) {
    auto& canvas = makeCanvas();
    auto& panel = eng::ui::createPanel(canvas, "panel");
    auto& close = eng::ui::createButton(panel, "close", {.size = {200, 200}});
    int clicks = 0;
    close.onClick.add([&] {
        ++clicks;
        engine.destroy(&panel.object());
    });
    input.tap({540, 960}).tap({540, 960});
    step(4);
    EXPECT_EQ(clicks, 1);
    // The lookup goes by name because the panel and close references must not be used once the
    // panel has been destroyed.
    EXPECT_EQ(engine.find("panel"), nullptr);
}

// ---------------------------------------------------------------- sliders

struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    // start is put in place silently before the listener is attached; set is then passed to
    // setValue().
    float start, set;
    float want;
    // Values the listener must receive, in order; empty when the final value equals the starting
    // one.
    std::vector<float> calls;
};

class SliderValues : public hr::test::UiTest, public ::testing::WithParamInterface<SliderCase> {};

// The order of the setup matters: range, whole-number mode and starting value are settled before
// the listener is added, so calls records nothing but the effect of setValue().
TEST_P(SliderValues, ClampSnapAndNotifyOnChange) {
    const SliderCase& c = GetParam();
    auto& canvas = makeCanvas();
    auto& slider = eng::ui::createSlider(canvas, "s", {.size = {1000, 60}}, c.min, c.max);
    slider.setWholeNumbers(c.whole);
    slider.setValueWithoutNotify(c.start);
    std::vector<float> calls;
    slider.onValueChanged.add([&](float v) { calls.push_back(v); });
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.want);
    EXPECT_EQ(calls, c.calls);
}

// With whole numbers on, the value is rounded as well as clamped, and the comparison with the old
// value comes after that. Setting 5.2 on a slider at 5 rounds to 5, so nobody is told. In the
// range -10 to -2, setting -3.6 gives -4.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValues,
    ::testing::Values(SliderCase{"fraction", 0, 1, false, 0, 0.25f, 0.25f, {0.25f}},
                      SliderCase{"clampedAbove", 0, 10, false, 5, 12, 10, {10}},
                      SliderCase{"clampedBelow", 0, 10, false, 5, -5, 0, {0}},
                      SliderCase{"wholeRoundsDown", 0, 10, true, 0, 3.4f, 3, {3}},
                      SliderCase{"wholeRoundsHalfUp", 0, 10, true, 0, 3.5f, 4, {4}},
                      SliderCase{"wholeClampedThenRounded", 0, 10, true, 0, 99.6f, 10, {10}},
                      SliderCase{"wholeNegativeRange", -10, -2, true, -2, -3.6f, -4, {-4}},
                      SliderCase{"snapsToTheSameValueSilently", 0, 10, true, 5, 5.2f, 5, {}},
                      SliderCase{"sameValueSilent", 0, 1, false, 0.5f, 0.5f, 0.5f, {}}),
    hr::test::CaseName());

// Kept apart from SliderValues because these tests have no SliderCase to read.
class Sliders : public hr::test::UiTest {};

TEST_F(Sliders, BadInputIsRefusedWithAWarning) {
    auto& canvas = makeCanvas();
    auto& slider = eng::ui::createSlider(canvas, "s", {.size = {1000, 60}}, 0, 10, 4);
    int calls = 0;
    slider.onValueChanged.add([&](float) { ++calls; });
    // The capture has to exist before the bad calls, or their warnings would not be counted.
    eng::LogCapture logs;
    slider.setValue(std::numeric_limits<float>::quiet_NaN());
    slider.setRange(5, 1);
    slider.setRange(0, std::numeric_limits<float>::infinity());
    // Three refused calls give three warnings: not a number, a minimum above the maximum, and an
    // infinite bound. None of them may leave a partial change, so value, range and call count are
    // checked afterwards.
    EXPECT_EQ(logs.countAtLeast(eng::LogLevel::Warning), 3);
    EXPECT_FLOAT_EQ(slider.value(), 4);
    EXPECT_FLOAT_EQ(slider.minValue(), 0);
    EXPECT_FLOAT_EQ(slider.maxValue(), 10);
    EXPECT_EQ(calls, 0);
    slider.setValueWithoutNotify(7);
    EXPECT_FLOAT_EQ(slider.value(), 7);
    EXPECT_EQ(calls, 0);
    slider.setRange(0, 5);  // the value is re-clamped, and that is a change
    EXPECT_FLOAT_EQ(slider.value(), 5);
    EXPECT_EQ(calls, 1);
}

TEST_F(Sliders, PressingTheTrackJumpsDraggingFollowsAndTheHandleKeepsItsGrip) {
    auto& canvas = makeCanvas();
    // Track x 40..1040 on the reference screen.
    auto& slider = eng::ui::createSlider(canvas, "volume", {.size = {1000, 60}}, 0, 10, 0);
    slider.setWholeNumbers(true);
    std::vector<float> calls;
    slider.onValueChanged.add([&](float v) { calls.push_back(v); });

    // The value is (x - 40) / 1000 * 10, rounded: 340 gives 3, 580 gives 5.4 and so 5, 820 gives
    // 7.8 and so 8. Press, two moves and release take four frames, and the release adds no call
    // because the value stays at 8.
    input.press({340, 960}).moveTo({580, 960}, 1).moveTo({820, 960}, 1).release();
    step(4);
    EXPECT_EQ(calls, (std::vector<float>{3, 5, 8}));
    // Fill and handle are placed by anchors, as a fraction of the track: 8 of 10 is 0.8, which
    // puts the handle at 40 + 0.8 * 1000 = 840.
    EXPECT_FLOAT_EQ(slider.fillRect->anchorMax().x, 0.8f);
    EXPECT_FLOAT_EQ(slider.handleRect->anchorMin().x, 0.8f);
    EXPECT_NEAR(slider.handleRect->position().x, 840, 1e-3);

    // Taken 10 px right of the handle's centre: no jump, and the offset is kept.
    calls.clear();
    // The handle's centre is at 840, so the grip offset is 10. Moving the pointer to 350 puts the
    // centre at 340, which is (340 - 40) / 100 = 3. The press itself must not report a change.
    input.press({850, 960}).moveTo({350, 960}, 1).release();
    step(3);
    EXPECT_EQ(calls, (std::vector<float>{3}));
}

// ---------------------------------------------------------------- toggles

struct GroupAction {
    // Click goes through the pointer input like a player's tap, while SetOn and SetOff call
    // setIsOn() directly. The group treats the two routes differently.
    enum Kind { Click, SetOn, SetOff } kind;
    // Index into ToggleRow::toggles, 0 to 2; it also decides where a Click lands.
    int toggle;
};

struct GroupCase {
    const char* name;
    bool allowSwitchOff;
    std::vector<GroupAction> actions;
    std::vector<bool> finalStates;
    // Expected notifications of all three toggles in one list, such as "t0:on", so the order
    // between toggles is checked too.
    EventLog changes;
};

// Three toggles of one group, centred at x = 340, 540 and 740.
class ToggleRow : public hr::test::UiTest {
protected:
    ToggleRow() {
        auto& canvas = makeCanvas();
        group = &eng::ui::createToggleGroup(canvas, "marks", {.size = {600, 100}});
        for (int i = 0; i < 3; ++i) {
            // The group is centred at x = 540, so the offsets -200, 0 and 200 give the centres
            // 340, 540 and 740. Passing the group makes the toggle a member of it.
            auto& t = eng::ui::createToggle(
                group->object(), numbered("t", i),
                {.position = {-200.0f + 200.0f * i, 0}, .size = {80, 80}}, group);
            std::string name = numbered("t", i);
            // name is captured by value because the listener outlives this pass of the loop.
            t.onValueChanged.add(
                [this, name](bool on) { log.push_back(name + (on ? ":on" : ":off")); });
            toggles.push_back(&t);
        }
    }
    eng::ToggleGroup* group = nullptr;
    std::vector<eng::Toggle*> toggles;
};

class ToggleGroups : public ToggleRow, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(ToggleGroups, AtMostOneIsOn) {
    const GroupCase& c = GetParam();
    group->allowSwitchOff = c.allowSwitchOff;
    for (const GroupAction& a : c.actions) {
        eng::Toggle& t = *toggles[static_cast<size_t>(a.toggle)];
        if (a.kind == GroupAction::Click) {
            // This must match the spacing used in the ToggleRow constructor: toggle 1 is tapped at
            // 340 + 200 = 540. The two frames let the press and the release both arrive before the
            // next action.
            input.tap({340.0f + 200.0f * a.toggle, 960});
            step(2);
        }
        if (a.kind == GroupAction::SetOn) t.setIsOn(true);
        if (a.kind == GroupAction::SetOff) t.setIsOn(false);
    }
    std::vector<bool> states;
    for (eng::Toggle* t : toggles) {
        states.push_back(t->isOn());
        EXPECT_EQ(t->graphic->enabled(), t->isOn()) << "the check mark shows the state";
    }
    EXPECT_EQ(states, c.finalStates);
    // When the mark moves, the old toggle reports off before the new one reports on, as in
    // "t0:on", "t0:off", "t2:on".
    EXPECT_EQ(take(), c.changes);
}

// With allowSwitchOff false, a click on the marked toggle leaves it on and reports nothing, yet
// setIsOn(false) from code may still leave the group with none on. With it true, the same click
// switches the toggle off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToggleGroups,
    ::testing::Values(GroupCase{"codeSwitchesTheOthersOff",
                                false,
                                {{GroupAction::SetOn, 0}, {GroupAction::SetOn, 2}},
                                {false, false, true},
                                {"t0:on", "t0:off", "t2:on"}},
                      GroupCase{"aClickMovesTheMark",
                                false,
                                {{GroupAction::SetOn, 0}, {GroupAction::Click, 1}},
                                {false, true, false},
                                {"t0:on", "t0:off", "t1:on"}},
                      GroupCase{"aClickOnTheMarkedOneKeepsIt",
                                false,
                                {{GroupAction::SetOn, 0}, {GroupAction::Click, 0}},
                                {true, false, false},
                                {"t0:on"}},
                      GroupCase{"switchingOffAllowed",
                                true,
                                {{GroupAction::SetOn, 0}, {GroupAction::Click, 0}},
                                {false, false, false},
                                {"t0:on", "t0:off"}},
                      GroupCase{"codeMaySwitchTheLastOneOff",
                                false,
                                {{GroupAction::SetOn, 1}, {GroupAction::SetOff, 1}},
                                {false, false, false},
                                {"t1:on", "t1:off"}},
                      GroupCase{"aClickWithNothingOn",
                                false,
                                {{GroupAction::Click, 2}},
                                {false, false, true},
                                {"t2:on"}}),
    hr::test::CaseName());

TEST_F(ToggleRow, OnlyActiveTogglesAreMembers) {
    eng::Toggle& t0 = *toggles[0];
    eng::Toggle& t2 = *toggles[2];
    t0.setIsOn(true);
    // Deactivating the object takes its toggle out of the group, so the member count drops from 3
    // to 2.
    t2.object().setActive(false);
    EXPECT_EQ(group->toggles().size(), 2u);
    t2.setIsOn(true);  // not a member while inactive: t0 stays on
    EXPECT_TRUE(t0.isOn());
    t2.object().setActive(true);  // rejoins while on: the others go off
    EXPECT_FALSE(t0.isOn());
    EXPECT_EQ(group->activeToggle(), &t2);
    group->setAllTogglesOff();
    EXPECT_FALSE(group->anyTogglesOn());
}

}  // namespace
