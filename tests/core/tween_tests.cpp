// Easing curves at known points, and the tween rules panels rely on.
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Ease;

// The quad rows can be checked by hand: in-out at 0.25 is 2 * 0.25² = 0.125, at 0.75 it is 1 - 2 *
// 0.25² = 0.875, and out at 0.25 is 1 - 0.75² = 0.4375. Values outside 0 to 1 are correct for the
// back curves, so results must not be clamped.
TEST(Ease, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Values worked out by hand from the curves' formulas.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InQuad, 0.5f, 0.25f},
        // In-out back with overshoot 1.70158 (scaled by 1.525 per half): dips below 0
        // early and rises above 1 late.
        {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::InOutBack, 0.75f, 1.0996818f},
        {Ease::OutBack, 0.5f, 1.0876975f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eng::evaluateEase(c.ease, c.t), c.expected, 1e-5)
            << eng::easeName(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveRunsFromZeroToOne) {
    // Walks the enum by number and takes InOutSine as its end. A curve added after that one is not
    // covered until this limit is moved.
    for (int e = 0; e <= static_cast<int>(Ease::InOutSine); ++e) {
        Ease ease = static_cast<Ease>(e);
        EXPECT_NEAR(eng::evaluateEase(ease, 0), 0, 1e-6) << eng::easeName(ease);
        EXPECT_NEAR(eng::evaluateEase(ease, 1), 1, 1e-6) << eng::easeName(ease);
    }
}

class Tweens : public hr::test::SceneTest {};

TEST_F(Tweens, AHalfSecondTweenEndsExactlyOnTargetAfterThirtyFrames) {
    auto& o = engine.createObject("panel");
    o.transform().setLocalPosition({0, 800, 0});
    int completions = 0;
    eng::tween::moveLocal(o.transform(), {540, 960, 0}, 0.5f)
        .setEase(Ease::InOutBack)
        .onComplete([&] { ++completions; });
    // Half a second is 30 frames, so this stops one frame short.
    step(29);
    EXPECT_EQ(completions, 0);
    // Tests only for "not there yet", because the in-out back curve may be past the target at this
    // point.
    EXPECT_NE(o.transform().localPosition(), (eng::Vec3{540, 960, 0}));
    step();
    EXPECT_EQ(completions, 1);
    // Exact equality, not a tolerance: the last frame has to land on the target itself, free of
    // rounding from the curve.
    EXPECT_EQ(o.transform().localPosition(), (eng::Vec3{540, 960, 0}));
    // Further frames must not report completion again, and the finished tween must have left the
    // active list.
    step(10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(Tweens, GameTimeTweensFollowTheTimeScale) {
    auto& o = engine.createObject("picture");
    eng::tween::scale(o.transform(), {2, 2, 2}, 1.0f);  // 1 game second
    engine.time().setTimeScale(1.4f);
    step(42);  // 42 frames * 1.4 / 60 = 0.98 s
    EXPECT_LT(o.transform().localScale().x, 2.0f);
    // The 43rd frame brings the total to about 1.003 s. The surplus must not push the scale beyond
    // its target.
    step(1);
    EXPECT_FLOAT_EQ(o.transform().localScale().x, 2.0f);
}

TEST_F(Tweens, DefaultEaseIsInOutQuad) {
    auto& o = engine.createObject("x");
    auto& t = eng::tween::moveLocal(o.transform(), {1, 0, 0}, 1.0f);
    EXPECT_EQ(t.ease(), Ease::InOutQuad);
    // 15 of 60 frames is t = 0.25, where in-out quad gives 2 * 0.25² = 0.125. A linear tween would
    // stand at 0.25, so the value tells them apart.
    step(15);  // a quarter of the way
    EXPECT_NEAR(o.transform().localPosition().x, 0.125f, 1e-4);
}

TEST_F(Tweens, ADestroyedTargetEndsSilently) {
    auto& o = engine.createObject("dialog");
    bool completed = false;
    eng::tween::moveLocal(o.transform(), {1, 0, 0}, 0.2f).onComplete([&] { completed = true; });
    // 3 of the tween's 12 frames, so the target disappears in mid-flight.
    step(3);
    engine.destroy(&o);
    step(30);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.tweens().activeCount(), 0);
}

TEST_F(Tweens, AResourceTargetEndsSilentlyWhenReleased) {
    struct Tinted {
        float alpha = 1;
    };
    auto res = std::make_shared<Tinted>();
    // The accessors capture this plain pointer because a captured shared pointer would keep the
    // resource alive, and the tween would never see it released. The weak pointer passed to the
    // tween is what tells it to stop, and the accessors must not be called after that.
    Tinted* raw = res.get();
    bool completed = false;
    engine.tweens()
        .to<float>(
            std::weak_ptr<const void>(res), [raw] { return raw->alpha; },
            [raw](float a) { raw->alpha = a; }, 0.0f, 1.0f)
        .onComplete([&] { completed = true; });
    // Half of the one-second fade, so the value lies strictly between its two ends.
    step(30);
    EXPECT_GT(res->alpha, 0.0f);
    EXPECT_LT(res->alpha, 1.0f);
    // Drops the last strong reference, which makes the tween's weak pointer expire.
    res.reset();
    step(60);
    EXPECT_FALSE(completed);
}

TEST_F(Tweens, KillStopsWithoutCompletion) {
    auto& o = engine.createObject("x");
    bool completed = false;
    // Keeps the id and not the tween, since kill finds its target by id.
    auto id = eng::tween::moveLocal(o.transform(), {1, 0, 0}, 0.2f)
                  .onComplete([&] { completed = true; })
                  .id();
    step(2);
    engine.tweens().kill(id);
    // Read after the kill. The object must stay where it was stopped, neither jumping to the
    // target nor returning to the start.
    float x = o.transform().localPosition().x;
    step(30);
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(o.transform().localPosition().x, x);
}

TEST_F(Tweens, ACompletionMayStartTheNextTween) {
    auto& o = engine.createObject("x");
    int stage = 0;
    // The callback starts a tween while the finished one is still reporting, so the set of tweens
    // has to accept additions at that moment.
    eng::tween::moveLocal(o.transform(), {1, 0, 0}, 0.1f).onComplete([&] {
        stage = 1;
        eng::tween::moveLocal(o.transform(), {2, 0, 0}, 0.1f).onComplete([&] { stage = 2; });
    });
    step(6);
    EXPECT_EQ(stage, 1);
    // 0.1 s is 6 frames, and the second tween needs exactly 6 more, so no frame is lost or gained
    // in the handover.
    step(6);
    EXPECT_EQ(stage, 2);
    EXPECT_FLOAT_EQ(o.transform().localPosition().x, 2);
}

}  // namespace
