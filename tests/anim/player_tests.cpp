// The animation player on a small rig, headless on the virtual clock (1/60 s frames):
// queued play, events at their times, speed and time scale, and names it does not know.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::ClipBuilder;
using eng::Vec3;

// Writes down every event handler call it gets, with the hand's height at that moment.
struct Recorder : eng::Component {
    struct Call {
        std::string name, payload;
        std::uint64_t frame;
        float handY;
    };
    std::vector<Call> calls;
    std::vector<std::string> known{"aimed", "release", "over", "tick", "again"};
    std::function<void(const std::string&)> onCall;

    bool OnMessage(std::string_view name, std::string_view payload) override {
        if (std::find(known.begin(), known.end(), name) == known.end()) return false;
        eng::Transform* hand = transform().find("Arm/Hand");
        calls.push_back({std::string(name), std::string(payload), engine().time().frameCount(),
                         hand ? hand->localPosition().y : 0.0f});
        if (onCall) onCall(std::string(name));
        return true;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& c : calls)
            n.push_back(c.name);
        return n;
    }
};

class AnimationPlayer : public hr::test::SceneTest {
protected:
    AnimationPlayer() {
        eng::Object& rig = engine.createObject("Rig");
        eng::Object& arm = engine.createObject("Arm", &rig);
        engine.createObject("Hand", &arm);
        anim = &rig.addComponent<eng::Animation>();
        rec = &rig.addComponent<Recorder>();
        // "aim": 0.5 s, the hand rises from 0 to 1; an event at 0.5.
        anim->addClip(ClipBuilder("aim")
                          .position("Arm/Hand", {{0, {0, 0, 0}}, {0.5f, {0, 1, 0}}})
                          .rotation("Arm", {{0, {0, 0, 0}}, {0.5f, {0, 0, -60}}})
                          .event(0.5f, "aimed")
                          .build());
        // "fire": 0.6 s, the hand sweeps from 1 to 3; release at 0.2, over at the end.
        anim->addClip(ClipBuilder("fire")
                          .position("Arm/Hand", {{0, {0, 1, 0}}, {0.6f, {0, 3, 0}}})
                          .event(0.2f, "release", "strong")
                          .event(0.6f, "over")
                          .build());
        hand = &rig.transform().find("Arm/Hand")->object();
    }

    float clipTime(const char* name) { return anim->state(name)->time(); }
    void setFrameSeconds(double s) {
        dynamic_cast<eng::VirtualClock&>(engine.clock()).setFrameSeconds(s);
    }

    eng::Animation* anim = nullptr;
    Recorder* rec = nullptr;
    eng::Object* hand = nullptr;
};

TEST_F(AnimationPlayer, QueuedClipsPlayInTurnAndEachEventFiresOnceAtItsTime) {
    ASSERT_EQ(anim->clipCount(), 2);
    EXPECT_TRUE(anim->playQueued("aim"));  // nothing plays: starts at once
    EXPECT_TRUE(anim->playQueued("fire"));
    EXPECT_TRUE(anim->isPlaying("aim"));
    EXPECT_EQ(anim->queuedCount(), 1);
    const std::uint64_t start = engine.time().frameCount();

    step(29);  // 29/60 s: "aim" not yet done
    EXPECT_TRUE(anim->isPlaying("aim"));
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_NEAR(hand->transform().localPosition().y, 29.0f / 30.0f, 1e-4f);

    step(1);  // 30/60 = 0.5 s: "aim" ends, "aimed" fires, "fire" starts with nothing left over
    ASSERT_EQ(rec->names(), (std::vector<std::string>{"aimed"}));
    EXPECT_EQ(rec->calls[0].frame, start + 30);
    EXPECT_TRUE(anim->isPlaying("fire"));
    EXPECT_EQ(anim->queuedCount(), 0);

    step(12);  // 0.2 s into "fire": release
    ASSERT_EQ(rec->names(), (std::vector<std::string>{"aimed", "release"}));
    EXPECT_EQ(rec->calls[1].frame, start + 42);
    EXPECT_EQ(rec->calls[1].payload, "strong");

    step(24);  // 0.6 s: over, and nothing plays any more
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"aimed", "release", "over"}));
    EXPECT_EQ(rec->calls[2].frame, start + 66);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(hand->transform().localPosition().y, 3, 1e-5f);  // holds the last pose

    step(60);
    EXPECT_EQ(rec->calls.size(), 3u);  // nothing fires twice
}

TEST_F(AnimationPlayer, AFrameSpanningTwoEventsFiresBothInOrderEachAtItsOwnPose) {
    anim->play("aim");
    anim->playQueued("fire");
    setFrameSeconds(0.15);
    step(3);  // "aim" at 0.45
    EXPECT_TRUE(rec->calls.empty());
    // One 0.3 s frame: the rest of "aim" (its event at 0.5), then 0.25 s of "fire", which
    // covers its release at 0.2; "over" at 0.6 is still ahead.
    setFrameSeconds(0.3);
    step(1);
    ASSERT_EQ(rec->names(), (std::vector<std::string>{"aimed", "release"}));
    EXPECT_EQ(rec->calls[0].frame, rec->calls[1].frame);
    EXPECT_NEAR(rec->calls[0].handY, 1, 1e-5f);                      // aim's end pose
    EXPECT_NEAR(rec->calls[1].handY, 1 + 2 * (0.2f / 0.6f), 1e-4f);  // fire's pose at 0.2
    EXPECT_NEAR(clipTime("fire"), 0.25f, 1e-4f);  // the left-over 0.25 s went to "fire"
    EXPECT_NEAR(hand->transform().localPosition().y, 1 + 2 * (0.25f / 0.6f), 1e-4f);

    anim->advance(1.0f);  // far past the end in one go: "over" once, and stop
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"aimed", "release", "over"}));
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationPlayer, TimingOfEventsDoesNotDependOnTheFrameRate) {
    // The same chain at 30 and 60 frames per second reaches "over" after the same time.
    for (double fps : {60.0, 30.0, 24.0}) {
        setFrameSeconds(1.0 / fps);
        rec->calls.clear();
        anim->play("aim");
        anim->playQueued("fire");
        int frames = 0;
        ASSERT_TRUE(runUntil(
            [&] {
                ++frames;
                return !anim->isPlaying();
            },
            600));
        EXPECT_EQ(rec->names(), (std::vector<std::string>{"aimed", "release", "over"})) << fps;
        EXPECT_EQ(frames, static_cast<int>(std::ceil(1.1 * fps - 1e-6))) << fps;
    }
}

TEST_F(AnimationPlayer, SpeedScalesAClipAndSpeedZeroOrTimeScaleZeroHoldsIt) {
    anim->play("aim");
    step(6);  // 0.1 s
    EXPECT_NEAR(clipTime("aim"), 0.1f, 1e-5f);

    anim->state("aim")->setSpeed(0);
    const Vec3 held = hand->transform().localPosition();
    step(120);
    EXPECT_TRUE(anim->isPlaying("aim"));
    EXPECT_NEAR(clipTime("aim"), 0.1f, 1e-5f);
    EXPECT_EQ(hand->transform().localPosition(), held);
    EXPECT_TRUE(rec->calls.empty());

    anim->state("aim")->setSpeed(2);
    engine.time().setTimeScale(0);
    step(120);
    EXPECT_TRUE(anim->isPlaying("aim"));
    EXPECT_NEAR(clipTime("aim"), 0.1f, 1e-5f);
    EXPECT_TRUE(rec->calls.empty());

    engine.time().setTimeScale(1);
    step(6);  // 0.1 s at speed 2
    EXPECT_NEAR(clipTime("aim"), 0.3f, 1e-5f);
    step(6);  // 0.1 s more reaches the end at 0.5
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"aimed"}));
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationPlayer, BadSpeedsAreRefusedAndTheSpeedStays) {
    eng::AnimationState* s = anim->state("fire");
    s->setSpeed(1.5f);
    eng::LogCapture log;
    for (float bad : {-1.0f, std::nanf(""), INFINITY})
        s->setSpeed(bad);
    EXPECT_FLOAT_EQ(s->speed(), 1.5f);
    EXPECT_EQ(log.count("refused", eng::LogLevel::Warning), 3);
}

TEST_F(AnimationPlayer, PlayRestartsAndClearsTheQueueStopEndsEverything) {
    anim->play("fire");
    anim->playQueued("aim");
    step(15);  // 0.25 s: past release
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"release"}));

    anim->play("fire");  // from the start again, the queued "aim" dropped
    EXPECT_EQ(anim->queuedCount(), 0);
    EXPECT_FLOAT_EQ(clipTime("fire"), 0);
    step(40);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"release", "release", "over"}));
    EXPECT_FALSE(anim->isPlaying());

    anim->play("aim");
    anim->playQueued("fire");
    anim->stop();
    step(60);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(rec->calls.size(), 3u);
}

TEST_F(AnimationPlayer, AHandlerThatPlaysAClipTakesOverFromThatMoment) {
    // At the release the handler starts "aim" again; the rest of "fire" never plays.
    rec->onCall = [&](const std::string& name) {
        if (name == "release") anim->play("aim");
    };
    anim->play("fire");
    anim->advance(0.3f);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"release"}));
    EXPECT_TRUE(anim->isPlaying("aim"));
    anim->advance(0.5f);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"release", "aimed"}));
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationPlayer, ZeroLengthClipsQueuedFromTheirOwnHandlerCannotHoldTheFrame) {
    anim->addClip(ClipBuilder("blink").event(0, "again").build());
    rec->onCall = [&](const std::string& name) {
        if (name == "again") anim->playQueued("blink");
    };
    anim->play("blink");
    step(1);
    step(1);
    // Each frame plays only what was queued when it began: one blink per frame.
    EXPECT_EQ(rec->calls.size(), 2u);
    EXPECT_TRUE(anim->isPlaying("blink"));
}

TEST_F(AnimationPlayer, UnknownClipHandlerAndChildNamesWarnOnceEachAndPlayGoesOn) {
    eng::LogCapture log;
    EXPECT_FALSE(anim->play("wave"));
    EXPECT_FALSE(anim->playQueued("wave"));
    EXPECT_FALSE(anim->play("wave"));
    EXPECT_EQ(log.count("\"wave\"", eng::LogLevel::Warning), 1);

    anim->addClip(ClipBuilder("odd")
                      .position("Arm/Hand", {{0, {0, 0, 0}}, {0.2f, {0, 2, 0}}})
                      .position("Leg", {{0, {0, 0, 0}}, {0.2f, {0, 2, 0}}})
                      .event(0.05f, "nobodyListens")
                      .event(0.1f, "tick")
                      .build());
    for (int round = 0; round < 2; ++round) {
        anim->play("odd");
        step(15);
    }
    EXPECT_EQ(log.count("\"nobodyListens\"", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("\"Leg\"", eng::LogLevel::Warning), 1);
    EXPECT_EQ(rec->names(), (std::vector<std::string>{"tick", "tick"}));
    EXPECT_NEAR(hand->transform().localPosition().y, 2, 1e-5f);
}

TEST_F(AnimationPlayer, TracksFindTheirChildAgainAfterTheHierarchyChanges) {
    anim->addClip(
        ClipBuilder("grip").position("Arm/Hand/Ball", {{0, {0, 0, 0}}, {1, {0, 5, 0}}}).build());
    eng::LogCapture log;
    anim->play("grip");
    step(3);  // no ball yet: one warning, nothing moves
    EXPECT_EQ(log.count("\"Arm/Hand/Ball\"", eng::LogLevel::Warning), 1);

    eng::Object& ball = engine.createObject("Ball");
    ball.setParent(hand);
    anim->play("grip");
    step(30);
    EXPECT_NEAR(ball.transform().localPosition().y, 2.5f, 1e-4f);

    ball.setParent(nullptr);  // taken out of the hand: the track no longer drives it
    const Vec3 left = ball.transform().localPosition();
    step(10);
    EXPECT_EQ(ball.transform().localPosition(), left);
}

}  // namespace
