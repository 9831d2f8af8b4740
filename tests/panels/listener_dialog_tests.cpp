// The two UI building blocks: the pointer listener (handlers per event on any UI object,
// driven by the UI event system as a finger drives it) and the message dialog (slides in
// in real time, waits one real second at a running game speed, none while paused, and
// removes itself).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/prefab.hpp"
#include "engine/ui/ui.hpp"
#include "game/menus/message_dialog.hpp"
#include "game/menus/tal_event_trigger_listener.hpp"
#include "game/scenes/dialog_template.hpp"
#include "tests/ui/ui_test.hpp"

namespace {

using hoop::MessageDialog;
using hoop::TalEventTriggerListener;
namespace ui = eng::ui;

// ---------------------------------------------------------------- pointer listener

constexpr eng::Vec2 kOn{540, 960};      // the middle of the button
// The 400 x 200 button centred on kOn covers x 340 to 740 and y 860 to 1060, so y 200 misses it by
// far, while kBeside's x 700 is still inside the right edge.
constexpr eng::Vec2 kOff{540, 200};     // nothing there
constexpr eng::Vec2 kBeside{700, 960};  // still on the wide button, a drag away

// Puts one centred button on a portrait canvas. Handlers write to the fixture's event log and
// take() hands that log over and empties it, so a test can check one gesture after another.
class Listener : public hr::test::UiTest {
protected:
    Listener() {
        setScreen(1080, 1920);
        canvas = &makeCanvas();
        button = &ui::createImage(*canvas, "Button", {.size = {400, 200}}).object();
    }
    // Puts a handler that logs `name` and the object it was given on each field in `fields`.
    void listen(TalEventTriggerListener& l, const std::vector<std::string>& fields) {
        // The handler runs later, during step(), when the loop's string may be gone, so it
        // captures `f` by value. It is assigned, not added, so listing a field replaces whatever
        // that field held before.
        for (const std::string& f : fields) {
            auto handler = [this, f](eng::Object& go) { log.push_back(f + "@" + go.name()); };
            field(l, f) = handler;
        }
    }
    // Maps a name in the tables to the delegate behind it. The last return takes any name not
    // matched above, which is how "updateSelect" gets its field.
    static hoop::VoidDelegate& field(TalEventTriggerListener& l, const std::string& name) {
        if (name == "click") return l.onClick;
        if (name == "down") return l.onDown;
        if (name == "enter") return l.onEnter;
        if (name == "exit") return l.onExit;
        if (name == "up") return l.onUp;
        if (name == "select") return l.onSelect;
        return l.onUpdateSelect;
    }

    eng::Canvas* canvas = nullptr;
    eng::Object* button = nullptr;
};

// Get must hand back the component that is already there. A second one made by the later call
// would have another address, and the handler set through `first` has to survive that call to log
// the press.
TEST_F(Listener, GetAddsOneListenerAndReturnsItAgainWithItsHandlers) {
    EXPECT_EQ(button->getComponent<TalEventTriggerListener>(), nullptr);
    TalEventTriggerListener& first = TalEventTriggerListener::Get(*button);
    listen(first, {"down"});
    TalEventTriggerListener& second = TalEventTriggerListener::Get(*button);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(button->getComponent<TalEventTriggerListener>(), &first);
    input.press(kOn);
    step();
    EXPECT_EQ(take(), hr::test::EventLog{"down@Button"});
}

// One row of the gesture table. A path of one point is a press and release on the spot; the
// expected log is compared whole, so an extra or misplaced event fails as much as a missing one.
struct Gesture {
    const char* name;
    std::vector<std::string> fields;  // the handlers set
    std::vector<eng::Vec2> path;      // pressed at the first point, moved along, released
    hr::test::EventLog expected;
};

// The two-point rows differ in where the finger ends. From kOn to kBeside it stays on the button,
// so the click follows the up. From kOn to kOff the exit comes first, then the up still reaches
// the pressed button, but no click does.
const Gesture kGestures[] = {
    // Only the down handler: the release is silent.
    {"DownOnlyTap", {"down"}, {kOn}, {"down@Button"}},
    {"UpOnlyTap", {"up"}, {kOn}, {"up@Button"}},
    {"ClickOnlyTap", {"click"}, {kOn}, {"click@Button"}},
    {"PressedAndReleasedOnTheObjectIsAClick",
     {"down", "up", "click"},
     {kOn, kBeside},
     {"down@Button", "up@Button", "click@Button"}},
    {"MovingOffCallsExitAndReleasingOffIsNoClick",
     {"down", "exit", "up", "click"},
     {kOn, kOff},
     {"down@Button", "exit@Button", "up@Button"}},
    {"ATapElsewhereCallsNothing", {"down", "up", "click", "enter", "exit"}, {kOff}, {}},
    {"PressingOnTheObjectSelectsIt", {"select"}, {kOn}, {"select@Button"}},
};

class ListenerGestures : public Listener, public ::testing::WithParamInterface<Gesture> {};

// Plays the row's path as press, moves and release, with a step() after each so the UI has handled
// one input before the next arrives and the log keeps their order.
TEST_P(ListenerGestures, CallTheHandlersOfTheirEvents) {
    const Gesture& g = GetParam();
    listen(TalEventTriggerListener::Get(*button), g.fields);
    input.press(g.path.front());
    step();
    // Starts at 1 because the first point was already used for the press; a one-point path skips
    // the loop.
    for (size_t i = 1; i < g.path.size(); ++i) {
        input.moveTo(g.path[i], 1);
        step();
    }
    input.release();
    step();
    EXPECT_EQ(take(), g.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ListenerGestures, ::testing::ValuesIn(kGestures),
                         hr::test::CaseName());

// Covers the delegate's two ways of being set: `=` drops all earlier handlers, `+=` puts one more
// behind them.
TEST_F(Listener, AssigningReplacesAndAddingAppendsInOrder) {
    TalEventTriggerListener& l = TalEventTriggerListener::Get(*button);
    l.onClick = [this](eng::Object&) { log.push_back("replaced"); };
    // This assignment discards the handler from the line before, so "replaced" must not show up in
    // the log.
    l.onClick = [this](eng::Object&) { log.push_back("first"); };
    l.onClick += [this](eng::Object&) { log.push_back("second"); };
    l.onClick += [this](eng::Object&) { log.push_back("third"); };
    input.tap(kOn);
    step(3);
    EXPECT_EQ(take(), (hr::test::EventLog{"first", "second", "third"}));
    // Clears the two appended handlers along with the assigned one. The earlier take() emptied the
    // log, so an empty log after the next tap means that none of the three ran.
    l.onClick = nullptr;  // empty: the field holds nothing
    input.tap(kOn);
    step(3);
    EXPECT_EQ(take(), hr::test::EventLog{});
}

// The tap selects the button, and the frames that follow repeat updateSelect while it stays
// selected. At least 3 are asked for out of the frames run, which leaves room for the one in which
// the selection happens.
TEST_F(Listener, TheSelectedObjectHearsUpdateSelectEveryFrame) {
    listen(TalEventTriggerListener::Get(*button), {"select", "updateSelect"});
    input.tap(kOn);
    step(4);
    const hr::test::EventLog got = take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "select@Button");
    EXPECT_GE(std::count(got.begin(), got.end(), "updateSelect@Button"), 3);
}

// Drags are not the listener's: they go on up to the parent (a scroll view, say).
TEST_F(Listener, LeavesTheOtherEventsToTheObjectsAbove) {
    // The parent records both the drag events and the press, so the test can tell the events that
    // pass the child from the one the child keeps.
    auto& parent = recorder(*canvas, "Parent", {.size = {1000, 1000}},
                            eng::uiEvents({eng::UiEvent::BeginDrag, eng::UiEvent::Drag,
                                           eng::UiEvent::EndDrag, eng::UiEvent::PointerDown}));
    auto& child = ui::createImage(parent.object(), "Child", {.size = {400, 200}});
    listen(TalEventTriggerListener::Get(child.object()), {"down"});
    input.press(kOn);
    step();
    // Moves from x 540 to 840: past the child's right edge at 740, but still inside the 1000 wide
    // parent, which ends at 1040.
    input.moveTo({kOn.x + 300, kOn.y}, 5);
    step(6);
    input.release();
    step();
    const hr::test::EventLog got = take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "down@Child") << "the press stays with the listener";
    // The child's listener handles the press, so it does not travel on to the parent. The drag has
    // no handler on the child and must reach the parent exactly once at each end.
    EXPECT_EQ(std::count(got.begin(), got.end(), "Parent:pointerDown"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "Parent:beginDrag"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "Parent:endDrag"), 1);
}

// ---------------------------------------------------------------- message dialog

class Dialog : public hr::test::UiTest {
protected:
    Dialog() {
        setScreen(1080, 1920);
        panel = &ui::createRect(makeCanvas(), "Panel", ui::fill()).object();
    }
    // Collects the panel's direct children by object name, so a dialog counts from when its copy
    // is attached until it has left the panel.
    std::vector<eng::Object*> dialogs() {
        std::vector<eng::Object*> out;
        for (eng::Transform* c : panel->transform().children())
            if (c->object().name() == "MessageDialog") out.push_back(&c->object());
        return out;
    }
    // Gives what showMessageDialog returns, which is null when the template is refused. The text
    // goes in by pointer.
    MessageDialog* show(const std::string& text) {
        return hoop::showMessageDialog(*panel, tmpl, &text);
    }
    // Frames until no dialog is left; the real seconds that took.
    double secondsUntilGone(int maxFrames = 600) {
        // Counts frames of a sixtieth of a second. The limit of 600 keeps a dialog that never
        // leaves from hanging the test: the result is then 10.0 seconds, far from any expected
        // total.
        int frames = 0;
        while (!dialogs().empty() && frames < maxFrames) {
            step();
            ++frames;
        }
        return frames / 60.0;
    }

    eng::Prefab tmpl = hoop::messageDialogTemplate();
    eng::Object* panel = nullptr;
};

TEST_F(Dialog, IsPutOverThePanelSizedToTheScreenWithItsTextSetBeforeItMoves) {
    // Differs from the size set in the constructor, so the size check below shows that the copy
    // follows the screen at the time of the call.
    setScreen(720, 1280);
    MessageDialog* d = show("Not enough coins!");
    ASSERT_NE(d, nullptr);
    eng::Object& copy = d->object();
    EXPECT_EQ(copy.transform().parent(), &panel->transform());
    EXPECT_EQ(copy.transform().localPosition(), (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(copy.transform().localScale(), (eng::Vec3{1, 1, 1}));
    EXPECT_EQ(copy.getComponent<eng::RectTransform>()->size(), (eng::Vec2{720, 1280}));
    EXPECT_EQ(d->message->text, "Not enough coins!");
    // Read before the first step(), so this is the position given by the call itself and not one
    // reached by the slide.
    const float start = d->dialog->rectTransform().localPosition().y;
    EXPECT_GT(start, 0) << "the box starts off its place";
    step();
    EXPECT_EQ(d->message->text, "Not enough coins!");
}

struct StayCase {
    const char* name;
    float timeScale;
    double sliding;  // real seconds
    double total;    // real seconds until it is gone
};

// The slide takes 0.5 s in each row, as it runs in real time. The wait adds 1 s at any speed above
// zero, 0.5 + 1 = 1.5, and nothing at scale 0, where the total stays 0.5.
const StayCase kStayCases[] = {
    {"AtTheGameSpeed", 1.4f, 0.5, 1.5},
    {"AtTheNormalSpeed", 1.0f, 0.5, 1.5},
    {"AtHalfSpeed", 0.5f, 0.5, 1.5},
    {"WhilePaused", 0.0f, 0.5, 0.5},
};

class DialogStay : public Dialog, public ::testing::WithParamInterface<StayCase> {};

TEST_P(DialogStay, SlidesInHalfARealSecondThenWaitsOneRealSecondUnlessPaused) {
    const StayCase& c = GetParam();
    engine.time().setTimeScale(c.timeScale);
    MessageDialog* d = show("Videos not available!");
    ASSERT_NE(d, nullptr);
    eng::RectTransform& box = d->dialog->rectTransform();
    // Stops a tenth of a second before the slide's end, at 0.4 s, where the box must still be
    // above its place.
    runRealSeconds(c.sliding - 0.1);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_GT(box.localPosition().y, 0.5f) << "still sliding";
    // The time already run is added back: for a total of 1.5 about 1.1 s should be left, 0.4 +
    // 1.1. The tolerance of 0.06 is a little over three frames.
    const double left = secondsUntilGone();
    EXPECT_NEAR(c.sliding - 0.1 + left, c.total, 0.06);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogStay, ::testing::ValuesIn(kStayCases), hr::test::CaseName());

TEST_F(Dialog, EndsItsSlideAtTheMiddle) {
    engine.time().setTimeScale(1);
    MessageDialog* d = show("x");
    // 0.6 s lies between the end of the slide at 0.5 s and the removal at 1.5 s, so `d` still
    // points to a live dialog whose box is at rest.
    runRealSeconds(0.6);
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_EQ(d->dialog->rectTransform().localPosition(), (eng::Vec3{0, 0, 0}));
}

// The dialogs start at 0, 0.1 and 0.2 s and so end at 1.5, 1.6 and 1.7 s. The checks fall at 0.3 s
// (three left), 1.55 s (two left) and 1.75 s (none left).
TEST_F(Dialog, ThreeQuickShowsMakeThreeDialogsEachRemovingItself) {
    engine.time().setTimeScale(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(show("again"), nullptr);
        step(6);  // a tenth of a second apart
    }
    EXPECT_EQ(dialogs().size(), 3u);
    // 0.3 s since the first one: it is gone after 1.5 s, the others 0.1 and 0.2 s later.
    runRealSeconds(1.5 - 0.3 + 0.05);
    EXPECT_EQ(dialogs().size(), 2u) << "the first one is gone";
    runRealSeconds(0.2);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Dialog, ATemplateWithoutTheDialogComponentIsRefusedWithAnError) {
    eng::Prefab bare("Bare", [](eng::Engine& e) -> eng::Object& {
        return ui::createRect(e, "Bare", {.size = {10, 10}}).object();
    });
    // Has to exist before the call, since it is this capture that the error is looked up in.
    eng::LogCapture log;
    std::string text = "x";
    EXPECT_EQ(hoop::showMessageDialog(*panel, bare, &text), nullptr);
    EXPECT_TRUE(log.contains("has no MessageDialog", eng::LogLevel::Error));
    // Runs a frame before the panel is checked, so that a removal put off to the frame's end has
    // been carried out.
    step();
    EXPECT_TRUE(panel->transform().children().empty()) << "no copy is left behind";
}

}  // namespace
