/*
 * Checks how browser touch and mouse events become the single pointer of an InputFrame.
 * CanvasMapping turns CSS pixels into screen pixels, and TouchPointer remembers between events
 * which finger or button is the pointer. The table-driven test replays short event sequences,
 * clearing the frame's one-frame flags with beginFrame() before each event and comparing the frame
 * after it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/web/touch_pointer.hpp"

namespace {

using eng::InputFrame;
using eng::Vec2;
using eng::web::CanvasMapping;
using eng::web::TouchPointer;

// A 360 x 640 CSS-pixel canvas at device pixel ratio 2.
CanvasMapping phone() {
    CanvasMapping m;
    m.cssWidth = 360;
    m.cssHeight = 640;
    m.drawable = {720, 1280};
    return m;
}

TEST(WebCanvasMapping, CssPixelsBecomeScreenPixelsFromTheBottomLeft) {
    const CanvasMapping m = phone();
    // The y axis is flipped and both axes are scaled by 720 / 360 = 2, so CSS (90, 160) becomes x
    // = 180 and y = 1280 - 320 = 960.
    EXPECT_EQ(m.toScreen(0, 0), (Vec2{0, 1280}));
    EXPECT_EQ(m.toScreen(360, 640), (Vec2{720, 0}));
    EXPECT_EQ(m.toScreen(90, 160), (Vec2{180, 960}));
}

// One browser event, and what the frame must show after it.
struct Step {
    enum Kind { TouchStart, TouchMove, TouchEnd, MouseDown, MouseMove, MouseUp } kind;
    // MouseMove has no use for it, and the table gives 0 there.
    long id;  // finger, or mouse button
    float x, y;
    // down and up are true just in the frame where the pointer goes down or lifts; held stays true
    // in between.
    bool down, up, held;
    Vec2 at;  // pointer position, screen pixels
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

// Each step runs in a frame of its own (beginFrame before it).
const std::vector<Case> kCases = {
    {"OneFingerPressMoveLift",
     {{Step::TouchStart, 7, 10, 20, true, false, true, {20, 1240}},
      {Step::TouchMove, 7, 30, 40, false, false, true, {60, 1200}},
      {Step::TouchEnd, 7, 35, 45, false, true, false, {70, 1190}}}},
    {"SecondFingerIsIgnoredWhileTheFirstIsDown",
     {{Step::TouchStart, 1, 10, 10, true, false, true, {20, 1260}},
      {Step::TouchStart, 2, 100, 100, false, false, true, {20, 1260}},
      {Step::TouchMove, 2, 200, 200, false, false, true, {20, 1260}},
      {Step::TouchEnd, 2, 200, 200, false, false, true, {20, 1260}},
      {Step::TouchEnd, 1, 12, 10, false, true, false, {24, 1260}}}},
    {"AFingerAfterTheFirstLiftedIsTheNewPointer",
     {{Step::TouchStart, 1, 10, 10, true, false, true, {20, 1260}},
      {Step::TouchStart, 2, 100, 100, false, false, true, {20, 1260}},
      {Step::TouchEnd, 1, 10, 10, false, true, false, {20, 1260}},
      {Step::TouchMove, 2, 120, 100, false, false, false, {20, 1260}},
      {Step::TouchEnd, 2, 120, 100, false, false, false, {20, 1260}},
      {Step::TouchStart, 3, 50, 50, true, false, true, {100, 1180}}}},
    {"LeftMouseButtonIsThePointerOnADesktop",
     {{Step::MouseMove, 0, 5, 5, false, false, false, {10, 1270}},
      {Step::MouseDown, 0, 10, 10, true, false, true, {20, 1260}},
      {Step::MouseMove, 0, 20, 10, false, false, true, {40, 1260}},
      {Step::MouseUp, 0, 20, 10, false, true, false, {40, 1260}}}},
    {"OtherMouseButtonsDoNothing",
     {{Step::MouseDown, 2, 10, 10, false, false, false, {0, 0}},
      {Step::MouseUp, 2, 10, 10, false, false, false, {0, 0}}}},
    {"MouseEventsDuringATouchAreIgnored",
     {{Step::TouchStart, 4, 10, 10, true, false, true, {20, 1260}},
      {Step::MouseDown, 0, 10, 10, false, false, true, {20, 1260}},
      {Step::MouseMove, 0, 300, 300, false, false, true, {20, 1260}},
      {Step::MouseUp, 0, 10, 10, false, false, true, {20, 1260}},
      {Step::TouchEnd, 4, 10, 10, false, true, false, {20, 1260}}}},
};

// One finger owns the pointer until it lifts, and events from other fingers or the mouse change
// nothing meanwhile. A second finger still down at that moment does not take over: held stays
// false until a new touch starts, as finger 3 does.
class WebTouchPointer : public testing::TestWithParam<Case> {};

TEST_P(WebTouchPointer, FollowsThePrimaryPointerRule) {
    const CanvasMapping m = phone();
    // Lives through all steps of a case, because the rule depends on what earlier events left
    // behind.
    TouchPointer p;
    InputFrame f;
    int i = 0;
    for (const Step& s : GetParam().steps) {
        // Without this, the down flag of a press would still be set when the next step is checked.
        TouchPointer::beginFrame(f);
        switch (s.kind) {
            case Step::TouchStart:
                p.touchStart(s.id, s.x, s.y, m, f);
                break;
            case Step::TouchMove:
                p.touchMove(s.id, s.x, s.y, m, f);
                break;
            case Step::TouchEnd:
                p.touchEnd(s.id, s.x, s.y, m, f);
                break;
            case Step::MouseDown:
                p.mouseDown(static_cast<int>(s.id), s.x, s.y, m, f);
                break;
            case Step::MouseMove:
                p.mouseMove(s.x, s.y, m, f);
                break;
            case Step::MouseUp:
                p.mouseUp(static_cast<int>(s.id), s.x, s.y, m, f);
                break;
        }
        // Names the failing step by its index from 0, as all steps share the same four
        // expectations.
        SCOPED_TRACE("step " + std::to_string(i++));
        EXPECT_EQ(f.pointerDown, s.down);
        EXPECT_EQ(f.pointerUp, s.up);
        EXPECT_EQ(f.pointerHeld, s.held);
        EXPECT_EQ(f.pointerPosition, s.at);
    }
}

// GoogleTest needs these names to be unique and free of spaces and punctuation, which limits what
// Case::name may hold.
INSTANTIATE_TEST_SUITE_P(Cases, WebTouchPointer, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

TEST(WebTouchPointerFrames, BeginFrameKeepsHeldAndPositionButClearsTheEdges) {
    const CanvasMapping m = phone();
    TouchPointer p;
    InputFrame f;
    p.touchStart(1, 10, 10, m, f);
    // Set by hand, since the touch does not set it; the test needs a second one-frame flag to see
    // cleared.
    f.escapeUp = true;
    TouchPointer::beginFrame(f);
    EXPECT_FALSE(f.pointerDown);
    EXPECT_FALSE(f.escapeUp);
    EXPECT_TRUE(f.pointerHeld);
    EXPECT_EQ(f.pointerPosition, (Vec2{20, 1260}));
}

}  // namespace
