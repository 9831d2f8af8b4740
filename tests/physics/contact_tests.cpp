// Contact and trigger events: their order, who gets them, what a Collision carries,
// colliders going away mid-contact, colliders riding on a moving parent, and fast balls
// that must not tunnel.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/physics/physics_test.hpp"

namespace {

using eng::ForceMode;
using eng::Vec3;
using hr::test::EventLog;
using hr::test::expectNear;
using Events = std::vector<std::string>;

class Contacts : public hr::test::PhysicsTest {};

TEST_F(Contacts, ABallDroppedThroughABoxTriggerGetsEnterStaysExitInThatOrder) {
    auto& zone = box("trigger2", {0, 2, 0}, {1, 0.5f, 1}, true);
    auto& b = ball("ball", {0, 3, 0});
    auto& ballLog = b.addComponent<EventLog>();
    auto& zoneLog = zone.addComponent<EventLog>();
    steps(60);
    EXPECT_EQ(ballLog.folded(),
              (Events{"trigger enter trigger2", "trigger stay trigger2", "trigger exit trigger2"}));
    EXPECT_EQ(ballLog.count("trigger enter trigger2"), 1);
    EXPECT_EQ(ballLog.count("trigger exit trigger2"), 1);
    EXPECT_GE(ballLog.count("trigger stay trigger2"), 2);
    EXPECT_EQ(zoneLog.folded(),
              (Events{"trigger enter ball", "trigger stay ball", "trigger exit ball"}));
    EXPECT_EQ(zoneLog.events.size(), ballLog.events.size()) << "both objects hear every event";
    EXPECT_LT(b.transform().position().y, 1.0f) << "a trigger does not stop the ball";
}

TEST_F(Contacts, TriggerEventsFollowTheOverlapNotTheBoundingBoxes) {
    // The ball hangs still 0.05 under the trigger's bottom face: the boxes' bounds
    // (padded by Bullet) overlap, the shapes do not.
    box("trigger1", {0, 2, 0}, {1, 0.5f, 1}, true);
    auto& b = ball("ball", {0, 2 - 0.25f - 0.12f - 0.05f, 0});
    body(b).setUseGravity(false);
    auto& log = b.addComponent<EventLog>();
    steps(5);
    EXPECT_TRUE(log.events.empty());
    b.transform().translate({0, 0.1f, 0}, eng::Space::World);
    steps(1);
    EXPECT_EQ(log.events, (Events{"trigger enter trigger1"}));
}

TEST_F(Contacts, AKinematicBallMovedIntoATriggerGetsEnterAndExit) {
    box("trigger1", {0, 3, 0}, {1, 0.4f, 1}, true);
    auto& b = ball("ball", {2, 3, 0});
    body(b).setKinematic(true);
    auto& log = b.addComponent<EventLog>();
    steps(2);
    EXPECT_TRUE(log.events.empty());
    b.transform().setPosition({0, 3, 0});
    steps(1);
    EXPECT_EQ(log.events, (Events{"trigger enter trigger1"}));
    steps(1);
    b.transform().setPosition({0, 6, 0});
    steps(1);
    EXPECT_EQ(log.events,
              (Events{"trigger enter trigger1", "trigger stay trigger1", "trigger exit trigger1"}));
}

TEST_F(Contacts, ACollisionNamesTheOtherObjectItsNormalAndTheImpactVelocity) {
    auto& floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.setTag("floor");
    auto& b = ball("ball", {0, 1.12f, 0});
    auto& log = b.addComponent<EventLog>();
    auto& floorLog = floor.addComponent<EventLog>();
    steps(40);
    ASSERT_FALSE(log.collisions.empty());
    const eng::Collision& hit = log.collisions.front();
    EXPECT_EQ(log.events.front(), "enter floor");
    EXPECT_EQ(hit.object, &floor);
    EXPECT_TRUE(hit.object->compareTag("floor"));
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_GE(hit.contactCount, 1);
    expectNear(hit.contact(0).normal, {0, 1, 0}, 1e-3f);
    EXPECT_NEAR(hit.contact(0).point.y, 0, 0.02f);
    // Fallen one metre: about sqrt(2 g h) = 4.43 units/s, downward.
    EXPECT_NEAR(hit.relativeVelocity.y, -4.43f, 0.15f);
    EXPECT_GT(hit.impulse.y, 0) << "the floor pushed the ball up";
    // The floor hears the mirror image.
    ASSERT_FALSE(floorLog.collisions.empty());
    EXPECT_EQ(floorLog.collisions.front().object, &b);
    EXPECT_EQ(floorLog.collisions.front().rigidbody, &body(b));
    expectNear(floorLog.collisions.front().contact(0).normal, {0, -1, 0}, 1e-3f);
    EXPECT_NEAR(floorLog.collisions.front().relativeVelocity.y, 4.43f, 0.15f);
    // It then rests: stays, and no further enter.
    EXPECT_EQ(log.count("enter floor"), 1);
    EXPECT_EQ(log.events.back(), "stay floor");
}

TEST_F(Contacts, EventsGoOutInColliderCreationOrder) {
    // Three triggers created in this order, the ball enters all three in one step.
    box("a", {0, 2, 0}, {1, 1, 1}, true);
    box("b", {0, 2, 0}, {1, 1, 1}, true);
    box("c", {0, 2, 0}, {1, 1, 1}, true);
    auto& b = ball("ball", {0, 4, 0});
    body(b).setKinematic(true);
    auto& log = b.addComponent<EventLog>();
    b.transform().setPosition({0, 2, 0});
    steps(1);
    EXPECT_EQ(log.events, (Events{"trigger enter a", "trigger enter b", "trigger enter c"}));
}

TEST_F(Contacts, PairsWithoutADynamicBodyOrATriggerReportNothing) {
    auto& wall = box("wall", {0, 0, 0}, {1, 1, 1});
    box("crate", {0.2f, 0, 0}, {1, 1, 1});
    box("zone", {0, 0.3f, 0}, {2, 2, 2}, true);  // a trigger around both, no body
    auto& held = ball("held", {0, 0.4f, 0});
    body(held).setKinematic(true);
    auto& wallLog = wall.addComponent<EventLog>();
    auto& heldLog = held.addComponent<EventLog>();
    steps(3);
    // Static-static, kinematic-static and bodiless trigger pairs are not contacts...
    EXPECT_TRUE(wallLog.events.empty());
    // ...but a body in a trigger is, kinematic or not.
    EXPECT_EQ(heldLog.folded(), (Events{"trigger enter zone", "trigger stay zone"}));
}

// ---------------------------------------------------------------- going away mid-contact

struct LeaveCase {
    std::string name;
    void (*leave)(eng::Engine&, eng::Object&);
};

class GoingAway : public hr::test::PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(GoingAway, ACollidingObjectSendsItsExitsThenNothing) {
    auto& zone = box("PlayZone", {0, 0.5f, 0}, {4, 1, 4}, true);
    auto& floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("ball", {0, 0.2f, 0});
    auto& zoneLog = zone.addComponent<EventLog>();
    auto& floorLog = floor.addComponent<EventLog>();
    steps(20);
    ASSERT_EQ(floorLog.events.back(), "stay ball");
    ASSERT_EQ(zoneLog.events.back(), "trigger stay ball");
    zoneLog.events.clear();
    floorLog.events.clear();
    GetParam().leave(engine, b);
    steps(5);
    // A destroyed object lives to the end of its frame (it may still rest there in that
    // frame's step); then one exit each, and nothing after.
    ASSERT_FALSE(floorLog.events.empty());
    EXPECT_EQ(floorLog.events.back(), "exit ball");
    EXPECT_EQ(floorLog.count("exit ball"), 1);
    EXPECT_EQ(floorLog.count("enter ball"), 0);
    ASSERT_FALSE(zoneLog.events.empty());
    EXPECT_EQ(zoneLog.events.back(), "trigger exit ball");
    EXPECT_EQ(zoneLog.count("trigger exit ball"), 1);
    EXPECT_LE(zoneLog.events.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, GoingAway,
    ::testing::Values(LeaveCase{"Deactivated",
                                [](eng::Engine&, eng::Object& o) { o.setActive(false); }},
                      LeaveCase{"Destroyed", [](eng::Engine& e, eng::Object& o) { e.destroy(&o); }},
                      LeaveCase{"ColliderDisabled",
                                [](eng::Engine&, eng::Object& o) {
                                    o.getComponent<eng::SphereCollider>()->setEnabled(false);
                                }},
                      LeaveCase{"ColliderDestroyed",
                                [](eng::Engine& e, eng::Object& o) {
                                    e.destroy(o.getComponent<eng::SphereCollider>());
                                }}),
    hr::test::CaseName());

// Deactivates, destroys or re-parents things from inside the callbacks.
class Vandal : public eng::Component {
public:
    eng::Object* victim = nullptr;
    int calls = 0;
    void OnTriggerEnter(eng::Collider& other) override {
        ++calls;
        other.object().setActive(false);
        if (victim) engine().destroy(victim);
    }
    void OnCollisionEnter(const eng::Collision& c) override {
        ++calls;
        c.object->setActive(false);
    }
};

TEST_F(Contacts, CallbacksMayDeactivateAndDestroyWhatTheyTouch) {
    auto& zone = box("deadZone", {0, 1, 0}, {3, 0.5f, 3}, true);
    auto& floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& vandal = zone.addComponent<Vandal>();
    floor.addComponent<Vandal>();
    std::vector<eng::Object*> balls;
    for (int i = 0; i < 4; ++i)
        balls.push_back(&ball("ball" + std::to_string(i), {0.5f * static_cast<float>(i), 1.6f, 0}));
    auto& log = balls[0]->addComponent<EventLog>();
    vandal.victim = balls[3];
    steps(60);
    EXPECT_GE(vandal.calls, 1);
    for (auto* o : {balls[0], balls[1], balls[2]})
        EXPECT_FALSE(o->activeSelf());
    // The first ball entered, was deactivated by the callback, and left at once.
    EXPECT_EQ(log.events, (Events{"trigger enter deadZone", "trigger exit deadZone"}));
    // The world still works: a new ball falls and lands.
    auto& late = ball("late", {4, 1, 0});
    auto& lateLog = late.addComponent<EventLog>();
    steps(60);
    EXPECT_FALSE(late.activeSelf()) << "the floor's vandal got it as it landed";
    EXPECT_LT(late.transform().position().y, 0.2f);
    EXPECT_EQ(lateLog.events, (Events{"enter floor", "exit floor"}));
}

// ---------------------------------------------------------------- moving colliders

TEST_F(Contacts, AMovingKinematicParentCarriesItsChildColliders) {
    auto& basket = engine.createObject("basket");
    basket.addComponent<eng::Rigidbody>().setKinematic(true);
    auto& trigger = engine.createObject("trigger2", &basket);
    trigger.transform().setLocalPosition({0, 3, 0});
    trigger.addComponent<eng::BoxCollider>(Vec3{0.4f, 0.3f, 0.4f}).setTrigger(true);
    auto& board = engine.createObject("board", &basket);
    board.transform().setLocalPosition({0, 3.5f, 0.5f});
    board.addComponent<eng::BoxCollider>(Vec3{1, 1, 0.05f});

    auto& waiting = ball("waiting", {1, 3, 0});
    body(waiting).setUseGravity(false);
    auto& log = waiting.addComponent<EventLog>();
    eng::RaycastHit hit;
    ASSERT_TRUE(world.raycast({{0, 3.5f, -2}, {0, 0, 1}}, 5, eng::kAllLayers, hit));
    EXPECT_EQ(hit.object, &board);

    // Slide the basket to +1 at 1 unit/s, as the game's FixedUpdate would.
    for (int i = 0; i < 50; ++i) {
        basket.transform().setLocalPosition({0.02f * static_cast<float>(i + 1), 0, 0});
        steps(1);
    }
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "trigger enter trigger2");
    EXPECT_EQ(log.events.back(), "trigger stay trigger2");
    EXPECT_FALSE(world.raycast({{0, 3.5f, -2}, {0, 0, 1}}, 5, eng::kAllLayers, hit))
        << "the board left";
    ASSERT_TRUE(world.raycast({{1, 3.5f, -2}, {0, 0, 1}}, 5, eng::kAllLayers, hit));
    EXPECT_EQ(hit.object, &board);
    EXPECT_NEAR(hit.point.z, 0.5f - 0.025f, 1e-3);
    // Sliding on, the trigger leaves the ball behind.
    for (int i = 0; i < 30; ++i) {
        basket.transform().setLocalPosition({1 + 0.02f * static_cast<float>(i + 1), 0, 0});
        steps(1);
    }
    EXPECT_EQ(log.events.back(), "trigger exit trigger2");
}

TEST_F(Contacts, ASlidingColliderLeavesASleepingBallItNeverReachesAsleep) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    // Slides along x past the ball, a tenth of a unit beside it in z at its closest.
    auto& board = box("board", {-2, 0.3f, 0.22f + 0.1f}, {0.4f, 0.6f, 0.2f});
    auto& b = ball("ball", {0, 0.12f, 0});
    ASSERT_TRUE(runUntil([&] { return body(b).isSleeping(); }, 300));
    for (int i = 0; i < 200; ++i) {
        board.transform().translate({0.02f, 0, 0}, eng::Space::World);
        steps(1);
        ASSERT_TRUE(body(b).isSleeping()) << "woken at step " << i;
    }
}

TEST_F(Contacts, ATriggerSlidingPastABallEntersAndExitsOnceAtEverySpeed) {
    // A trigger box slides along x through a ball and on past it: one enter when its
    // face reaches the ball, one exit as soon as its other face has passed it, and
    // nothing after, whatever the speed.
    constexpr float kReach = 0.2f + 0.12f;  // the box's half width and the ball's radius
    for (float perStep : {0.005f, 0.02f, 0.05f}) {
        SCOPED_TRACE(perStep);
        auto& trigger = box("trigger", {-0.6f, 3, 0}, {0.4f, 0.3f, 0.4f}, true);
        auto& b = ball("ball", {0, 3, 0});
        body(b).setUseGravity(false);
        auto& log = b.addComponent<EventLog>();
        float enteredAt = 0, exitedAt = 0;
        int enters = 0, exits = 0;
        for (float x = -0.6f; x < 1.0f;) {
            x += perStep;
            trigger.transform().setPosition({x, 3, 0});
            const size_t before = log.events.size();
            steps(1);
            for (size_t k = before; k < log.events.size(); ++k) {
                if (log.events[k] == "trigger enter trigger") ++enters, enteredAt = x;
                if (log.events[k] == "trigger exit trigger") ++exits, exitedAt = x;
            }
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
        EXPECT_NEAR(enteredAt, -kReach, perStep + 0.01f);
        EXPECT_NEAR(exitedAt, kReach, perStep + 0.01f);
        engine.destroy(&trigger);
        engine.destroy(&b);
        engine.frame();
    }
}

// A collider without a body slid slowly toward a sleeping ball from any side, from well
// over its broadphase margin away, a box or a ring of many parts, meets the ball where
// they touch: the broadphase boxes of all its parts follow it however far it goes (the
// world skips their checks only while no part can have left its padded box; a box left
// behind would let the collider into the ball before the pair is found).
struct SlideCase {
    const char* name;
    Vec3 direction;
    bool ring;
};

class SlidingInto : public hr::test::PhysicsTest,
                    public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SlidingInto, ASlowlySlidingColliderMeetsASleepingBallWhereTheyTouch) {
    const SlideCase& c = GetParam();
    constexpr float kRadius = 0.12f, kStep = 0.01f;
    // The near face's distance from the collider's centre along the way it slides.
    const float nearSide = c.ring ? 0.5f + 0.05f : 0.2f;
    box("floor", {0, -0.5f, 0}, {20, 1, 20});
    for (float start : {2.9f, 3.3f, 3.7f}) {
        SCOPED_TRACE(start);
        auto& b = ball("ball", {0, kRadius, 0});
        auto& log = b.addComponent<hr::test::EventLog>();
        ASSERT_TRUE(runUntil([&] { return body(b).isSleeping(); }, 300));
        eng::Object* pusher = nullptr;
        if (c.ring) {
            // Lying flat, its tube at the ball's height.
            pusher = &engine.createObject("pusher");
            auto& torus = pusher->addComponent<eng::TorusCollider>();
            torus.setMajorRadius(0.5f);
            torus.setTubeRadius(0.05f);
            torus.setSegments(24);
            pusher->transform().setPosition(c.direction * -start + Vec3{0, kRadius, 0});
        } else {
            pusher = &box("pusher", c.direction * -start + Vec3{0, 0.3f, 0}, {0.4f, 0.6f, 0.4f});
        }
        const Vec3 from = pusher->transform().position();
        float gapAtEnter = -1;
        for (int i = 1; i <= 500 && gapAtEnter < 0; ++i) {
            pusher->transform().setPosition(from + c.direction * (kStep * static_cast<float>(i)));
            steps(1);
            if (log.count("enter pusher") > 0)
                gapAtEnter = -eng::dot(pusher->transform().position(), c.direction) - nearSide;
        }
        // Met within a step or two of touching (the pair is found as the step begins).
        EXPECT_NEAR(gapAtEnter, kRadius, 3 * kStep) << "where the collider's face was at the enter";
        engine.destroy(pusher);
        engine.destroy(&b);
        engine.frame();
    }
}

INSTANTIATE_TEST_SUITE_P(Contacts, SlidingInto,
                         ::testing::Values(SlideCase{"BoxAlongX", {1, 0, 0}, false},
                                           SlideCase{"BoxBackAlongX", {-1, 0, 0}, false},
                                           SlideCase{"BoxAlongZ", {0, 0, 1}, false},
                                           SlideCase{"BoxBackAlongZ", {0, 0, -1}, false},
                                           SlideCase{"RingAlongX", {1, 0, 0}, true},
                                           SlideCase{"RingBackAlongX", {-1, 0, 0}, true},
                                           SlideCase{"RingAlongZ", {0, 0, 1}, true},
                                           SlideCase{"RingBackAlongZ", {0, 0, -1}, true}),
                         hr::test::CaseName());

TEST_F(Contacts, AMovingStaticColliderWakesASleepingBall) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& pusher = box("pusher", {-1, 0.3f, 0}, {0.2f, 0.6f, 1});
    auto& b = ball("ball", {0, 0.12f, 0});
    ASSERT_TRUE(runUntil([&] { return body(b).isSleeping(); }, 300));
    for (int i = 0; i < 120 && b.transform().position().x < 0.2f; ++i) {
        pusher.transform().translate({0.02f, 0, 0}, eng::Space::World);
        steps(1);
    }
    EXPECT_GT(b.transform().position().x, 0.2f) << "the ball was pushed along, not passed through";
}

// ---------------------------------------------------------------- fast balls

struct TunnelCase {
    std::string name;
    void (*build)(hr::test::PhysicsTest&, eng::Engine&);
    // A failing case is told by its name, not by the bytes of its function pointer.
    friend void PrintTo(const TunnelCase& c, std::ostream* os) { *os << c.name; }
};

class Tunnelling : public hr::test::PhysicsTest,
                   public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(Tunnelling, ABallAtTwentyUnitsPerSecondDoesNotPassThrough) {
    GetParam().build(*this, engine);
    // From z = -2.2, at 0.4 units a step the ball's centre lands at z = -0.2 and +0.2
    // around the obstacle at z = 0: without sweeping it would never touch it.
    auto& b = ball("ball", {0, 3, -2.2f});
    body(b).setUseGravity(false);
    body(b).setVelocity({0, 0, 20});
    steps(25);
    EXPECT_LT(b.transform().position().z, 0.0f) << "stopped or bounced back";
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, Tunnelling,
    ::testing::Values(TunnelCase{"ThinBoard",
                                 [](hr::test::PhysicsTest&, eng::Engine& e) {
                                     auto& o = e.createObject("board");
                                     o.transform().setPosition({0, 3, 0});
                                     o.addComponent<eng::BoxCollider>(Vec3{2, 2, 0.02f});
                                 }},
                      TunnelCase{"RingTube",
                                 [](hr::test::PhysicsTest&, eng::Engine& e) {
                                     // A ring standing upright, its tube crossing the path.
                                     auto& o = e.createObject("ring");
                                     o.transform().setPosition({0.45f, 3, 0});
                                     o.transform().setRotation(eng::Quat::euler(90, 0, 0));
                                     auto& torus = o.addComponent<eng::TorusCollider>();
                                     torus.setMajorRadius(0.45f);
                                     torus.setTubeRadius(0.02f);
                                     torus.setSegments(24);
                                 }}),
    hr::test::CaseName());

TEST_F(Contacts, AFastBouncyBallReportsTheHitItBouncedOffEarly) {
    // At 15 units/s the ball meets the board through a predictive (swept) contact and
    // bounces before it ever touches; the hit must still be reported.
    auto& board = box("board", {0, 3, 0}, {2, 2, 0.05f});
    board.getComponent<eng::BoxCollider>()->setMaterial({1, 0.5f});
    auto& b = ball("ball", {0, 3, -1.5f});
    b.getComponent<eng::SphereCollider>()->setMaterial({1, 0.5f});
    body(b).setUseGravity(false);
    body(b).setVelocity({0, 0, 15});
    auto& log = b.addComponent<EventLog>();
    steps(15);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "enter board");
    EXPECT_EQ(log.count("enter board"), 1);
    EXPECT_LT(body(b).velocity().z, -5.0f) << "it bounced back";
    EXPECT_NEAR(log.collisions.front().relativeVelocity.z, 15, 0.01f) << "with its impact velocity";
}

TEST_F(Contacts, ARingLetsABallThroughItsMiddleAndDeflectsOneThatHitsItsTube) {
    for (float x : {0.0f, 2.0f}) {
        auto& ring = engine.createObject(x == 0 ? "ring" : "ring2");
        ring.transform().setPosition({x, 3, 0});
        auto& torus = ring.addComponent<eng::TorusCollider>();
        torus.setMajorRadius(0.25f);
        torus.setTubeRadius(0.02f);
    }
    auto& through = ball("through", {0, 4, 0});
    // Its centre falls 0.07 outside the tube's top: the tube throws it outward.
    auto& glancing = ball("glancing", {2.32f, 4, 0});
    auto& throughLog = through.addComponent<EventLog>();
    auto& glancingLog = glancing.addComponent<EventLog>();
    steps(50);
    EXPECT_LT(through.transform().position().y, 2.5f);
    EXPECT_NEAR(through.transform().position().x, 0, 1e-4);
    EXPECT_TRUE(throughLog.events.empty());
    ASSERT_FALSE(glancingLog.events.empty());
    EXPECT_EQ(glancingLog.events.front(), "enter ring2");
    EXPECT_GT(glancing.transform().position().x, 2.4f);
}

}  // namespace

// A ball on a box, the pair's way round set by which collider is made first: it comes to
// rest on the top face at its radius, however the box is turned about the vertical, and
// one whose centre starts just inside the box leaves through the nearest face (the top)
// rather than sinking through.
struct Resting {
    const char* name;
    bool ballFirst;
    float yawDeg;
    float startHeight;  // of the ball's centre above the box's top face
};

class BallOnBox : public hr::test::PhysicsTest, public ::testing::WithParamInterface<Resting> {};

TEST_P(BallOnBox, RestsOnTheTopFace) {
    const Resting& c = GetParam();
    constexpr float kRadius = 0.12f, kTop = 0.1f;  // a 0.2 thick slab centred at y 0
    auto makeBox = [&] {
        eng::Object& slab = box("slab", {0, 0, 0}, {2, 2 * kTop, 2});
        slab.transform().setRotation(eng::Quat::euler(0, c.yawDeg, 0));
    };
    if (!c.ballFirst) makeBox();
    eng::Object& b = ball("ball", {0.3f, kTop + c.startHeight, -0.2f}, kRadius);
    if (c.ballFirst) makeBox();
    steps(150);
    EXPECT_NEAR(b.transform().position().y, kTop + kRadius, 0.01f);
    EXPECT_LT(body(b).velocity().length(), 0.05f);
    EXPECT_NEAR(b.transform().position().x, 0.3f, 0.05f) << "the ball slid or was thrown";
}

INSTANTIATE_TEST_SUITE_P(Contacts, BallOnBox,
                         ::testing::Values(Resting{"DroppedBallFirst", true, 0, 0.5f},
                                           Resting{"DroppedBoxFirst", false, 0, 0.5f},
                                           Resting{"DroppedOnATurnedBoxBallFirst", true, 35, 0.5f},
                                           Resting{"DroppedOnATurnedBoxBoxFirst", false, 35, 0.5f},
                                           Resting{"StartingHalfSunkBallFirst", true, 0, 0.06f},
                                           Resting{"StartingHalfSunkBoxFirst", false, 0, 0.06f},
                                           Resting{"CentreJustInsideBallFirst", true, 20, -0.03f},
                                           Resting{"CentreJustInsideBoxFirst", false, 20, -0.03f}),
                         hr::test::CaseName());

// A ball far larger than the box under it (its centre farther from the box's centre
// than any corner is) still lands on it, sinking in no more than one step of its fall,
// comes to rest on its top and reports the touch.
TEST_F(Contacts, ABallMuchLargerThanABoxStillRestsOnIt) {
    constexpr float kRadius = 0.5f, kHalf = 0.05f;
    box("post", {0, 0, 0}, {2 * kHalf, 2 * kHalf, 2 * kHalf});
    eng::Object& b = ball("big ball", {0, kHalf + kRadius + 0.3f, 0}, kRadius);
    auto& log = b.addComponent<EventLog>();
    float lowest = b.transform().position().y;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        lowest = std::min(lowest, b.transform().position().y);
    }
    EXPECT_GT(lowest, kHalf + kRadius - 0.05f);  // at most one step of its fall
    EXPECT_NEAR(b.transform().position().y, kHalf + kRadius, 0.01f);
    EXPECT_LT(body(b).velocity().length(), 0.05f);
    EXPECT_GT(log.count("stay post"), 50);
}

// A ball rolling down a ramp touches it at one point. Bullet keeps a pair's old points
// until they drift apart, so a rolling ball's manifold used to hold two to four: where
// it touched in the last few steps, each solved as a contact of its own. Every collision
// event reports one point, whichever way round the pair was made; and
// the ball rolls (its spin keeps up with its speed) rather than sliding.
class RollingDown : public hr::test::PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RollingDown, ABallRollingDownARampTouchesItAtOnePoint) {
    constexpr float kRadius = 0.185f, kTiltDeg = 8;
    const bool ballFirst = GetParam();
    auto makeRamp = [&] {
        eng::Object& ramp = box("ramp", {0, 0, 0}, {1, 0.2f, 6});
        ramp.transform().setRotation(eng::Quat::euler(kTiltDeg, 0, 0));
    };
    if (!ballFirst) makeRamp();
    eng::Object& b = ball("ball", {0, 0.1f + kRadius + 0.02f, -2}, kRadius, 1.0f);
    if (ballFirst) makeRamp();
    auto& log = b.addComponent<hr::test::EventLog>();
    steps(60);
    int touching = 0;
    for (const eng::Collision& c : log.collisions) {
        if (c.contactCount == 0) continue;  // an exit
        ++touching;
        ASSERT_EQ(c.contactCount, 1) << "event " << touching;
    }
    EXPECT_GT(touching, 40);
    const float speed = body(b).velocity().length();
    EXPECT_GT(speed, 0.5f) << "the ball did not get going";
    EXPECT_NEAR(body(b).angularVelocity().length() * kRadius, speed, 0.1f * speed);
}

INSTANTIATE_TEST_SUITE_P(Contacts, RollingDown, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? std::string("BallMadeFirst")
                                            : std::string("RampMadeFirst");
                         });
