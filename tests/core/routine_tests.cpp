// The routine rules the game's clocks, countdowns and dialogs rely on.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/tween/transform_tweens.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Component;
using eng::NextFrame;
using eng::Routine;
using eng::WaitRealSeconds;
using eng::WaitSeconds;
using eng::WaitUntil;

// Carries no behaviour: routines are started on a component, so an empty one is enough to own
// them.
struct Host : Component {};

class Routines : public hr::test::SceneTest {
protected:
    // Creates the owner on the first call and hands back the same one afterwards, so routines
    // started by separate calls share one object. The pointer is not cleared when that object is
    // destroyed, so a test that destroys it must not call this again.
    Host& host() {
        if (!host_) host_ = &engine.createObject("host").addComponent<Host>();
        return *host_;
    }
    // Frames run until `flag` became true, or -1.
    int framesUntil(const bool& flag, int limit = 1000) {
        // Steps before it looks at the flag, so the count starts at 1 and a flag that is already
        // true still costs one frame.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (flag) return i;
        }
        return -1;
    }
    Host* host_ = nullptr;
};

// The coroutine keeps `done` as a reference, so the caller's variable has to outlive the routine.
Routine waitThenSet(float seconds, bool& done) {
    co_await WaitSeconds(seconds);
    done = true;
}

// One wait of (time scale x 0.5) game seconds: half a real second at any running speed.
Routine scaledWait(eng::Engine& e, bool& done) {
    // The scale is read once, when the wait is created. At 1.4 this asks for 0.7 game seconds, and
    // frames of 1.4 / 60 game seconds use that up in 30 frames.
    co_await WaitSeconds(e.time().timeScale() * 0.5f);
    done = true;
}

TEST_F(Routines, ScaledWaitLastsTheSameRealTimeAtEverySpeed) {
    struct Case {
        float scale;
        int frames;  // at 60 frames per real second
    };
    for (Case c : {Case{1.0f, 30}, Case{1.4f, 30}, Case{2.0f, 30}, Case{0.5f, 30}}) {
        engine.time().setTimeScale(c.scale);
        // Local to one pass, which works because the routine sets it and ends before framesUntil
        // returns the expected count.
        bool done = false;
        host().StartRoutine(scaledWait(engine, done));
        EXPECT_EQ(framesUntil(done), c.frames) << "time scale " << c.scale;
    }
}

TEST_F(Routines, GameSecondsFollowTheTimeScale) {
    engine.time().setTimeScale(1.4f);
    bool done = false;
    host().StartRoutine(waitThenSet(0.7f, done));  // 0.7 game s = 0.5 real s at 1.4
    EXPECT_EQ(framesUntil(done), 30);

    engine.time().setTimeScale(1.0f);
    // Must be cleared before the second routine starts, or framesUntil would see the old result
    // and return 1.
    done = false;
    host().StartRoutine(waitThenSet(1.0f, done));
    EXPECT_EQ(framesUntil(done), 60);
}

TEST_F(Routines, ZeroWaitAndNextFrameEndOnTheNextFrame) {
    bool zero = false, next = false;
    host().StartRoutine(waitThenSet(0.0f, zero));
    // The lambda captures nothing and takes the flag as a parameter on purpose. Parameters are
    // kept in the coroutine's frame, while captures live in the closure object, which is gone at
    // the end of this statement, before the routine resumes.
    host().StartRoutine([](bool& flag) -> Routine {
        co_await NextFrame();
        flag = true;
    }(next));
    // Even a wait of zero suspends, so neither flag may be set inside StartRoutine itself.
    EXPECT_FALSE(zero);
    EXPECT_FALSE(next);
    step();
    EXPECT_TRUE(zero);
    EXPECT_TRUE(next);
}

TEST_F(Routines, TimeScaleZeroHoldsGameWaitsWhileRealTimeRuns) {
    bool game = false, real = false;
    // Started at normal speed, but no frame runs before the scale drops to 0, so the whole 0.1 s
    // is still to be waited.
    host().StartRoutine(waitThenSet(0.1f, game));
    host().StartRoutine([](bool& flag) -> Routine {
        co_await WaitRealSeconds(0.5f);
        flag = true;
    }(real));
    auto& mover = engine.createObject("mover");
    eng::tween::moveLocal(mover.transform(), {10, 0, 0}, 0.5f).setRealtime();
    auto& stuck = engine.createObject("stuck");
    eng::tween::moveLocal(stuck.transform(), {10, 0, 0}, 0.5f);

    engine.time().setTimeScale(0);
    // 120 frames are two real seconds, four times what the real-time wait and the real-time tween
    // need.
    step(120);
    EXPECT_FALSE(game) << "a game-time wait stands still at time scale 0";
    EXPECT_TRUE(real);
    EXPECT_FLOAT_EQ(mover.transform().localPosition().x, 10) << "real-time tweens still run";
    EXPECT_FLOAT_EQ(stuck.transform().localPosition().x, 0);

    engine.time().setTimeScale(1);
    // 6 frames at 1/60 s are exactly the 0.1 s asked for: the frames spent at scale 0 neither
    // shortened nor cancelled the wait.
    step(6);
    EXPECT_TRUE(game);
}

TEST_F(Routines, ARoutineRunsAtOnceUpToItsFirstWait) {
    std::vector<int> trace;
    host().StartRoutine([](std::vector<int>& t) -> Routine {
        t.push_back(1);
        co_await NextFrame();
        t.push_back(2);
    }(trace));
    // Checked before any step, so the 1 can only have been pushed during StartRoutine.
    EXPECT_EQ(trace, (std::vector<int>{1}));
    step();
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
}

TEST_F(Routines, DeactivatingTheOwnerStopsItsRoutinesForGood) {
    bool done = false;
    host().StartRoutine(waitThenSet(0.1f, done));
    // Two of the six frames the wait needs, so the routine is suspended midway when its owner goes
    // inactive.
    step(2);
    host().object().setActive(false);
    // Switched back on at once, so the owner is active during every later frame and only a routine
    // that was really ended stays silent.
    host().object().setActive(true);
    step(60);
    EXPECT_FALSE(done);
    // A count of 0 tells an ended routine from one that is merely held back.
    EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(Routines, DisablingOnlyTheComponentDoesNotStopThem) {
    bool done = false;
    host().StartRoutine(waitThenSet(0.1f, done));
    host().setEnabled(false);
    // The wait needs 6 frames; the rest is slack, as only completion matters here.
    step(10);
    EXPECT_TRUE(done);
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectFinishesThatStepThenEnds) {
    std::vector<std::string> trace;
    host().StartRoutine([](Host& h, std::vector<std::string>& t) -> Routine {
        co_await WaitSeconds(0.05f);
        // The routine stops its own owner while it is running. Its frame has to stay alive up to
        // the next co_await, because the following line still uses the `t` parameter.
        h.object().setActive(false);
        t.push_back("after deactivate");  // the panel sets the game state here
        co_await NextFrame();
        t.push_back("never");
    }(host(), trace));
    // The 0.05 s wait ends after 3 frames, which leaves plenty for the second push to show up if
    // the routine were resumed again.
    step(30);
    EXPECT_EQ(trace, (std::vector<std::string>{"after deactivate"}));
    EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(Routines, DestroyingTheOwnerEndsItsRoutinesAndFreesTheirLocals) {
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    // The shared pointer is moved into the coroutine's parameter, leaving the routine's frame as
    // the sole owner of the value. `watch` therefore expires exactly when that frame is destroyed.
    host().StartRoutine([](std::shared_ptr<int> held) -> Routine {
        (void)held;
        std::string label = "a local string that lives across waits";
        // Never returns by itself, so the frame can be released only from outside.
        for (;;)
            co_await WaitSeconds(1.0f);
    }(std::move(token)));
    step();
    EXPECT_FALSE(watch.expired());
    engine.destroy(&host().object());
    step();
    EXPECT_TRUE(watch.expired()) << "the routine's frame is gone with its owner";
}

TEST_F(Routines, WaitUntilAndWaitingForAnotherRoutine) {
    int counter = 0;
    bool sawFive = false, childDone = false, parentDone = false;
    host().StartRoutine([](int& c, bool& flag) -> Routine {
        // The predicate refers to the test's own counter through `c`, so it sees each increment
        // made between frames. It first holds on the fifth pass of the loop below.
        co_await WaitUntil([&c] { return c >= 5; });
        flag = true;
    }(counter, sawFive));
    Host& h = host();
    h.StartRoutine([](Host& self, bool& child, bool& parent) -> Routine {
        // Started on the same owner from inside a running routine. The child runs up to its own
        // wait before this call returns, and the handle is what the parent then awaits.
        auto sub = self.StartRoutine([](bool& c) -> Routine {
            co_await WaitSeconds(0.2f);
            c = true;
        }(child));
        co_await sub;
        // Copies the child's flag instead of writing true: a parent resumed too early would store
        // false, and the last expectation would fail.
        parent = child;
    }(h, childDone, parentDone));
    // 20 frames are a third of a second, enough for the child's 0.2 s (12 frames) and the parent's
    // resumption. The counter goes up before each step, so the frame sees the new value.
    for (int i = 0; i < 20; ++i) {
        ++counter;
        step();
    }
    EXPECT_TRUE(sawFive);
    EXPECT_TRUE(childDone);
    EXPECT_TRUE(parentDone) << "resumes only after the awaited routine finished";
}

TEST_F(Routines, RoutinesResumeInTheOrderTheyWereStarted) {
    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        host().StartRoutine([](std::vector<int>& o, int id) -> Routine {
            // All four wait for the same frame, so their order within that frame is the only thing
            // that can differ. `id` is a copy, since `i` has moved on by then.
            co_await NextFrame();
            o.push_back(id);
        }(order, i));
    step();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefusedWithAWarning) {
    host().object().setActive(false);
    eng::LogCapture log;
    bool done = false;
    // A wait of 0 would finish on the first frame if the routine had been accepted, so three steps
    // are enough to show that it never ran.
    auto h = host().StartRoutine(waitThenSet(0, done));
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.contains("not started", eng::LogLevel::Warning));
    step(3);
    EXPECT_FALSE(done);
}

TEST_F(Routines, StopRoutineEndsJustThatOne) {
    bool a = false, b = false;
    // Both waits have the same length on the same owner, so the handle is all that separates the
    // stopped routine from the one that must finish.
    auto ha = host().StartRoutine(waitThenSet(0.1f, a));
    host().StartRoutine(waitThenSet(0.1f, b));
    host().StopRoutine(ha);
    // Asked before any step: stopping takes effect at once, not at the next frame.
    EXPECT_FALSE(engine.routines().isRunning(ha));
    step(10);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
}

}  // namespace
