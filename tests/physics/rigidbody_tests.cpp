// Rigid bodies: gravity, forces and torques in every mode, the kinematic switch,
// sleeping, the transform link both ways, determinism and refused input.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "tests/physics/physics_test.hpp"

namespace {

using eng::ForceMode;
using eng::Vec3;
using hr::test::expectNear;
using hr::test::kStep;

// Drives rigid bodies through fixed steps of 0.02 s and compares their motion with values worked
// out by hand. The fixtures share the scene from PhysicsTest, where ball() gives a sphere with a
// body and box() a collider without one; tables of cases cover flight, forces, torques, bounces
// and refused input, and single tests cover the transform link, the kinematic switch and sleep.
// Changes made between steps mostly show in the transform after the next step, so the tests act,
// call steps() and then look. The determinism test builds its own engine twice and steps the
// physics world directly.
class Bodies : public hr::test::PhysicsTest {};

// ---------------------------------------------------------------- gravity

struct FlightCase {
    std::string name;
    Vec3 start;
    Vec3 launch;  // velocity change at t = 0
};

class Flight : public hr::test::PhysicsTest, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(Flight, FollowsTheAnalyticParabolaForOneSecond) {
    const FlightCase& c = GetParam();
    auto& b = ball("ball", c.start);
    // VelocityChange leaves the mass out, so the launch is the starting velocity itself.
    body(b).addForce(c.launch, ForceMode::VelocityChange);
    const Vec3 g = world.gravity();
    // 50 steps of 0.02 s make the one second, and the path is checked at each of them, not just at
    // its end.
    for (int n = 1; n <= 50; ++n) {
        steps(1);
        float t = kStep * static_cast<float>(n);
        Vec3 expected = c.start + c.launch * t + g * (0.5f * t * t);
        float travelled = (expected - c.start).length();
        Vec3 at = b.transform().position();
        // One percent of the way plus a small floor for the first steps. This is tight enough to
        // tell the true parabola from simple stepping: after one step of free fall the parabola
        // gives 0.0002 g, while moving by the full new velocity gives 0.0004 g. At g = 9.8 that is
        // 0.002 against 0.004, well outside the tolerance.
        ASSERT_LE((at - expected).length(), 0.01f * travelled + 1e-4f) << "step " << n;
        Vec3 v = body(b).velocity();
        ASSERT_LE((v - (c.launch + g * t)).length(), 0.01f * (c.launch + g * t).length() + 1e-4f)
            << "step " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gravity, Flight,
    ::testing::Values(FlightCase{"FreeFall", {0, 20, 0}, {0, 0, 0}},
                      FlightCase{"ThrowUpAndForward", {0, 1, 0}, {0, 8.5f, 3.2f}},
                      FlightCase{"ThrowSideways", {-0.6f, 3, 0}, {2.5f, 7.5f, 4}}),
    hr::test::CaseName());

TEST_F(Bodies, WithoutGravityABodyKeepsItsVelocityAndDragSlowsIt) {
    auto& free = ball("free", {0, 5, 0});
    auto& dragged = ball("dragged", {2, 5, 0});
    for (auto* o : {&free, &dragged}) {
        // Gravity is off so that drag is the only thing that can change the velocity.
        body(*o).setUseGravity(false);
        body(*o).setVelocity({1, 0, 0});
    }
    body(dragged).setDrag(2);
    steps(10);
    EXPECT_FLOAT_EQ(body(free).velocity().x, 1.0f);
    // Each step divides the velocity by 1 + 2 × 0.02 = 1.04, which leaves 0.6756 after ten. The
    // tolerance tells this from multiplying by 0.96, which gives 0.6648, and from the
    // exponential's 0.6703.
    EXPECT_NEAR(body(dragged).velocity().x, std::pow(1.0f / (1 + 2 * kStep), 10.0f), 1e-5);
}

// ---------------------------------------------------------------- forces and torques

struct ForceCase {
    std::string name;
    ForceMode mode;
    float mass;
    Vec3 input;
    // Starting from rest, so this is the velocity change as well.
    Vec3 velocityAfterOneStep;
};

class Forces : public hr::test::PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ChangeTheVelocityAsTheirModeSays) {
    const ForceCase& c = GetParam();
    auto& b = ball("ball", {0, 5, 0}, 0.12f, c.mass);
    body(b).setUseGravity(false);
    // addForce returns false for input it refuses; stopping here keeps such a refusal from looking
    // like wrong arithmetic.
    ASSERT_TRUE(body(b).addForce(c.input, c.mode));
    steps(1);
    expectNear(body(b).velocity(), c.velocityAfterOneStep, 1e-5f);
    // Continuous forces last one step only.
    steps(1);
    // A Force or Acceleration that stayed on would double the velocity here. For the other two
    // modes it shows that the change is applied once.
    expectNear(body(b).velocity(), c.velocityAfterOneStep, 1e-5f);
}

// Impulses divide by the mass, 3 / 0.6 = 5 and 8 / 4 = 2. Forces also count the step, 30 × 0.02 /
// 0.6 = 1, and an acceleration only the step, 50 × 0.02 = 1. The heavy ball in the last case would
// show a division by mass that does not belong.
INSTANTIATE_TEST_SUITE_P(
    Modes, Forces,
    ::testing::Values(
        ForceCase{"ImpulseOnLightBall", ForceMode::Impulse, 0.6f, {0, 3, 1.2f}, {0, 5, 2}},
        ForceCase{"ImpulseOnHeavyBall", ForceMode::Impulse, 4.0f, {2, 8, 0}, {0.5f, 2, 0}},
        ForceCase{
            "VelocityChangeIgnoresMass", ForceMode::VelocityChange, 4.0f, {1, 2, 3}, {1, 2, 3}},
        // F dt / m: 30 N for 0.02 s on 0.6 kg.
        ForceCase{"ForceForOneStep", ForceMode::Force, 0.6f, {30, 0, 0}, {1, 0, 0}},
        ForceCase{"AccelerationForOneStep", ForceMode::Acceleration, 4.0f, {0, 0, 50}, {0, 0, 1}}),
    hr::test::CaseName());

struct TorqueCase {
    std::string name;
    ForceMode mode;
    float mass, radius;
    Vec3 input;
    float factor;  // expected change = input × factor / inertia (factor 1 / inertia-free cases)
    // True for Force and Impulse, which are torques in the physical sense; the other two modes
    // give the change of spin directly.
    bool divideByInertia;
};

class Torques : public hr::test::PhysicsTest, public ::testing::WithParamInterface<TorqueCase> {};

TEST_P(Torques, ChangeTheSpinAsTheirModeSays) {
    const TorqueCase& c = GetParam();
    auto& b = ball("ball", {0, 5, 0}, c.radius, c.mass);
    body(b).setUseGravity(false);
    const float inertia = 0.4f * c.mass * c.radius * c.radius;  // solid sphere
    // Checks the tensor first, since the expected spin is worked out from the same inertia. A
    // sphere has the same value about each axis.
    expectNear(body(b).inertiaTensor(), Vec3::one() * inertia, 1e-6f);
    ASSERT_TRUE(body(b).addTorque(c.input, c.mode));
    steps(1);
    Vec3 expected = c.input * (c.divideByInertia ? c.factor / inertia : c.factor);
    // ball() has set the angular drag to 0; otherwise the step would also slow the spin and the
    // numbers would not meet.
    expectNear(body(b).angularVelocity(), expected, 1e-4f);
}

// The small ball's inertia is 0.4 × 0.6 × 0.0144 = 0.003456, so a torque of 0.01 for one step
// gives 0.01 × 0.02 / 0.003456 = 0.058 rad/s. The bigger ball's is 0.2, and its 0.3 about x gives
// 0.03. An acceleration of 40 gives 0.8 whatever the inertia.
INSTANTIATE_TEST_SUITE_P(
    Modes, Torques,
    ::testing::Values(
        TorqueCase{"ForceOneStepIsTorqueTimesDtOverInertia",
                   ForceMode::Force,
                   0.6f,
                   0.12f,
                   {0, 0.01f, 0},
                   kStep,
                   true},
        TorqueCase{
            "ForceOnABiggerBall", ForceMode::Force, 2.0f, 0.5f, {0.3f, 0, -0.2f}, kStep, true},
        TorqueCase{"ImpulseIsAngularImpulseOverInertia",
                   ForceMode::Impulse,
                   0.6f,
                   0.12f,
                   {-0.002f, 0, 0},
                   1,
                   true},
        TorqueCase{"AccelerationIgnoresInertia",
                   ForceMode::Acceleration,
                   2.0f,
                   0.5f,
                   {0, 0, 40},
                   kStep,
                   false},
        TorqueCase{"VelocityChangeIsTheSpin",
                   ForceMode::VelocityChange,
                   0.6f,
                   0.12f,
                   {0, 3, 0},
                   1,
                   false}),
    hr::test::CaseName());

TEST_F(Bodies, FrozenAxesDoNotMove) {
    auto& b = ball("ball", {0, 5, 0});
    // The flags combine: y is held and all rotation is held, while x and z stay free.
    body(b).setConstraints(eng::RigidbodyConstraints::FreezePositionY |
                           eng::RigidbodyConstraints::FreezeRotation);
    body(b).addForce({1, 1, 1}, ForceMode::VelocityChange);
    body(b).addTorque({1, 1, 1}, ForceMode::VelocityChange);
    steps(10);
    EXPECT_FLOAT_EQ(b.transform().position().y, 5.0f)
        << "neither the push nor gravity moves it in y";
    // The x part of the same push goes through in full, 1 unit/s for 0.2 s, so the freeze on y
    // does not swallow the whole force.
    EXPECT_NEAR(b.transform().position().x, 10 * kStep, 1e-4);
    expectNear(body(b).angularVelocity(), {}, 1e-6f);
}

// ---------------------------------------------------------------- the transform link

TEST_F(Bodies, ADynamicBodyDrivesItsTransformAndFollowsATeleport) {
    auto& b = ball("ball", {0, 5, 0});
    steps(5);
    EXPECT_LT(b.transform().position().y, 5.0f);
    // Written to the transform and not to the body: the next step has to carry it over before it
    // simulates, or the body would put the old place back.
    b.transform().setPosition({3, 8, 1});
    steps(1);
    Vec3 after = b.transform().position();
    EXPECT_NEAR(after.x, 3, 1e-5);
    EXPECT_NEAR(after.z, 1, 1e-5);
    EXPECT_LT(after.y, 8.0f) << "it jumped there, then fell on";
    // By then the ball has fallen for six steps, a speed of about 0.12 g, so one step takes it
    // down by 0.0024 g, a few hundredths at most.
    EXPECT_GT(after.y, 7.8f);
}

// Pushes its own body once, in the first FixedUpdate it gets. The object must carry a Rigidbody,
// as the pointer is used at once.
class PushOnFixedUpdate : public eng::Component {
public:
    bool pushed = false;
    void FixedUpdate() override {
        // A second push would add another unit of speed, and the test counts on exactly 1.
        if (pushed) return;
        object().getComponent<eng::Rigidbody>()->addForce({0, 0, 1}, ForceMode::VelocityChange);
        pushed = true;
    }
};

TEST_F(Bodies, FixedUpdateRunsBeforeThePhysicsStepOfTheSameFrame) {
    auto& b = ball("ball", {0, 5, 0});
    body(b).setUseGravity(false);
    b.addComponent<PushOnFixedUpdate>();
    steps(1);
    // 1 unit/s over one step is 0.02. Had the push come after the step, z would still be 0.
    EXPECT_NEAR(b.transform().position().z, kStep, 1e-6) << "the push moved it in that very step";
}

struct BounceCase {
    std::string name;
    float ball, floor;         // bounciness; the two are averaged
    // The height goes with the square of the bounciness: an average of 0.8 gives 0.64 and an
    // average of 0.4 gives 0.16, each inside its case's range.
    float minRatio, maxRatio;  // rebound height over drop height
};

class Bounces : public hr::test::PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(Bounces, FollowTheAverageOfBothMaterials) {
    const BounceCase& c = GetParam();
    auto& floor = box("floor", {0, -0.5f, 0}, {10, 1, 10});
    floor.getComponent<eng::BoxCollider>()->setMaterial({c.floor, 0.6f});
    // The floor's top is at y = 0, so the lowest point of the ball starts 2 above it; the ratios
    // below divide by that 2.
    auto& b = ball("ball", {0, 2.12f, 0});
    b.getComponent<eng::SphereCollider>()->setMaterial({c.ball, 0.6f});
    // The top is looked for only from here on, after the landing, or the drop height itself would
    // count as the rebound.
    steps(40);  // down (0.64 s) and the first rebound begins
    float top = 0;
    // Another 1.2 s, enough for the liveliest case, which peaks about 0.5 s after landing. Later
    // bounces are lower and do not change the maximum.
    for (int i = 0; i < 60; ++i) {
        steps(1);
        // Height of the ball's lowest point over the floor, not of its centre.
        top = std::max(top, b.transform().position().y - 0.12f);
    }
    EXPECT_GE(top / 2, c.minRatio);
    EXPECT_LE(top / 2, c.maxRatio);
}

INSTANTIATE_TEST_SUITE_P(Materials, Bounces,
                         ::testing::Values(BounceCase{"BothBouncy", 0.8f, 0.8f, 0.55f, 0.72f},
                                           BounceCase{"OnlyTheBall", 0.8f, 0.0f, 0.12f, 0.22f},
                                           BounceCase{"Neither", 0.0f, 0.0f, 0.0f, 0.01f}),
                         hr::test::CaseName());

TEST_F(Bodies, ChildCollidersOfABodyNeverCollideWithIt) {
    auto& b = ball("ball", {0, 5, 0});
    // A child object with a collider but no body of its own, so its sphere belongs to the ball's
    // body.
    auto& part = engine.createObject("part", &b);
    part.transform().setLocalPosition({0, 0.05f, 0});  // overlapping the ball
    part.addComponent<eng::SphereCollider>(0.1f);
    auto& log = b.addComponent<hr::test::EventLog>();
    // 0.2 a step, more than the ball's radius of 0.12. A sweep that counted the body's own parts
    // would stop it at the start.
    body(b).setVelocity({0, 0, 10});  // fast enough to be swept
    steps(20);
    const float t = 20 * kStep;
    // The free parabola after 0.4 s, 4 units along z. A touch between the two spheres would push
    // the ball off it, or at least leave an event in the log.
    expectNear(b.transform().position(),
               Vec3{0, 5, 0} + Vec3{0, 0, 10} * t + world.gravity() * (0.5f * t * t), 1e-3f);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(Bodies, BodyAndColliderComeTogetherInEitherOrderAndPartWhenOneGoes) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& late = engine.createObject("late collider");
    late.transform().setPosition({0, 1, 0});
    // The body comes first here and the collider second, the reverse of what ball() does.
    late.addComponent<eng::Rigidbody>();
    auto& sphere = late.addComponent<eng::SphereCollider>(0.12f);
    EXPECT_EQ(body(late).collider(), &sphere);
    EXPECT_EQ(sphere.attachedRigidbody(), &body(late));
    // 2/5 m r² with a mass of 1, as none was set: 0.00576. The inertia has to be worked out again
    // when the collider arrives.
    EXPECT_NEAR(body(late).inertiaTensor().x, 0.4f * 0.12f * 0.12f, 1e-7);
    steps(60);
    EXPECT_NEAR(late.transform().position().y, 0.12f, 0.01f) << "landed on the floor";

    // Without its body the sphere stays where it is, a static collider now.
    body(late).setEnabled(false);
    EXPECT_EQ(sphere.attachedRigidbody(), nullptr);
    auto& dropped = ball("dropped", {0, 1, 0});
    steps(60);
    // The sphere's top at 0.24 plus the ball's own radius. It is dropped straight above the
    // sphere, so nothing pushes it off sideways.
    EXPECT_NEAR(dropped.transform().position().y, 0.12f + 0.24f, 0.01f) << "resting on the sphere";
    // Without its collider a body still falls, touching nothing.
    dropped.getComponent<eng::SphereCollider>()->setEnabled(false);
    EXPECT_EQ(body(dropped).collider(), nullptr);
    steps(30);
    // 0.6 s of falling is about 1.8 down from 0.36, well through the floor.
    EXPECT_LT(dropped.transform().position().y, -0.5f);
}

// ---------------------------------------------------------------- kinematic and sleep

TEST_F(Bodies, TheKinematicSwitchKeepsTheBallWhereItIs) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("ball", {0, 2, 0});
    // Gives the ball a downward speed of 0.2 g before the switch, which the checks after letting
    // go depend on.
    steps(10);  // falling
    const Vec3 here = b.transform().position();
    body(b).setKinematic(true);
    steps(20);
    // Compared exactly: twenty steps may not shift it even by a rounding error.
    EXPECT_EQ(b.transform().position(), here) << "kinematic: held in the air";
    EXPECT_FALSE(body(b).isSleeping());
    // Moved by its transform while kinematic, then let go.
    b.transform().setPosition(here + Vec3{0.5f, 0, 0});
    steps(1);
    // While kinematic the link runs from transform to body, and the body has caught up after one
    // step.
    expectNear(body(b).position(), here + Vec3{0.5f, 0, 0}, 1e-6f);
    const Vec3 held = b.transform().position();
    body(b).setKinematic(false);
    // Tolerance 0: switching back is no motion in itself, so the ball neither jumps nor returns to
    // where it was first held.
    expectNear(b.transform().position(), held, 0);
    // Neither the fall from before the switch nor the 0.5 slide while held may come back as speed.
    expectNear(body(b).velocity(), {}, 0);
    steps(1);
    EXPECT_NEAR(b.transform().position().x, held.x, 1e-6);
    EXPECT_LT(b.transform().position().y, held.y)
        << "dynamic again: it falls from where it was held";
    // One step from rest falls only a few thousandths. With the old speed of 0.2 g, about 2
    // units/s, it would drop 0.04 and fail here.
    EXPECT_GT(b.transform().position().y, held.y - 0.01f);
}

TEST_F(Bodies, ARestingBallFallsAsleepWithinAFewSecondsAndWakesWhenPushed) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("ball", {0, 0.5f, 0});
    auto& log = b.addComponent<hr::test::EventLog>();
    int stepsToSleep = 0;
    // The bound of 250 steps ends the loop if the ball stays awake; the checks after it then
    // report the failure.
    while (!body(b).isSleeping() && stepsToSleep < 250) {
        steps(1);
        ++stepsToSleep;
    }
    EXPECT_TRUE(body(b).isSleeping());
    EXPECT_LT(stepsToSleep, 200) << "asleep within four seconds";
    EXPECT_NEAR(b.transform().position().y, 0.12f, 0.01f);
    // Drops the landing and the steps before sleep, so that the count covers only steps spent
    // asleep.
    log.events.clear();
    steps(5);
    // One stay event for each step, as for a ball that is awake.
    EXPECT_EQ(log.count("stay floor"), 5) << "asleep, it still rests on the floor";
    body(b).addForce({0, 2, 0}, ForceMode::VelocityChange);
    // Awake as soon as it is pushed, before a step has run.
    EXPECT_FALSE(body(b).isSleeping());
    steps(2);
    EXPECT_GT(b.transform().position().y, 0.13f);
}

// ---------------------------------------------------------------- determinism

std::vector<Vec3> throwOnce() {
    // A new engine for each call, gone when it returns, so nothing of the first run can reach the
    // second.
    eng::Engine e(hr::test::headlessConfig());
    auto& w = e.addSystem<eng::PhysicsWorld>();
    auto box = [&](const char* name, Vec3 at, Vec3 size) {
        auto& o = e.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<eng::BoxCollider>(size);
    };
    box("floor", {0, -0.5f, 0}, {10, 1, 20});
    box("board", {0, 4, 6}, {2, 1.2f, 0.05f});
    auto& ring = e.createObject("ring");
    ring.transform().setPosition({0, 3.3f, 5.55f});
    ring.addComponent<eng::TorusCollider>().setMajorRadius(0.25f);
    std::vector<eng::Object*> balls;
    for (int i = 0; i < 3; ++i) {
        auto& o = e.createObject("ball");
        // The balls start 0.6 apart and the outer two are thrown inwards: an impulse of 0.3 on 0.6
        // kg is 0.5 units/s.
        o.transform().setPosition({-0.6f + 0.6f * static_cast<float>(i), 1, 0});
        o.addComponent<eng::SphereCollider>(0.12f);
        o.addComponent<eng::Rigidbody>().setMass(0.6f);
        o.getComponent<eng::Rigidbody>()->addForce(
            {0.3f - 0.3f * static_cast<float>(i), 5.1f, 2.2f}, ForceMode::Impulse);
        o.getComponent<eng::Rigidbody>()->addTorque({-0.01f, 0, 0}, ForceMode::Impulse);
        balls.push_back(&o);
    }
    std::vector<Vec3> track;
    for (int n = 0; n < 150; ++n) {
        // Steps the world directly instead of running frames, so no clock takes part in the
        // timing.
        w.fixedStep(kStep);
        // Three positions a step over 150 steps give 450 samples, ball after ball; sample 7 is the
        // second ball after the third step.
        for (auto* o : balls)
            track.push_back(o->transform().position());
    }
    return track;
}

TEST(PhysicsDeterminism, TwoRunsOfTheSameThrowGiveBitIdenticalPositions) {
    std::vector<Vec3> a = throwOnce();
    std::vector<Vec3> b = throwOnce();
    ASSERT_EQ(a.size(), b.size());
    // Compared without a tolerance and from the start, so a failure names the first sample where
    // the runs part.
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "sample " << i;
    EXPECT_NE(a.front(), a.back()) << "the balls did move";
}

// ---------------------------------------------------------------- refused input

struct BadInputCase {
    std::string name;
    // Passes on the setter's own result, which has to be false.
    bool (*call)(eng::Rigidbody&);
};

class BadInput : public hr::test::PhysicsTest,
                 public ::testing::WithParamInterface<BadInputCase> {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_P(BadInput, IsRefusedWithOneWarningNamingTheObjectAndTheWorldStaysValid) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& b = ball("wonky ball", {0, 1, 0});
    auto& other = ball("other ball", {1, 1, 0});
    // Lets the ball pick up some speed, so that an unchanged velocity below differs from one reset
    // to zero.
    steps(3);
    const Vec3 velocityBefore = body(b).velocity();
    const float massBefore = body(b).mass();
    eng::LogCapture log;
    EXPECT_FALSE(GetParam().call(body(b)));
    EXPECT_EQ(log.count("\"wonky ball\"", eng::LogLevel::Warning), 1);
    // Together with the line above: one warning, it names the object, and nothing else was logged
    // at that level.
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 1);
    EXPECT_EQ(body(b).velocity(), velocityBefore);
    EXPECT_EQ(body(b).mass(), massBefore);
    // Long enough for both balls to land, so the solver works on contacts too. A NaN that got in
    // would show in the positions.
    steps(30);
    for (auto* o : {&b, &other}) {
        EXPECT_TRUE(eng::isFinite(o->transform().position()));
        EXPECT_LT(o->transform().position().y, 1.0f) << "both still fall";
    }
}

// Each vector has one bad component and otherwise finite ones: a single one is enough to refuse
// the whole call, and no part of it may be taken over.
INSTANTIATE_TEST_SUITE_P(
    Refused, BadInput,
    ::testing::Values(BadInputCase{"ZeroMass", [](eng::Rigidbody& r) { return r.setMass(0); }},
                      BadInputCase{"NegativeMass", [](eng::Rigidbody& r) { return r.setMass(-2); }},
                      BadInputCase{"NaNMass", [](eng::Rigidbody& r) { return r.setMass(kNaN); }},
                      BadInputCase{"NaNForce",
                                   [](eng::Rigidbody& r) {
                                       return r.addForce({kNaN, 0, 0});
                                   }},
                      BadInputCase{"InfiniteImpulse",
                                   [](eng::Rigidbody& r) {
                                       return r.addForce({0, kInf, 0}, ForceMode::Impulse);
                                   }},
                      BadInputCase{"NaNTorque",
                                   [](eng::Rigidbody& r) {
                                       return r.addTorque({0, 0, kNaN});
                                   }},
                      BadInputCase{"NaNVelocity",
                                   [](eng::Rigidbody& r) {
                                       return r.setVelocity({kNaN, 1, 1});
                                   }},
                      BadInputCase{"InfiniteAngularVelocity",
                                   [](eng::Rigidbody& r) {
                                       return r.setAngularVelocity({-kInf, 0, 0});
                                   }},
                      BadInputCase{"NaNPosition",
                                   [](eng::Rigidbody& r) {
                                       return r.setPosition({0, kNaN, 0});
                                   }}),
    hr::test::CaseName());

TEST_F(Bodies, ANaNWrittenIntoTheTransformNeverReachesTheBody) {
    auto& b = ball("ball", {0, 5, 0});
    steps(2);
    eng::LogCapture log;
    // The transform takes the value without the body being asked, so the body has to catch it when
    // the next step reads the transform.
    b.transform().setPosition({kNaN, 0, 0});
    steps(3);
    // One warning for three steps: once the transform is put back, the later steps have nothing
    // bad to read.
    EXPECT_EQ(log.count("\"ball\"", eng::LogLevel::Warning), 1);
    EXPECT_TRUE(eng::isFinite(body(b).position()));
    EXPECT_TRUE(eng::isFinite(b.transform().position())) << "the body put its transform back";
    // Still falling: only the bad position was dropped, not the body's motion.
    EXPECT_LT(b.transform().position().y, 5.0f);
}

}  // namespace

// A world that holds only so many collision objects leaves out what comes past that,
// with a warning naming it, and goes on simulating what it holds.
class SmallWorld : public hr::test::PhysicsTest {
protected:
    // The limit has to be known when the fixture's base creates the world, before this class's own
    // part exists; settings() is static so that it can be called that early.
    SmallWorld() : PhysicsTest(settings()) {}
    static eng::PhysicsSettings settings() {
        eng::PhysicsSettings s;
        // Filled exactly by the floor and the first two balls in the test.
        s.maxObjects = 3;
        return s;
    }
};

TEST_F(SmallWorld, LeavesOutWhatItCannotHoldAndKeepsTheRest) {
    box("floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& a = ball("ball a", {0, 1, 0});
    auto& b = ball("ball b", {1, 1, 0});
    eng::LogCapture log;
    auto& c = ball("ball c", {2, 1, 0});
    // At least one and not exactly one, as the ball is put together from a collider and a body in
    // turn.
    EXPECT_GE(log.count("\"ball c\"", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("\"ball a\"", eng::LogLevel::Warning), 0);
    steps(80);
    for (auto* o : {&a, &b})
        EXPECT_NEAR(o->transform().position().y, 0.12f, 0.01f) << "rests on the floor";
    // Exactly where it was made: a ball outside the world does not even fall.
    EXPECT_EQ(c.transform().position(), Vec3(2, 1, 0)) << "left out: not moved";
    // Room again once one is gone.
    engine.destroy(&a);
    // Gives the engine a frame to finish removing ball a before the next ball asks for its place.
    steps(1);
    auto& d = ball("ball d", {3, 1, 0});
    steps(80);
    // Landing on the floor shows both that the place was free again and that ball d got it, with
    // ball c still in the scene.
    EXPECT_NEAR(d.transform().position().y, 0.12f, 0.01f);
}
