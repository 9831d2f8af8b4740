// Building UI from code and from scene builders, and the tweens panels use to slide in.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::Ease;
using eng::Vec3;

class UiTweens : public hr::test::UiTest {};

TEST_F(UiTweens, ASlideInEndsAtTheScreenCentreInRealTimeAndParksAgain) {
    setScreen(1081, 1920);  // an odd width: the centre is 1081 div 2 = 540
    auto& canvas = makeCanvas();
    auto& panel = eng::ui::createPanel(canvas, "pass");
    auto& bg = eng::ui::createImage(panel, "bg", {.size = {900, 700}});
    eng::RectTransform& rect = bg.rectTransform();
    rect.setLocalPosition({0, 800, 0});
    engine.time().setTimeScale(0);  // a paused game: the tween still runs

    const auto& screen = engine.screen();
    // The halving is done on whole numbers before the conversion to float. Halving as floats would
    // give 540.5 and miss the 540 checked below.
    Vec3 centre{float(screen.width / 2), float(screen.height / 2), 0};
    int completions = 0;
    // With the time scale at 0, setRealtime is what lets this tween advance. The target is a world
    // position in screen pixels, unlike the local one moveRectLocal takes.
    eng::tween::moveRect(rect, centre, 0.5f).setEase(Ease::InOutBack).setRealtime().onComplete([&] {
        ++completions;
    });
    step(15);
    // The x distance is only half a pixel, from the canvas centre at 540.5 to 540, so the
    // comparison is exact: any tolerance near 1 would hide an unfinished move.
    EXPECT_NE(rect.position().x, centre.x);
    step(15);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(rect.position().x, 540, 1e-3);
    EXPECT_NEAR(rect.position().y, 960, 1e-3);
    // The rectangle's centre equals its position because the default pivot is the middle.
    EXPECT_NEAR(rect.worldRect().center().x, 540, 1e-3);

    rect.setLocalPosition({0, 800, 0});
    EXPECT_EQ(rect.localPosition(), (Vec3{0, 800, 0}));
}

TEST_F(UiTweens, EndSilentlyWhenTheirObjectGoes) {
    auto& canvas = makeCanvas();
    auto& box = eng::ui::createImage(canvas, "dialog", {.position = {0, -600}});
    bool completed = false;
    eng::tween::moveRectLocal(box.rectTransform(), {0, 0, 0}, 0.5f)
        .setEase(Ease::OutQuad)
        .onComplete([&] { completed = true; });
    eng::tween::fade(box, 0, 0.5f);
    step(10);
    EXPECT_GT(box.rectTransform().localPosition().y, -600);
    EXPECT_LT(box.color.a, 1);
    engine.destroy(&box.object());
    // About 20 steps of the 0.5 s were left at the destroy, so a tween that survived would have
    // finished and set the flag. box is not read after the destroy.
    step(40);
    EXPECT_FALSE(completed);
    // The count covers the fade as well, which has no callback to betray it.
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(UiTweens, AnchoredMovesAndColoursReachTheirEnds) {
    auto& canvas = makeCanvas();
    auto& label = eng::ui::createText(canvas, "label", {.anchors = eng::ui::Anchors::top()}, "Go");
    eng::tween::moveAnchored(label.rectTransform(), {0, -200}, 0.2f);
    eng::tween::color(label, eng::Color::black(), 0.2f);
    // At 60 frames a second 0.2 s is 12 frames, and the 13th is a spare. The checks are exact, so
    // a tween must write its end value and not just come near it.
    step(13);
    EXPECT_EQ(label.rectTransform().anchoredPosition(), (eng::Vec2{0, -200}));
    EXPECT_EQ(label.color, eng::Color::black());

    eng::LogCapture logs;
    // The capture already exists when the NaN move is requested. The label must still be at the
    // earlier end after a full duration of frames.
    eng::tween::moveAnchored(label.rectTransform(), {std::nanf(""), 0}, 0.2f);
    step(13);
    EXPECT_TRUE(logs.contains("refused", eng::LogLevel::Warning));
    EXPECT_EQ(label.rectTransform().anchoredPosition(), (eng::Vec2{0, -200}));
}

class Builders : public hr::test::UiTest {};

TEST_F(Builders, AButtonWithALabelIsClickableAndTheLabelDoesNotShadowIt) {
    auto& canvas = makeCanvas();
    // The fixture already has a system, so the call must hand back that one and not add a second.
    EXPECT_EQ(&eng::ui::ensureEventSystem(engine), &system);
    auto& button = eng::ui::createButton(
        canvas, "continue",
        {.anchors = eng::ui::Anchors::bottom(), .position = {0, 200}, .size = {400, 140}}, nullptr,
        "Continue");
    auto* label = button.object().findChild("Text");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<eng::Text>()->text, "Continue");
    EXPECT_FALSE(label->getComponent<eng::Text>()->raycastTarget);
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    // Anchored to the bottom with 200 up, the button spans x 340..740 and y 130..270. The tap
    // lands on its middle, where the label could get in the way.
    input.tap({540, 200});
    step(2);
    EXPECT_EQ(clicks, 1);
}

// The message dialog's showing procedure, on engine pieces: a copy of a template under a
// panel, placed at the panel's origin, sized to the screen with its anchors as they are,
// its box sliding to its centre.
TEST_F(Builders, ADialogCopyIsSizedToTheScreenAndItsBoxSlidesIn) {
    auto& canvas = makeCanvas();
    auto& panel = eng::ui::createPanel(canvas, "store");
    eng::Prefab dialogTemplate("dialog", [](eng::Engine& e) -> eng::Object& {
        auto& root = eng::ui::createRect(e, "dialog", {.size = {600, 400}});
        eng::ui::createImage(root, "box", {.position = {0, -700}, .size = {800, 300}});
        // The text goes inside the box, so the box has to be created first for findChild to return
        // it.
        eng::ui::createText(root.object().findChild("box")->transform().object(), "message",
                            eng::ui::fill(), "Not enough coins!");
        return root.object();
    });
    eng::Object& copy = engine.instantiate(dialogTemplate, &panel.object());
    auto& root = *copy.getComponent<eng::RectTransform>();
    copy.transform().setLocalScale({1, 1, 1});
    copy.transform().setLocalPosition({0, 0, 0});
    // The root's anchors are a single point, so its size becomes exactly the value given. Screen
    // pixels can be passed as they are because the canvas scale is 1 on a 1080 x 1920 screen.
    root.setSizeWithCurrentAnchors(eng::Axis::Horizontal, float(engine.screen().width));
    root.setSizeWithCurrentAnchors(eng::Axis::Vertical, float(engine.screen().height));
    EXPECT_EQ(root.worldRect(), (eng::Rect{0, 0, 1080, 1920}));

    auto& box = *copy.findChild("box")->getComponent<eng::RectTransform>();
    eng::tween::moveRectLocal(box, {0, 0, 0}, 0.5f).setEase(Ease::OutQuad).setRealtime();
    step(30);
    EXPECT_EQ(box.localPosition(), (Vec3{0, 0, 0}));
    EXPECT_EQ(box.worldRect().center(), (eng::Vec2{540, 960}));
}

TEST_F(Builders, SceneBuildersUseThemAndASceneChangeForgetsTheSelection) {
    int clicks = 0;
    engine.registerScene("Menu", [&](eng::Engine& e) {
        auto& canvas = eng::ui::createCanvas(e, "Canvas");
        auto& start =
            eng::ui::createButton(canvas, "start", {.size = {400, 140}}, nullptr, "Start");
        start.onClick.add([&] { ++clicks; });
    });
    engine.registerScene("Empty", [](eng::Engine&) {});
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    input.tap({540, 960});
    step(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(system.selected(), nullptr);
    ASSERT_TRUE(engine.loadSceneNow("Empty"));
    // There is no step between the load and these checks: the system outlives the scene and must
    // drop its selection, graphics and canvases during the load itself.
    EXPECT_EQ(system.selected(), nullptr);
    EXPECT_TRUE(system.graphics().empty());
    EXPECT_TRUE(system.canvases().empty());
}

TEST(UiEventSystemStart, ComponentsMadeBeforeTheSystemAreFound) {
    // This test makes its own engine because the fixture's already has an event system, and here
    // the canvas and picture must exist before it.
    eng::Engine e(hr::test::headlessConfig());
    eng::Object& root = e.createObject("Canvas");
    root.addComponent<eng::RectTransform>();
    root.addComponent<eng::Canvas>();
    eng::Object& pic = e.createObject("picture", &root);
    pic.addComponent<eng::RectTransform>();
    pic.addComponent<eng::Image>();
    eng::UiEventSystem& system = eng::ui::ensureEventSystem(e);
    EXPECT_EQ(system.canvases().size(), 1u);
    EXPECT_EQ(system.raycast({540, 960}), &pic);
    EXPECT_EQ(system.raycast({10, 10}), nullptr);
}

}  // namespace
