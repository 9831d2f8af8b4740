// Balls far faster than a throw, through the world: a step carries them past a thin
// obstacle whole (0.8 units a step against a 0.02 board or tube), so only the swept
// contact can stop them; from far enough that the path, not where the ball stands, has
// to bring the obstacle into the sweep.
#include <algorithm>
#include <string>

#include "tests/physics/physics_test.hpp"

namespace {

using eng::Vec3;

struct FastCase {
    std::string name;
    Vec3 obstacleAt;
    bool ring;   // else a thin board
    Vec3 start;  // the ball's centre; it flies along +z at 40 units/s
    friend void PrintTo(const FastCase& c, std::ostream* os) { *os << c.name; }
};

class FastBalls : public hr::test::PhysicsTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBalls, AreStoppedByAThinObstacleNotPassedThrough) {
    const FastCase& c = GetParam();
    eng::Object& o = engine.createObject("obstacle");
    o.transform().setPosition(c.obstacleAt);
    if (c.ring) {
        o.transform().setRotation(eng::Quat::euler(90, 0, 0));
        auto& torus = o.addComponent<eng::TorusCollider>();
        torus.setMajorRadius(0.45f);
        torus.setTubeRadius(0.02f);
        torus.setSegments(24);
    } else {
        o.addComponent<eng::BoxCollider>(Vec3{2, 2, 0.02f});
    }
    auto& b = ball("ball", c.start);
    body(b).setUseGravity(false);
    body(b).setVelocity({0, 0, 40});
    auto& log = b.addComponent<hr::test::EventLog>();
    float furthest = c.start.z;
    for (int i = 0; i < 12; ++i) {
        steps(1);
        furthest = std::max(furthest, b.transform().position().z);
    }
    EXPECT_LT(furthest, c.obstacleAt.z) << "passed through";
    EXPECT_GE(log.count("enter obstacle"), 1) << "the hit is reported";
    EXPECT_LT(body(b).velocity().z, 0) << "bounced back";
}

// From z = -2: the centre lands at -1.2, -0.4 and then +0.4, so one step jumps the
// obstacle at z = 0 from 0.4 units short of it.
INSTANTIATE_TEST_SUITE_P(
    Obstacles, FastBalls,
    ::testing::Values(FastCase{"ThinBoard", {0, 3, 0}, false, {0, 3, -2}},
                      FastCase{"ThinBoardNearItsCorner", {0, 3, 0}, false, {0.9f, 3.9f, -2}},
                      FastCase{"RingTube", {0.45f, 3, 0}, true, {0, 3, -2}}),
    hr::test::CaseName());

}  // namespace
