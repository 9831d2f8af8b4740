// The court holds every ball: thrown at random up to twice as hard as the strongest swipe
// (fast ones included), no ball passes through the ring, the board or a wall, and every
// one comes back to rest inside the picture of a tall phone.
//
// Six balls share one world (the game's count) and only what a ball meets is built (no
// HUD, no game), so the run stays short; a ball is thrown again from where it rests as
// soon as it lies still. Under the sanitizers the count is smaller, for time.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/component.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/scenes/court_layout.hpp"
#include "game/scenes/game_scene.hpp"
#include "tests/support/scene_test.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define HR_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HR_UNDER_SANITIZER 1
#endif
#endif

namespace {

using namespace hoop::court;
using eng::Vec3;

// Four runs of a quarter each, so ctest spreads them over the cores.
#ifdef HR_UNDER_SANITIZER
constexpr int kThrows = 1000;
#else
constexpr int kThrows = 25000;
#endif

constexpr float kR = kBallRadius;
constexpr float kTolerance = kBallRadius;  // a centre past a surface went through it

struct Faults {
    int walls = 0, ring = 0, board = 0, lost = 0, outOfPicture = 0;
    std::string first;
    int total() const { return walls + ring + board + lost + outOfPicture; }
    void note(int& counter, const std::string& what) {
        ++counter;
        if (first.empty()) first = what;
    }
};

std::string where(Vec3 p) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.3f, %.3f, %.3f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    return b;
}

// Signed distance of a point inside the court from the right bank's plane (the left one
// by symmetry): positive on the court's side. Beyond the side wall's reach, no bank.
float bankDistance(Vec3 p) {
    p.x = std::fabs(p.x);
    const float bank = kBankDeg * eng::kDeg2Rad;
    Vec3 foot{bankFootX(p.z), 0, p.z};
    foot.y = floorY(foot.x, foot.z);
    Vec3 along = Vec3{kBankSpread, floorY(foot.x + kBankSpread, p.z + 1) - foot.y, 1}.normalized();
    Vec3 outward = Vec3{1, 0, -kBankSpread}.normalized();
    Vec3 rise = outward * std::cos(bank) + Vec3{0, std::sin(bank), 0};
    rise = (rise - along * eng::dot(rise, along)).normalized();
    Vec3 normal = eng::cross(along, rise);
    if (normal.y < 0) normal = normal * -1.0f;
    return eng::dot(p - foot, normal);
}

// Checks one ball's move over a physics step against the court's solid parts.
class Watch : public eng::Component {
public:
    Faults* faults = nullptr;
    eng::Rigidbody* body = nullptr;
    Vec3 previous{};
    bool tracking = false;

    void FixedUpdate() override {
        Vec3 now = transform().position();
        if (tracking) check(previous, now);
        previous = now;
        tracking = true;
    }

private:
    void check(Vec3 a, Vec3 b) {
        // Walls, banks, ceiling and floor: the centre never gets past one.
        const float in = kR - kTolerance;
        if (std::fabs(b.x) > kCourtHalfWidth - in || b.z < kFrontWallZ + in ||
            b.z > kCourtBackZ - in || b.y > kCeilingY - in ||
            (bankFootX(b.z) < kCourtHalfWidth && bankDistance(b) < in) ||
            b.y < floorY(b.x, b.z) + in)
            faults->note(faults->walls, "wall at " + where(b));
        // The ring's tube, sampled along the step.
        const Vec3 ring{0, kRingY, kRingZ};
        for (int i = 1; i <= 4; ++i) {
            Vec3 p = a + (b - a) * (static_cast<float>(i) / 4.0f) - ring;
            float rho = std::sqrt(p.x * p.x + p.z * p.z);
            float d = std::sqrt((rho - kRingRadius) * (rho - kRingRadius) + p.y * p.y);
            if (d < kRingTube + kR - kTolerance) {  // the centre inside the tube
                faults->note(faults->ring, "ring at " + where(p + ring));
                break;
            }
        }
        // The board: the centre never crosses its middle plane inside its outline.
        const float boardZ = kRingZ + kRingRadius + kRingTube + kBoardGap + kBoardThickness / 2;
        if ((a.z - boardZ) * (b.z - boardZ) < 0) {
            float t = (boardZ - a.z) / (b.z - a.z);
            Vec3 p = a + (b - a) * t;
            float bottom = kRingY - kBoardBelowRing, top = bottom + kBoardHeight;
            if (std::fabs(p.x) < kBoardWidth / 2 && p.y > bottom && p.y < top)
                faults->note(faults->board, "board at " + where(p));
        }
    }
};

class CourtRobustness : public hr::test::SceneTest, public ::testing::WithParamInterface<unsigned> {
protected:
    static eng::EngineConfig tallPhone() {
        eng::EngineConfig c = hr::test::headlessConfig();
        c.screen = {1080, 2340};
        return c;
    }
    CourtRobustness() : SceneTest(tallPhone()) {
        engine.addSystem<eng::PhysicsWorld>();
        engine.registerScene("Court", [](eng::Engine& e) { hoop::buildCourtForPhysics(e); });
    }

    eng::Object& makeBall(Vec3 at, Faults& faults) {
        eng::Object& o = engine.createObject("Basketball");
        o.transform().setPosition(at);
        auto& rb = o.addComponent<eng::Rigidbody>();
        rb.setMass(kBallMass);
        rb.setDrag(kBallDrag);
        rb.setAngularDrag(kBallAngularDrag);
        rb.setMaxAngularVelocity(kBallMaxSpin);
        o.addComponent<eng::SphereCollider>(kR).setMaterial(
            {kBallBounciness, kBallFriction, kRollingFriction});
        auto& w = o.addComponent<Watch>();
        w.faults = &faults;
        w.body = &rb;
        return o;
    }

    // The ball wholly inside the picture.
    bool inPicture(const eng::Object& ball) {
        eng::Camera* cam = eng::Camera::main(engine);
        if (!cam) return false;
        Vec3 p = ball.transform().position();
        Vec3 right = cam->transform().right(), up = cam->transform().up();
        Vec3 lo = cam->worldToScreenPoint(p - right * kR - up * kR);
        Vec3 hi = cam->worldToScreenPoint(p + right * kR + up * kR);
        return lo.x > 0 && lo.y > 0 && hi.x < 1080 && hi.y < 2340;
    }
};

TEST_P(CourtRobustness, NoThrowGoesThroughAnythingAndEveryBallComesBackIntoThePicture) {
    ASSERT_TRUE(engine.loadSceneNow("Court"));
    // The net's cloth only shows the ball's passage (no game hands it the balls here).
    if (eng::Object* net = engine.find(hoop::names::kNet)) net->setActive(false);
    Faults faults;
    struct Ball {
        eng::Object* object;
        eng::Rigidbody* body;
        int stillFrames = 0;
        bool thrown = false;
    };
    std::vector<Ball> balls;
    for (int i = 0; i < 6; ++i) {
        eng::Object& o = makeBall(
            {-0.45f + 0.18f * static_cast<float>(i), 3.0f, 0.3f * static_cast<float>(i % 3)},
            faults);
        balls.push_back({&o, o.getComponent<eng::Rigidbody>()});
    }
    // Physics runs several steps a frame; the watch checks every step.
    engine.time().setTimeScale(5.0f);
    std::mt19937 random(GetParam());
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    int thrown = 0, rested = 0, fastest = 0;
    const float strongest = std::sqrt(0.6f * 0.6f + 9.2f * 9.2f + kSpeedZ * kSpeedZ);
    // Until every throw has come to rest, within a generous bound.
    for (int frame = 0; rested < kThrows && faults.total() < 20 && frame < kThrows * 40; ++frame) {
        engine.runFrames(1);
        for (Ball& b : balls) {
            Vec3 p = b.object->transform().position();
            if (p.y < floorY(p.x, p.z) - 1 || !std::isfinite(p.y)) {
                faults.note(faults.lost, "lost at " + where(p));
                b.object->transform().setPosition({0, 3, 0.5f});
                b.body->setVelocity({});
                continue;
            }
            b.stillFrames = b.body->velocity().length() < 0.1f ? b.stillFrames + 1 : 0;
            if (b.stillFrames < 3) continue;
            if (b.thrown) {
                ++rested;
                if (!inPicture(*b.object))
                    faults.note(faults.outOfPicture, "resting out of the picture at " + where(p));
                b.thrown = false;
            }
            if (thrown >= kThrows) continue;
            // A throw as the swipe control makes it, scaled by up to two.
            float k = 0.25f + 1.75f * unit(random);
            Vec3 impulse{(unit(random) * 2 - 1) * 0.6f, 7.5f + 1.7f * unit(random), kSpeedZ};
            impulse = impulse * k;
            if (impulse.length() > strongest) ++fastest;
            b.body->setVelocity({});
            b.body->setAngularVelocity({-kBallMaxSpin * unit(random), 0, 0});
            b.body->addForce(impulse, eng::ForceMode::Impulse);
            b.thrown = true;
            b.stillFrames = 0;
            ++thrown;
        }
    }
    std::printf("%d throws (%d harder than the strongest swipe), %d back at rest\n", thrown,
                fastest, rested);
    EXPECT_EQ(faults.total(), 0) << "walls " << faults.walls << ", ring " << faults.ring
                                 << ", board " << faults.board << ", lost " << faults.lost
                                 << ", out of the picture " << faults.outOfPicture
                                 << "; first: " << faults.first;
    EXPECT_EQ(rested, kThrows);
    EXPECT_GT(fastest, kThrows / 3);
}

INSTANTIATE_TEST_SUITE_P(Seeds, CourtRobustness, ::testing::Values(1u, 2u, 3u, 4u),
                         [](const auto& p) { return "Seed" + std::to_string(p.param); });

}  // namespace
