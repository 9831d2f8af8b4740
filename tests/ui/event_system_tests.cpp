// Pointer routing: which objects get which events for press / move / release sequences
// over overlapping widgets, selection, blocking and draw order.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::UiEvent;
using eng::Vec2;
using eng::ui::Anchors;
using hr::test::EventLog;

// One frame of pointer input.
struct Step {
    enum Kind { Press, Move, Release } kind;
    // Read for presses and moves only. A release has no place of its own and happens wherever the
    // pointer was last.
    Vec2 at{};
};
Step press(Vec2 p) {
    return {Step::Press, p};
}
Step move(Vec2 p) {
    return {Step::Move, p};
}
Step release() {
    return {Step::Release, {}};
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    // The log is compared as a whole, so the order counts, and an extra event fails the test just
    // as a missing one does.
    EventLog expected;
};

class PointerSequence : public hr::test::UiTest {
protected:
    // Each entry gets a frame of its own. Without a step between them, a press and a move could
    // fall into one frame and the events between them would not be seen separately.
    void play(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            if (s.kind == Step::Press) input.press(s.at);
            if (s.kind == Step::Move) input.moveTo(s.at, 1);
            if (s.kind == Step::Release) input.release();
            step();
        }
        step();  // nothing further arrives once the finger is up
    }
};

// ---------------------------------------------------------------- overlapping widgets

// On the 1080 x 1920 reference screen:
//   back   x 240..840, y 660..1260 (takes pointer events)
//   front  x 540..740, y 860..1060, drawn over back (a later sibling)
//   icon   x 300..400, y 750..850, a picture inside back with no handler of its own
const Vec2 kFront{640, 960};
// Clear of both other widgets: y 1200 is above the top of front at 1060 and of icon at 850.
const Vec2 kBackOnly{300, 1200};
// The icon's centre: back is centred on (540, 960), and the icon is offset by (-190, -160) inside
// it.
const Vec2 kIcon{350, 800};
// Left of back's edge at 240 and below its bottom at 660, so here the pointer is over no widget.
const Vec2 kNothing{100, 100};

class OverlappingWidgets : public PointerSequence,
                           public ::testing::WithParamInterface<SequenceCase> {
protected:
    // The creation order matters: front comes after back under the same canvas and so is drawn
    // over it. As a sibling, and not a child, its events do not bubble to back, while the icon's
    // do.
    OverlappingWidgets() {
        auto& canvas = makeCanvas();
        auto& back = recorder(canvas, "back", {.size = {600, 600}});
        recorder(canvas, "front", {.position = {100, 0}, .size = {200, 200}});
        eng::ui::createImage(back, "icon", {.position = {-190, -160}, .size = {100, 100}});
    }
};

TEST_P(OverlappingWidgets, DeliverExactlyTheseEvents) {
    play(GetParam().steps);
    EXPECT_EQ(take(), GetParam().expected);
}

// Enter comes before down, and exit comes last once the finger is up. Up goes to the widget that
// was pressed even when the release is elsewhere, but click needs the release to be over that
// widget. In "releasedOverAnotherWidgetIsNoClick" front therefore gets its up after its exit, and
// back sees only enter and exit. Leaving and returning before the release still clicks. In
// "pictureToParentStaysOnTheParent" the hit object changes but the handler does not, so no exit or
// enter is sent.
INSTANTIATE_TEST_SUITE_P(
    Sequences, OverlappingWidgets,
    ::testing::Values(
        SequenceCase{"tapFront",
                     {press(kFront), release()},
                     {"front:enter", "front:down", "front:up", "front:click", "front:exit"}},
        SequenceCase{"tapBack",
                     {press(kBackOnly), release()},
                     {"back:enter", "back:down", "back:up", "back:click", "back:exit"}},
        SequenceCase{"tapOnAPictureBubblesToItsParent",
                     {press(kIcon), release()},
                     {"back:enter", "back:down", "back:up", "back:click", "back:exit"}},
        SequenceCase{"pictureToParentStaysOnTheParent",
                     {press(kIcon), move(kBackOnly), release()},
                     {"back:enter", "back:down", "back:up", "back:click", "back:exit"}},
        SequenceCase{
            "releasedOverAnotherWidgetIsNoClick",
            {press(kFront), move(kBackOnly), release()},
            {"front:enter", "front:down", "front:exit", "back:enter", "front:up", "back:exit"}},
        SequenceCase{"leavingAndComingBackStillClicks",
                     {press(kFront), move(kNothing), move(kFront), release()},
                     {"front:enter", "front:down", "front:exit", "front:enter", "front:up",
                      "front:click", "front:exit"}},
        SequenceCase{"movedOffAndReleasedOutsideIsNoClick",
                     {press(kFront), move(kNothing), release()},
                     {"front:enter", "front:down", "front:exit", "front:up"}},
        SequenceCase{"pressOnNothingThenSlideOnto",
                     {press(kNothing), move(kFront), release()},
                     {"front:enter", "front:exit"}},
        SequenceCase{
            "pressBackSlideOntoFront",
            {press(kBackOnly), move(kFront), release()},
            {"back:enter", "back:down", "back:exit", "front:enter", "back:up", "front:exit"}}),
    hr::test::CaseName());

// ---------------------------------------------------------------- drags

// A list taking drags (x 140..940, y 560..1360) holding an item taking pointer events
// (x 440..640, y 860..1060). The drag threshold is 10 pixels on this screen.
const Vec2 kItem{540, 960};
const Vec2 kItemNudged{545, 960};   // 5 px: under the threshold
const Vec2 kItemDragged{600, 960};  // 60 px, still over the item
// Inside the list, which ends at x 940, but well to the right of the item, which ends at x 640.
const Vec2 kListOnly{900, 960};

class DragSequence : public PointerSequence, public ::testing::WithParamInterface<SequenceCase> {
protected:
    DragSequence() {
        auto& canvas = makeCanvas();
        // The list takes only drag events and the item only pointer events. A press on the item
        // therefore has two receivers: the item for the press, and the list above it for the drag.
        auto& list = recorder(canvas, "list", {.size = {800, 800}}, eng::kDragUiEvents);
        recorder(list, "item", {.size = {200, 200}});
    }
};

TEST_P(DragSequence, DeliverExactlyTheseEvents) {
    play(GetParam().steps);
    EXPECT_EQ(take(), GetParam().expected);
}

// initDrag is sent with the press, and beginDrag only once the pointer has passed the threshold.
// At that moment the item gets its up early and loses its click for good, so
// "draggedAwayAndBackIsNoClick" has no second up and no click although the release is over the
// item. The first drag event follows in the same frame as beginDrag. In "holdingStillSendsNoDrag"
// the second move goes to the same point, and so adds nothing to the log.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DragSequence,
    ::testing::Values(
        SequenceCase{"dragStartingOnTheItemIsNoClick",
                     {press(kItem), move(kItemDragged), release()},
                     {"item:enter", "item:down", "list:initDrag", "list:beginDrag", "item:up",
                      "list:drag", "list:endDrag", "item:exit"}},
        SequenceCase{
            "aNudgeUnderTheThresholdStillClicks",
            {press(kItem), move(kItemNudged), release()},
            {"item:enter", "item:down", "list:initDrag", "item:up", "item:click", "item:exit"}},
        SequenceCase{
            "draggedAwayAndBackIsNoClick",
            {press(kItem), move(kListOnly), move(kItem), release()},
            {"item:enter", "item:down", "list:initDrag", "item:exit", "list:beginDrag", "item:up",
             "list:drag", "item:enter", "list:drag", "list:endDrag", "item:exit"}},
        SequenceCase{"dragOnTheListItself",
                     {press(kListOnly), move(kListOnly - Vec2{100, 0}), release()},
                     {"list:initDrag", "list:beginDrag", "list:drag", "list:endDrag"}},
        SequenceCase{"holdingStillSendsNoDrag",
                     {press(kListOnly), move(kListOnly - Vec2{100, 0}),
                      move(kListOnly - Vec2{100, 0}), release()},
                     {"list:initDrag", "list:beginDrag", "list:drag", "list:endDrag"}}),
    hr::test::CaseName());

TEST_F(PointerSequence, TheDragThresholdIsInReferencePixels) {
    setScreen(540, 960);  // 10 reference pixels are 5 screen pixels here
    auto& canvas = makeCanvas();
    // Only beginDrag is recorded, so the log shows just whether the threshold was passed.
    recorder(canvas, "list", {.size = {800, 800}}, eng::uiEvents({UiEvent::BeginDrag}));
    EXPECT_FLOAT_EQ(system.dragThresholdPixels(), 5);
    // This move is 4 screen pixels, under the 5, and the next one is 6. With an unscaled threshold
    // of 10 neither would start a drag.
    play({press({270, 480}), move({274, 480}), release()});
    EXPECT_EQ(take(), EventLog{});
    play({press({270, 480}), move({276, 480}), release()});
    EXPECT_EQ(take(), EventLog{"list:beginDrag"});
}

// ---------------------------------------------------------------- selection

TEST_F(PointerSequence, APressSelectsTheNearestSelectableAndUpdatesItEveryFrame) {
    auto& canvas = makeCanvas();
    // Pointer events are left out of the mask, so the log holds selection events only.
    const auto mask = eng::uiEvents({UiEvent::Select, UiEvent::Deselect, UiEvent::UpdateSelected});
    auto& a = recorder(canvas, "a", {.position = {-300, 0}, .size = {200, 200}}, mask);
    recorder(canvas, "b", {.position = {300, 0}, .size = {200, 200}}, mask);
    const Vec2 onA{240, 960}, onB{840, 960};

    input.press(onA);
    step();
    // The frame of the press gives select without updateSelected: the update goes to whatever was
    // selected before the press is handled.
    EXPECT_EQ(take(), EventLog{"a:select"});
    EXPECT_EQ(system.selected(), &a.object());
    input.release();
    step(3);  // the selection stays after the release
    EXPECT_EQ(take(), (EventLog{"a:updateSelected", "a:updateSelected", "a:updateSelected"}));

    input.tap(onB);
    step();
    // For the same reason a still gets its update in the frame that replaces it. Then the old
    // object is deselected before the new one is selected.
    EXPECT_EQ(take(), (EventLog{"a:updateSelected", "a:deselect", "b:select"}));
    step();
    EXPECT_EQ(take(), EventLog{"b:updateSelected"});

    input.tap(kNothing);
    step();
    // A press on nothing clears the selection; it does not leave b selected. After that there is
    // nobody left to update.
    EXPECT_EQ(take(), (EventLog{"b:updateSelected", "b:deselect"}));
    EXPECT_EQ(system.selected(), nullptr);
    step(2);
    EXPECT_EQ(take(), EventLog{});
}

TEST_F(PointerSequence, ASelectedObjectSwitchedOffIsNoLongerSelected) {
    auto& canvas = makeCanvas();
    auto& a = recorder(canvas, "a", {.size = {200, 200}},
                       eng::uiEvents({UiEvent::Select, UiEvent::UpdateSelected}));
    input.tap(kItem);
    step(2);
    EXPECT_EQ(take(), (EventLog{"a:select", "a:updateSelected"}));
    // An inactive object must lose both its updates and its place as the selection, so the log and
    // selected() are both checked.
    a.object().setActive(false);
    step(2);
    EXPECT_EQ(take(), EventLog{});
    EXPECT_EQ(system.selected(), nullptr);
}

// ---------------------------------------------------------------- who gets nothing

struct BlockingCase {
    const char* name;
    // Applied after the button is built and its click listener added, so each case differs from a
    // working button in just this one change.
    void (*setUp)(eng::Button&);
    int clicks;     // on the button
    EventLog back;  // what the panel behind it receives
};

class ButtonOverPanel : public PointerSequence,
                        public ::testing::WithParamInterface<BlockingCase> {};

// What the panel logs when the press gets past the button: the events of an ordinary tap on the
// panel itself.
const EventLog kBackTapped{"back:enter", "back:down", "back:up", "back:click", "back:exit"};

TEST_P(ButtonOverPanel, OnlyLiveButtonsGetEventsAndOnlyRaycastTargetsBlock) {
    auto& canvas = makeCanvas();
    auto& back = recorder(canvas, "back", {.size = {600, 600}});
    // The button is a child of the panel, so the pointer over the button counts as over the panel
    // too. The press goes to the nearest handler, which is the button while it is live.
    auto& button = eng::ui::createButton(back, "button", {.size = {200, 200}});
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    GetParam().setUp(button);
    play({press(kItem), release()});
    EXPECT_EQ(clicks, GetParam().clicks);
    EXPECT_EQ(take(), GetParam().back);
}

// The last three cases give the same log for different reasons. With the component disabled the
// image is still hit, but the button no longer handles events and the press bubbles up to the
// panel. With the object inactive there is nothing to hit in front of the panel. With
// raycastTarget off the button is live, but its image lets the pointer through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonOverPanel,
    ::testing::Values(
        // The panel is under the pointer too (enter / exit), but the press is the button's.
        BlockingCase{"interactable", [](eng::Button&) {}, 1, {"back:enter", "back:exit"}},
        // It keeps the press for itself (and blocks what is behind it) but does nothing.
        BlockingCase{"notInteractable",
                     [](eng::Button& b) { b.setInteractable(false); },
                     0,
                     {"back:enter", "back:exit"}},
        BlockingCase{"componentDisabled", [](eng::Button& b) { b.setEnabled(false); }, 0,
                     kBackTapped},
        BlockingCase{"objectInactive", [](eng::Button& b) { b.object().setActive(false); }, 0,
                     kBackTapped},
        BlockingCase{
            "notARaycastTarget",
            [](eng::Button& b) { b.object().getComponent<eng::Image>()->raycastTarget = false; }, 0,
            kBackTapped}),
    hr::test::CaseName());

// ---------------------------------------------------------------- draw order and clipping

TEST_F(PointerSequence, AHigherCanvasSortingOrderWinsThenTheLaterCanvas) {
    // The canvas with the higher order is created first, so creation order alone would give the
    // wrong winner here.
    auto& over = makeCanvas("over", 5);
    recorder(over, "overPanel", eng::ui::fill(), eng::uiEvents({UiEvent::PointerClick}));
    auto& under = makeCanvas("under", 0);
    recorder(under, "underPanel", eng::ui::fill(), eng::uiEvents({UiEvent::PointerClick}));
    play({press(kItem), release()});
    EXPECT_EQ(take(), EventLog{"overPanel:click"});

    over.sortingOrder = 0;  // a tie: the canvas created later is on top
    play({press(kItem), release()});
    EXPECT_EQ(take(), EventLog{"underPanel:click"});

    under.setEnabled(false);  // a disabled canvas is neither drawn nor hit
    play({press(kItem), release()});
    EXPECT_EQ(take(), EventLog{"overPanel:click"});
}

TEST_F(PointerSequence, HitsFollowSiblingOrderScaleAndRotation) {
    auto& canvas = makeCanvas();
    const auto clicks = eng::uiEvents({UiEvent::PointerClick});
    auto& a = recorder(canvas, "a", {.size = {400, 400}}, clicks);
    recorder(canvas, "b", {.size = {200, 200}}, clicks);
    // Taking the log after every tap empties it, so each check below sees only its own tap.
    auto tap = [&](Vec2 p) {
        play({press(p), release()});
        return take();
    };
    EXPECT_EQ(tap(kItem), EventLog{"b:click"});
    // At first b wins as the later sibling, although it lies wholly inside a. Moving a to the end
    // of the list reverses that without touching a size or position.
    a.transform().setAsLastSibling();  // now drawn over b
    EXPECT_EQ(tap(kItem), EventLog{"a:click"});
    a.transform().setLocalScale({0, 0, 1});  // a popup scaled to nothing catches nothing
    EXPECT_EQ(tap(kItem), EventLog{"b:click"});
    a.transform().setLocalScale({0.25f, 0.25f, 1});  // 100 x 100 on the screen
    EXPECT_EQ(tap(kItem), EventLog{"a:click"});
    // x 615 is past the shrunken a, which ends at 590, but still inside b, which ends at 640. The
    // hit area follows the scale and not the stored size of 400.
    EXPECT_EQ(tap(kItem + Vec2{75, 0}), EventLog{"b:click"});

    auto& bar = recorder(canvas, "bar", {.size = {400, 60}}, clicks);
    bar.transform().setLocalEulerAngles({0, 0, 90});  // stands upright: x 510..570, y 760..1160
    // y 1110 is above b's top at 1060 and inside the upright bar, so only the rotation can explain
    // this hit.
    EXPECT_EQ(tap(kItem + Vec2{0, 150}), EventLog{"bar:click"});
    // x 690 is to the right of b and of the shrunken a. The bar would reach it only if its
    // rotation were ignored, as it then spans 340..740.
    EXPECT_EQ(tap(kItem + Vec2{150, 0}), EventLog{});  // inside its unrotated rectangle only
}

TEST_F(PointerSequence, SwitchingOneCanvasOffAndAnotherOnMovesThePointerToIt) {
    auto& menu = makeCanvas("menu");
    auto& menuPanel = recorder(menu, "menuPanel", eng::ui::fill());
    auto& store = makeCanvas("store");
    auto& storePanel = recorder(store, "storePanel", eng::ui::fill());
    // Both canvases cover the screen, and the store was created later, so it would be on top. It
    // has to be off for the menu to be hit.
    store.setEnabled(false);
    EXPECT_EQ(system.raycast(kItem), &menuPanel.object());
    menu.setEnabled(false);
    // The raycast follows with no step between, so switching a canvas on or off must count at once
    // and not from the next frame.
    store.setEnabled(true);
    EXPECT_EQ(system.raycast(kItem), &storePanel.object());
}

TEST_F(PointerSequence, ARectMaskClipsThePointer) {
    auto& canvas = makeCanvas();
    recorder(canvas, "back", eng::ui::fill(), eng::uiEvents({UiEvent::PointerClick}));
    auto& viewport = eng::ui::createRect(canvas, "viewport", {.size = {200, 200}});
    // The viewport has no picture of its own. It only limits where its children can be hit, here
    // to x 440..640.
    viewport.object().addComponent<eng::RectMask>();
    // Three times as wide as the viewport, from x 240 to 840. The second tap at x 740 is therefore
    // on this rectangle but in its clipped part, and goes through to the panel behind.
    recorder(viewport, "wide", {.size = {600, 200}}, eng::uiEvents({UiEvent::PointerClick}));
    play({press({540, 960}), release()});
    EXPECT_EQ(take(), EventLog{"wide:click"});
    play({press({740, 960}), release()});  // on "wide", outside the viewport
    EXPECT_EQ(take(), EventLog{"back:click"});
}

TEST_F(PointerSequence, MouseStyleHoverSendsEnterAndExitWithoutAPress) {
    auto& canvas = makeCanvas();
    recorder(canvas, "front", {.size = {200, 200}});
    // In this mode the pointer is tracked with no button down, so enter and exit come from
    // movement alone. isPointerOverUi follows the same state.
    system.hoverWithoutPress = true;
    input.moveTo(kItem, 1);
    step();
    EXPECT_EQ(take(), EventLog{"front:enter"});
    EXPECT_TRUE(system.isPointerOverUi());
    input.moveTo(kNothing, 1);
    step();
    EXPECT_EQ(take(), EventLog{"front:exit"});
    EXPECT_FALSE(system.isPointerOverUi());
}

TEST_F(PointerSequence, AHandlerMayDestroyThePressedObject) {
    auto& canvas = makeCanvas();
    auto& target = recorder(canvas, "target", {.size = {200, 200}});
    struct Destroyer : eng::EventTrigger {
        // Only the press is asked for, so the destroy happens at one known point: while the down
        // event is being delivered.
        eng::UiEventMask uiEventMask() const override {
            return eng::uiEvents({UiEvent::PointerDown});
        }
        void OnPointerDown(eng::PointerEventData&) override { engine().destroy(&object()); }
    };
    // It sits on the same object as the recorder and is added after it. The log still shows the
    // down, and then nothing: the move and the release must not reach the destroyed object, which
    // gets no up, click or exit.
    target.object().addComponent<Destroyer>();
    play({press(kItem), move(kItemDragged), release()});
    EXPECT_EQ(take(), (EventLog{"target:enter", "target:down"}));
    EXPECT_EQ(engine.find("target"), nullptr);
}

TEST_F(PointerSequence, EventTriggerListenersHearTheirEvent) {
    auto& canvas = makeCanvas();
    auto& image = eng::ui::createImage(canvas, "trigger", {.size = {200, 200}});
    auto& trigger = image.object().addComponent<eng::EventTrigger>();
    int downs = 0, clicks = 0;
    trigger.listeners(UiEvent::PointerDown).add([&](eng::PointerEventData& e) {
        ++downs;
        // The press position is in screen pixels, the same units as the input, and belongs to the
        // press itself.
        EXPECT_EQ(e.pressPosition, kItem);
    });
    trigger.listeners(UiEvent::PointerClick).add([&](eng::PointerEventData&) { ++clicks; });
    // The second press is released away from the image, so it counts as a down but not as a click.
    // That makes the two counters differ.
    play({press(kItem), release(), press(kItem), move(kNothing), release()});
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(PointerSequence, ANonFinitePointerIsIgnoredWithOneWarning) {
    auto& canvas = makeCanvas();
    recorder(canvas, "front", {.size = {200, 200}});
    eng::LogCapture logs;
    float nan = std::numeric_limits<float>::quiet_NaN();
    // One bad coordinate is enough to make the whole position unusable, even though y is a valid
    // 960.
    input.press({nan, 960});
    input.wait(2);
    step(3);
    // The count is exact: the pointer stays bad over several frames, and a warning for each of
    // them would flood the log.
    EXPECT_EQ(logs.count("not a finite number", eng::LogLevel::Warning), 1);
    EXPECT_EQ(take(), EventLog{});
}

}  // namespace
