// Canvas scaling and rectangle layout: world (screen pixel) versus local positions,
// anchors against a resizing parent, sizes set with the current anchors.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::Axis;
using eng::Rect;
using eng::RectTransform;
using eng::Vec2;
using eng::Vec3;
using eng::ui::Anchors;
using eng::ui::RectSpec;

// Positions and sizes pass through the canvas scale, which is often an inexact square root, so
// they are compared to a thousandth of a pixel. Tests whose numbers come out whole use exact
// equality instead.
constexpr float kTol = 1e-3f;

// A failure in here is reported at this helper's own lines, so the text in what is the only sign
// of which call went wrong.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.width, want.width, kTol) << what;
    EXPECT_NEAR(got.height, want.height, kTol) << what;
}

void expectVec(Vec2 got, Vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
}

// ---------------------------------------------------------------- canvas scaling

struct ScreenCase {
    const char* name;
    int width, height;
    // The scale is written out as a number, not computed, so the test checks the canvas against a
    // fixed value as well as against the formula.
    float scale;
};

class CanvasScaling : public hr::test::UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScaling, MatchesWidthAndHeightHalfway) {
    const ScreenCase& c = GetParam();
    // The screen size is set before the canvas is made, so no step is needed. A canvas that
    // already exists is stepped once after a screen change, as in the test of screen changes
    // further down.
    setScreen(c.width, c.height);
    auto& canvas = makeCanvas();
    EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4);
    // The scale is the geometric mean of the width and height ratios. For "tall" they are 1080 /
    // 1080 = 1 and 2400 / 1920 = 1.25, and the root of 1.25 is 1.118034. For "wide" they are 2 and
    // 1, which gives 1.414214.
    EXPECT_NEAR(canvas.scaleFactor(), std::sqrt((c.width / 1080.0f) * (c.height / 1920.0f)), 1e-4);
    // For "tall" the canvas is about 966 x 2147 reference pixels, so its size equals the 1080 x
    // 1920 reference only when both ratios match the scale.
    RectTransform& rt = canvas.rectTransform();
    // The canvas covers the screen exactly: its size in reference pixels times the scale.
    expectVec(rt.size() * c.scale, {float(c.width), float(c.height)}, c.name);
    expectRect(rt.worldRect(), {0, 0, float(c.width), float(c.height)}, c.name);
    // The canvas is placed by its middle, so its world position is the screen centre. Local
    // positions of its direct children are measured from there.
    EXPECT_NEAR(rt.position().x, c.width / 2.0f, kTol);
    EXPECT_NEAR(rt.position().y, c.height / 2.0f, kTol);
}

// "reference", "half" and "small" keep the 9:16 shape, so both ratios are equal. "tall" and "wide"
// stretch one side only and are the cases that tell this rule from matching one side alone.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaling,
                         ::testing::Values(ScreenCase{"reference", 1080, 1920, 1.0f},
                                           ScreenCase{"half", 540, 960, 0.5f},
                                           ScreenCase{"tall", 1080, 2400, 1.118034f},
                                           ScreenCase{"wide", 2160, 1920, 1.414214f},
                                           ScreenCase{"small", 720, 1280, 0.666667f}),
                         hr::test::CaseName());

// ---------------------------------------------------------------- positions under a canvas

struct PlacementCase {
    const char* name;
    // The spec's position is also the anchored position the test expects to read back, so a case
    // needs no separate field for it.
    RectSpec spec;
    Vec2 local;      // Transform local position (reference pixels, from the canvas centre)
    Vec2 world;      // Transform world position (screen pixels)
    Rect worldRect;  // screen pixels
};

class RectUnderHalfScreen : public hr::test::UiTest,
                            public ::testing::WithParamInterface<PlacementCase> {};

// A 540 x 960 screen: the canvas is 1080 x 1920 reference pixels at scale 0.5, centred
// at (270, 480).
TEST_P(RectUnderHalfScreen, WorldIsScreenPixelsAndLocalIsReferencePixels) {
    const PlacementCase& c = GetParam();
    setScreen(540, 960);
    auto& canvas = makeCanvas();
    RectTransform& rt = eng::ui::createRect(canvas, c.name, c.spec);
    // Only x and y are compared; the depth is left out.
    expectVec({rt.localPosition().x, rt.localPosition().y}, c.local, "local");
    expectVec({rt.position().x, rt.position().y}, c.world, "world");
    expectRect(rt.worldRect(), c.worldRect, "worldRect");
    // The anchored position comes back as it was given, whatever the anchors, pivot or canvas
    // scale. For the stretched case it is zero, since equal margins leave the rectangle centred.
    expectVec(rt.anchoredPosition(), c.spec.position, "anchoredPosition");
    // Hit tests agree with the rectangle: its centre is in, a point just outside is not.
    Vec2 centre = c.worldRect.center();
    EXPECT_TRUE(rt.containsScreenPoint(centre));
    // The point is one screen pixel left of the rectangle at mid height, so it tests the left edge
    // alone. For "bottomLeftOrigin" that is x = -1, outside the screen, and it must still be a
    // plain miss.
    EXPECT_FALSE(rt.containsScreenPoint({c.worldRect.x - 1, centre.y}));
}

// World is the canvas centre plus local times 0.5. "centred": 270 + 100 * 0.5 = 320 and 480 + 200
// * 0.5 = 580; its 200 x 100 size halves to 100 x 50 around that point. "topRightCorner": local is
// 540 - 20 = 520 and 960 - 20 = 940, which lands at (530, 950), and pivot (1, 1) puts the
// rectangle below and to the left of it. "stretchedWithMargins": each 40 becomes 20 screen pixels,
// leaving 500 x 920.
INSTANTIATE_TEST_SUITE_P(
    Placements, RectUnderHalfScreen,
    ::testing::Values(PlacementCase{"centred",
                                    {.position = {100, 200}, .size = {200, 100}},
                                    {100, 200},
                                    {320, 580},
                                    {270, 555, 100, 50}},
                      PlacementCase{"topRightCorner",
                                    {.anchors = Anchors::topRight(),
                                     .position = {-20, -20},
                                     .size = {100, 100},
                                     .pivot = {1, 1}},
                                    {520, 940},
                                    {530, 950},
                                    {480, 900, 50, 50}},
                      PlacementCase{"stretchedWithMargins",
                                    eng::ui::fill({40, 40, 40, 40}),
                                    {0, 0},
                                    {270, 480},
                                    {20, 20, 500, 920}},
                      PlacementCase{
                          "bottomLeftOrigin",
                          {.anchors = Anchors::bottomLeft(), .size = {200, 200}, .pivot = {0, 0}},
                          {-540, -960},
                          {0, 0},
                          {0, 0, 100, 100}}),
    hr::test::CaseName());

class RectLayout : public hr::test::UiTest {};

TEST_F(RectLayout, AChildFollowsItsParentsMovesAndScaleWhileItsLocalValuesStay) {
    setScreen(540, 960);
    auto& canvas = makeCanvas();
    RectTransform& panel = eng::ui::createRect(canvas, "panel", {.size = {400, 400}});
    RectTransform& child =
        eng::ui::createRect(panel, "child", {.position = {100, 50}, .size = {100, 100}});
    // The panel sits at (270, 480), and the child's (100, 50) counts half on this screen: 270 + 50
    // = 320 and 480 + 25 = 505.
    expectVec({child.position().x, child.position().y}, {320, 505}, "before");

    // The move of (200, -100) is in reference pixels too, so on the screen the panel and its child
    // go by (100, -50).
    panel.setAnchoredPosition({200, -100});
    expectVec({child.position().x, child.position().y}, {420, 455}, "parent moved");
    expectVec({child.localPosition().x, child.localPosition().y}, {100, 50}, "local kept");
    expectVec(child.anchoredPosition(), {100, 50}, "anchored kept");

    // The panel's centre is now (370, 430). The child's offset is doubled by the panel and halved
    // by the canvas, so (100, 50) counts in full: 370 + 100 = 470 and 430 + 50 = 480.
    panel.setLocalScale({2, 2, 1});
    expectVec({child.position().x, child.position().y}, {470, 480}, "parent scaled");
    // 100 reference pixels, times 2 (panel) times 0.5 (canvas).
    expectRect(child.worldRect(), {420, 430, 100, 100}, "scaled rect");
}

TEST_F(RectLayout, LocalPositionIsTheTruthAndAnchorsKeepTheirRelationWhenTheParentResizes) {
    auto& canvas = makeCanvas();
    RectTransform& panel = eng::ui::createRect(canvas, "panel", {.size = {400, 400}});
    RectTransform& corner = eng::ui::createRect(panel, "corner", {.anchors = Anchors::topRight()});
    // The first two margins are both horizontal: the band loses 20 of the panel's width and none
    // of its height.
    RectTransform& band = eng::ui::createRect(panel, "band", eng::ui::fill({10, 10, 0, 0}));

    // The anchor is the panel's top right corner, (200, 200) from its centre, so an anchored -50
    // is local 150 on both axes.
    corner.setAnchoredPosition({-50, -50});
    EXPECT_EQ(corner.localPosition(), (Vec3{150, 150, 0}));
    corner.transform().setLocalPosition({10, 20, 0});  // a write that bypasses the rectangle
    // The anchored position is local minus anchor, 10 - 200 = -190 and 20 - 200 = -180. It must
    // reflect the direct write at once, with no stale copy of the earlier -50.
    expectVec(corner.anchoredPosition(), {-190, -180}, "derived from the local position");

    // On a resize the anchored position is held and the local one recomputed. The corner anchor
    // moves from x 200 to x 300, so local x becomes 300 - 190 = 110, while y stays 20 because the
    // height is unchanged.
    panel.setSizeDelta({600, 400});
    expectVec(corner.anchoredPosition(), {-190, -180}, "anchored kept through the resize");
    EXPECT_EQ(corner.localPosition(), (Vec3{110, 20, 0}));
    // The band's width follows the panel: 600 less the two margins of 10 is 580.
    expectVec(band.size(), {580, 400}, "stretched child resized");
    expectVec(band.anchoredPosition(), {0, 0}, "stretched child centred");
}

TEST_F(RectLayout, ANewParentKeepsTheLocalPositionAndDerivesTheAnchoredOne) {
    auto& canvas = makeCanvas();
    RectTransform& a = eng::ui::createRect(canvas, "a", {.size = {400, 400}});
    RectTransform& b = eng::ui::createRect(canvas, "b", {.size = {200, 200}});
    RectTransform& item =
        eng::ui::createRect(a, "item", {.anchors = Anchors::topRight(), .position = {-10, -10}});
    EXPECT_EQ(item.localPosition(), (Vec3{190, 190, 0}));
    // A change of parent works the other way round from a resize: the local position is held and
    // the anchored one recomputed. In a the corner is at 200, so -10 gives 190; in b it is at 100,
    // so the same 190 reads as 90.
    item.object().setParent(&b.object(), false);
    EXPECT_EQ(item.localPosition(), (Vec3{190, 190, 0}));
    expectVec(item.anchoredPosition(), {90, 90}, "against b's corner at (100, 100)");
}

struct SizeCase {
    const char* name;
    RectSpec spec;
    Axis axis;
    float size;
    Vec2 wantSize;
    // The size delta is the size minus the span between the anchors on each axis. It equals the
    // size when the anchors meet in a point and is negative when a stretched rectangle is smaller
    // than its parent.
    Vec2 wantSizeDelta;
};

class SizeWithCurrentAnchors : public hr::test::UiTest,
                               public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeWithCurrentAnchors, ChangesSizeDeltaOnlyOnThatAxis) {
    const SizeCase& c = GetParam();
    auto& canvas = makeCanvas();  // 1080 x 1920 reference pixels
    RectTransform& rt = eng::ui::createRect(canvas, c.name, c.spec);
    // Read before the resize and compared after it, so the test does not depend on how the spec's
    // position was turned into an anchored one.
    Vec2 anchoredBefore = rt.anchoredPosition();
    rt.setSizeWithCurrentAnchors(c.axis, c.size);
    expectVec(rt.size(), c.wantSize, "size");
    expectVec(rt.sizeDelta(), c.wantSizeDelta, "sizeDelta");
    expectVec(rt.anchoredPosition(), anchoredBefore, "anchoredPosition");
    // The anchors are compared exactly: the requested size must be reached through the size delta
    // and never by moving an anchor.
    EXPECT_EQ(rt.anchorMin(), c.spec.anchors.min);
    EXPECT_EQ(rt.anchorMax(), c.spec.anchors.max);
}

// "stretchedWidth" spans the 1080 wide canvas, so a width of 540 needs a delta of 540 - 1080 =
// -540. "stretchedHeight" likewise gets 960 - 1920 = -960. "bandHeight" stretches across the width
// only: its width stays 1080 - 80 = 1000, and since its vertical anchors coincide, the height
// delta is simply 200.
INSTANTIATE_TEST_SUITE_P(Cases, SizeWithCurrentAnchors,
                         ::testing::Values(SizeCase{"pointWidth",
                                                    {.position = {30, 40}, .size = {100, 100}},
                                                    Axis::Horizontal,
                                                    300,
                                                    {300, 100},
                                                    {300, 100}},
                                           SizeCase{"stretchedWidth",
                                                    {.anchors = Anchors::stretch(), .size = {0, 0}},
                                                    Axis::Horizontal,
                                                    540,
                                                    {540, 1920},
                                                    {-540, 0}},
                                           SizeCase{"stretchedHeight",
                                                    {.anchors = Anchors::stretch(), .size = {0, 0}},
                                                    Axis::Vertical,
                                                    960,
                                                    {1080, 960},
                                                    {0, -960}},
                                           SizeCase{"bandHeight",
                                                    {.anchors = Anchors::stretchWidth(0.5f),
                                                     .position = {0, 100},
                                                     .size = {-80, 50}},
                                                    Axis::Vertical,
                                                    200,
                                                    {1000, 200},
                                                    {-80, 200}}),
                         hr::test::CaseName());

TEST_F(RectLayout, TheCanvasFollowsScreenChangesAndChildrenKeepTheirAnchors) {
    auto& canvas = makeCanvas();
    RectTransform& corner = eng::ui::createRect(
        canvas, "corner",
        {.anchors = Anchors::topRight(), .position = {-20, -20}, .pivot = {1, 1}});
    RectTransform& full = eng::ui::createPanel(canvas, "full");
    // With pivot (1, 1) the position is the rectangle's own top right corner, 20 in from the
    // canvas edges: 1080 - 20 = 1060 and 1920 - 20 = 1900.
    expectVec({corner.position().x, corner.position().y}, {1060, 1900}, "reference screen");

    setScreen(540, 960);
    // The step gives the canvas a frame in which to take up the new screen size. The positions are
    // read only after it.
    step();
    expectVec({corner.position().x, corner.position().y}, {530, 950}, "half screen");
    expectRect(full.worldRect(), {0, 0, 540, 960}, "full panel, half screen");

    setScreen(1080, 2400);
    step();
    // The width ratio is 1 and the height ratio 2400 / 1920 = 1.25, so the scale is the root of
    // 1.25. The 20 pixel inset grows to about 22.4, which puts the corner near (1057.6, 2377.6).
    float s = std::sqrt(1.25f);
    expectVec({corner.position().x, corner.position().y}, {1080 - 20 * s, 2400 - 20 * s},
              "tall screen");
    expectRect(full.worldRect(), {0, 0, 1080, 2400}, "full panel, tall screen");
    // Two screen changes later the anchored position still has its first value, so the resizes add
    // no drift.
    expectVec(corner.anchoredPosition(), {-20, -20}, "anchored kept");
}

TEST_F(RectLayout, WithoutACanvasARectangleIsAPlainLayout) {
    RectTransform& root =
        eng::ui::createRect(engine, "root", {.position = {5, 6}, .size = {200, 100}});
    // With no canvas there is no scale, so one unit is one world unit. The child is 200 - 20 by
    // 100 - 20, and centred on the root at (5, 6) it starts at 5 - 90 = -85 and 6 - 40 = -34.
    RectTransform& child = eng::ui::createRect(root, "child", eng::ui::fill({10, 10, 10, 10}));
    EXPECT_EQ(root.localPosition(), (Vec3{5, 6, 0}));
    expectVec(root.size(), {200, 100}, "root size is its sizeDelta");
    expectVec(child.size(), {180, 80}, "child stretched inside");
    expectRect(child.worldRect(), {-85, -34, 180, 80}, "world = the root's space");
}

struct BadValueCase {
    const char* name;
    // This is a plain function pointer, so the lambdas in the table cannot capture anything. They
    // can use kNaN and kInf because those are constants at namespace scope.
    void (*apply)(RectTransform&);
};

class RectRefusesBadValues : public hr::test::UiTest,
                             public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(RectRefusesBadValues, WithAWarningAndNoChange) {
    auto& canvas = makeCanvas();
    // The starting values are all different and none is zero, so a setter that reset a field or
    // swapped two would not pass as "no change".
    RectTransform& rt = eng::ui::createRect(canvas, "r", {.position = {1, 2}, .size = {30, 40}});
    // The placement and the local position are both saved, because a bad value could spoil one
    // while the other still looked right.
    RectTransform::Placement before = rt.placement();
    Vec3 localBefore = rt.localPosition();
    // The capture starts after the rectangle is built, so the warning it finds comes from the call
    // under test.
    eng::LogCapture logs;
    GetParam().apply(rt);
    EXPECT_TRUE(logs.contains("refused", eng::LogLevel::Warning));
    // A NaN that got through would fail here as well, because NaN is not equal even to itself.
    EXPECT_EQ(rt.placement(), before);
    EXPECT_EQ(rt.localPosition(), localBefore);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(Values, RectRefusesBadValues,
                         ::testing::Values(BadValueCase{"nanAnchoredPosition",
                                                        [](RectTransform& r) {
                                                            r.setAnchoredPosition({kNaN, 0});
                                                        }},
                                           BadValueCase{"infiniteSize",
                                                        [](RectTransform& r) {
                                                            // Only the width is bad. The whole pair must be
                                                            // refused, so the valid height of 1 may not be
                                                            // stored either.
                                                            r.setSizeDelta({kInf, 1});
                                                        }},
                                           BadValueCase{"nanAnchor",
                                                        [](RectTransform& r) {
                                                            // The minimum is valid and the maximum is not.
                                                            // Neither may change, or the rectangle would end up
                                                            // with half of a new anchor pair.
                                                            r.setAnchors({0, 0}, {kNaN, 1});
                                                        }},
                                           BadValueCase{"nanPivot",
                                                        [](RectTransform& r) {
                                                            r.setPivot({kNaN, kNaN});
                                                        }},
                                           BadValueCase{"nanSizeWithAnchors",
                                                        [](RectTransform& r) {
                                                            r.setSizeWithCurrentAnchors(
                                                                Axis::Vertical, kNaN);
                                                        }},
                                           BadValueCase{"nanLocalPosition",
                                                        [](RectTransform& r) {
                                                            // The local position is guarded too, not only the
                                                            // layout setters. One bad component out of three is
                                                            // enough to refuse the write.
                                                            r.setLocalPosition({0, kNaN, 0});
                                                        }}),
                         hr::test::CaseName());

}  // namespace
