// The net's cloth: hanging from its pinned ring, following its transform, colliding
// with exactly the spheres it was given, and producing its mesh.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderers.hpp"
#include "tests/physics/physics_test.hpp"

namespace {

using eng::ClothSphereColliderPair;
using eng::SphereCollider;
using eng::Vec3;
using hr::test::expectNear;

class Nets : public hr::test::PhysicsTest {
protected:
    eng::Cloth& net(Vec3 at = {0, 3, 0}) {
        auto& o = engine.createObject("net");
        o.transform().setPosition(at);
        o.addComponent<eng::MeshRenderer>();
        auto& cloth = o.addComponent<eng::Cloth>();
        cloth.buildTube({});
        return cloth;
    }
    // A still sphere collider (no body): the cloth only reads where it is.
    SphereCollider& sphere(const std::string& name, Vec3 at, float r) {
        auto& o = engine.createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<SphereCollider>(r);
    }
    static int inside(const eng::Cloth& c, const SphereCollider& s) {
        int n = 0;
        for (int i = 0; i < c.particleCount(); ++i)
            if (eng::distance(c.particle(i), s.worldCenter()) < s.worldRadius() - 1e-4f) ++n;
        return n;
    }
    // Inside the capsule between two spheres, radius interpolated along it.
    static int insideCapsule(const eng::Cloth& c, const SphereCollider& a,
                             const SphereCollider& b) {
        int n = 0;
        Vec3 pa = a.worldCenter(), ab = b.worldCenter() - pa;
        for (int i = 0; i < c.particleCount(); ++i) {
            Vec3 p = c.particle(i);
            float t = eng::clamp01(eng::dot(p - pa, ab) / eng::dot(ab, ab));
            float r = eng::lerp(a.worldRadius(), b.worldRadius(), t);
            if (eng::distance(p, pa + ab * t) < r - 1e-4f) ++n;
        }
        return n;
    }
};

TEST_F(Nets, HangsFromItsRingAndKeepsItsLength) {
    eng::Cloth& cloth = net();
    const eng::Cloth::Tube tube;
    ASSERT_EQ(cloth.particleCount(), tube.columns * tube.rows);
    steps(100);
    float lowest = 10;
    for (int i = 0; i < cloth.particleCount(); ++i) {
        ASSERT_TRUE(eng::isFinite(cloth.particle(i)));
        lowest = std::min(lowest, cloth.particle(i).y);
    }
    // Pinned at y = 3; the strands stretch a little under their own weight, not more.
    EXPECT_LT(lowest, 3 - 0.95f * tube.length);
    EXPECT_GT(lowest, 3 - 1.15f * tube.length);
    for (int c = 0; c < tube.columns; ++c) {
        EXPECT_TRUE(cloth.isPinned(c));
        EXPECT_NEAR(cloth.particle(c).y, 3, 1e-5);
    }
}

TEST_F(Nets, ItsPinnedRingFollowsTheSlidingBasket) {
    auto& basket = engine.createObject("basket");
    auto& o = engine.createObject("net", &basket);
    o.transform().setLocalPosition({0, 3, 0});
    auto& cloth = o.addComponent<eng::Cloth>();
    cloth.buildTube({});
    steps(20);
    basket.transform().setLocalPosition({0.8f, 0, 0});
    steps(1);
    const float r = eng::Cloth::Tube{}.topRadius;
    expectNear(cloth.particle(0), {0.8f + r, 3, 0}, 1e-5f);
    // The rest of the net swings after it.
    steps(100);
    float meanX = 0;
    for (int i = 0; i < cloth.particleCount(); ++i)
        meanX += cloth.particle(i).x;
    EXPECT_NEAR(meanX / static_cast<float>(cloth.particleCount()), 0.8f, 0.02f);
}

TEST_F(Nets, UpdatesItsMeshInPlaceInTheObjectsSpace) {
    eng::Cloth& cloth = net({1, 3, 2});
    auto* renderer = cloth.object().getComponent<eng::MeshRenderer>();
    ASSERT_EQ(renderer->mesh, cloth.mesh()) << "handed to the renderer on the same object";
    eng::Mesh& mesh = *cloth.mesh();
    const eng::Cloth::Tube tube;
    EXPECT_EQ(mesh.vertices.size(), static_cast<size_t>((tube.columns + 1) * tube.rows));
    EXPECT_EQ(mesh.indices.size(), static_cast<size_t>(tube.columns * (tube.rows - 1) * 6));
    const eng::Vertex* storage = mesh.vertices.data();
    const auto version = mesh.version();
    steps(30);
    EXPECT_GT(mesh.version(), version);
    EXPECT_EQ(mesh.vertices.data(), storage) << "the same storage, updated in place";
    // Vertex 0 is particle 0 in object space: on the top ring at +x.
    expectNear(mesh.vertices[0].position, {tube.topRadius, 0, 0}, 1e-5f);
    // Normals face outward, away from the axis.
    const eng::Vertex& side = mesh.vertices[static_cast<size_t>(5 * (tube.columns + 1))];
    Vec3 outward{side.position.x, 0, side.position.z};
    EXPECT_GT(eng::dot(side.normal, outward.normalized()), 0.5f);
}

TEST_F(Nets, StandsStillWhileNobodySeesTheFramesAndWakesOnItsRestShape) {
    auto& basket = engine.createObject("basket");
    auto& o = engine.createObject("net", &basket);
    o.transform().setLocalPosition({0, 3, 0});
    auto& cloth = o.addComponent<eng::Cloth>();
    cloth.buildTube({});
    steps(40);  // hanging, stretched by its weight
    const int bottom = cloth.particleCount() - 1;
    const Vec3 hung = cloth.particle(bottom);
    const auto meshVersion = cloth.mesh()->version();
    engine.setFramesSeen(false);
    basket.transform().setLocalPosition({0.5f, 0, 0});
    steps(40);
    EXPECT_EQ(cloth.particle(bottom).x, hung.x) << "not stepped";
    EXPECT_EQ(cloth.particle(0).x, eng::Cloth::Tube{}.topRadius) << "not even its pinned ring";
    EXPECT_EQ(cloth.mesh()->version(), meshVersion);
    // Seen again: back on the rest shape where the basket is now, then stepped from
    // there (not swung across from where it stood).
    engine.setFramesSeen(true);
    steps(1);
    const eng::Cloth::Tube tube;
    expectNear(cloth.particle(0), {0.5f + tube.topRadius, 3, 0}, 1e-5f);
    const Vec3 woke = cloth.particle(bottom);
    EXPECT_NEAR(std::hypot(woke.x - 0.5f, woke.z), tube.bottomRadius, 0.005f);
    EXPECT_NEAR(woke.y, 3 - tube.length, 0.005f) << "one step off its rest shape";
    EXPECT_LT(hung.y, 3 - tube.length - 0.01f) << "the hanging net was not on it";
    EXPECT_GT(cloth.mesh()->version(), meshVersion);
}

// ---------------------------------------------------------------- sphere colliders

struct SphereCase {
    std::string name;
    // Builds the pairs from the registered and unregistered spheres (and may change
    // them), returns the spheres the net must keep out of and those it must not.
    void (*setup)(eng::Engine&, eng::Cloth&, SphereCollider& a, SphereCollider& b,
                  SphereCollider& c, std::vector<SphereCollider*>& keptOut,
                  std::vector<SphereCollider*>& passedThrough);
};

class NetSpheres : public Nets, public ::testing::WithParamInterface<SphereCase> {};

TEST_P(NetSpheres, KeepOutOfRegisteredSpheresOnlyAndNeverPushThem) {
    eng::Cloth& cloth = net();
    // Three spheres pressing into the net's wall from inside, at three sides.
    auto& a = sphere("a", {0.2f, 2.8f, 0}, 0.1f);
    auto& b = sphere("b", {-0.2f, 2.8f, 0}, 0.1f);
    auto& c = sphere("c", {0, 2.8f, 0.2f}, 0.1f);
    std::vector<SphereCollider*> keptOut, passedThrough;
    GetParam().setup(engine, cloth, a, b, c, keptOut, passedThrough);
    for (int i = 0; i < 50; ++i) {
        steps(1);
        for (SphereCollider* s : keptOut)
            ASSERT_EQ(inside(cloth, *s), 0) << s->object().name() << " step " << i;
    }
    for (SphereCollider* s : passedThrough)
        EXPECT_GT(inside(cloth, *s), 0) << s->object().name();
    expectNear(a.worldCenter(), {0.2f, 2.8f, 0}, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, NetSpheres,
    ::testing::Values(
        SphereCase{
            "FirstSphereOnly",
            [](eng::Engine&, eng::Cloth& n, SphereCollider& a, SphereCollider& b, SphereCollider& c,
               std::vector<SphereCollider*>& out, std::vector<SphereCollider*>& through) {
                n.setSphereColliders({{&a, nullptr}, {&c, nullptr}});
                out = {&a, &c};
                through = {&b};
            }},
        SphereCase{
            "InactiveSphereIsSkipped",
            [](eng::Engine&, eng::Cloth& n, SphereCollider& a, SphereCollider& b, SphereCollider&,
               std::vector<SphereCollider*>& out, std::vector<SphereCollider*>& through) {
                n.setSphereColliders({{&a, nullptr}, {&b, nullptr}});
                b.object().setActive(false);
                out = {&a};
                through = {&b};
            }},
        SphereCase{"DestroyedSphereIsSkipped",
                   [](eng::Engine& e, eng::Cloth& n, SphereCollider& a, SphereCollider& b,
                      SphereCollider& c, std::vector<SphereCollider*>& out,
                      std::vector<SphereCollider*>& through) {
                       n.setSphereColliders({{&a, nullptr}, {&c, nullptr}});
                       e.destroy(&c.object());
                       e.frame();  // gone at the end of this frame
                       out = {&a};
                       through = {&b};
                   }},
        SphereCase{
            "NewArrayReplacesTheOld",
            [](eng::Engine&, eng::Cloth& n, SphereCollider& a, SphereCollider& b, SphereCollider&,
               std::vector<SphereCollider*>& out, std::vector<SphereCollider*>& through) {
                n.setSphereColliders({{&a, nullptr}});
                n.setSphereColliders({{&b, nullptr}});
                out = {&b};
                through = {&a};
            }}),
    hr::test::CaseName());

TEST_F(Nets, APairWithASecondSphereIsATaperedCapsule) {
    eng::Cloth& cloth = net();
    auto& a = sphere("a", {0.2f, 2.9f, 0}, 0.06f);
    auto& b = sphere("b", {0.2f, 2.7f, 0}, 0.1f);
    cloth.setSphereColliders({{&a, &b}});
    steps(50);
    EXPECT_EQ(insideCapsule(cloth, a, b), 0);
    // The same two spheres, second one dropped: the middle of the capsule is free again.
    cloth.setSphereColliders({{&a, nullptr}});
    steps(50);
    EXPECT_GT(insideCapsule(cloth, a, b), 0);
    EXPECT_EQ(inside(cloth, a), 0);
}

TEST_F(Nets, ABallFallingThroughTheNetIsNotSlowedByIt) {
    eng::Cloth& cloth = net();
    auto& b = ball("ball", {0, 3.5f, 0});
    cloth.setSphereColliders({{b.getComponent<SphereCollider>(), nullptr}});
    const Vec3 g = world.gravity();
    for (int n = 1; n <= 40; ++n) {
        steps(1);
        float t = hr::test::kStep * static_cast<float>(n);
        ASSERT_NEAR(b.transform().position().y, 3.5f + 0.5f * g.y * t * t, 1e-3) << "step " << n;
    }
}

TEST_F(Nets, BadShapesAreWarnedAndFixed) {
    auto& o = engine.createObject("net");
    auto& cloth = o.addComponent<eng::Cloth>();
    eng::LogCapture log;
    cloth.buildTube({1, 12, -0.2f, 0.15f, NAN});
    EXPECT_EQ(log.count("\"net\"", eng::LogLevel::Warning), 3);
    EXPECT_EQ(cloth.particleCount(), 3 * 12);
    steps(10);
    for (int i = 0; i < cloth.particleCount(); ++i)
        ASSERT_TRUE(eng::isFinite(cloth.particle(i)));
}

}  // namespace

namespace {

// A push (a basket's swish) swings the free rows, the lower ones further; the pinned ring
// stays on the rim; an outward push widens the net; and it settles back afterwards.
TEST_F(Nets, APushSwingsTheLowerRowsMostAndSettles) {
    eng::Cloth& still = net({-2, 3, 0});
    eng::Cloth& pushed = net({2, 3, 0});
    steps(150);  // both at rest
    const eng::Cloth::Tube tube;
    auto rowMid = [&](const eng::Cloth& c, int row) {
        Vec3 sum{};
        for (int k = 0; k < tube.columns; ++k)
            sum = sum + c.particle(row * tube.columns + k);
        return sum * (1.0f / static_cast<float>(tube.columns));
    };
    auto rowWidth = [&](const eng::Cloth& c, int row) {
        return eng::distance(c.particle(row * tube.columns),
                             c.particle(row * tube.columns + tube.columns / 2));
    };
    const Vec3 offset{4, 0, 0};  // from the still net to the pushed one
    pushed.push({1.5f, 0, 0}, 0.8f);
    steps(4);
    const int bottom = tube.rows - 1, middle = tube.rows / 2;
    const float swingBottom = (rowMid(pushed, bottom) - rowMid(still, bottom) - offset).x;
    const float swingMiddle = (rowMid(pushed, middle) - rowMid(still, middle) - offset).x;
    EXPECT_GT(swingBottom, 0.03f);
    EXPECT_GT(swingMiddle, 0.0f);
    EXPECT_GT(swingBottom, swingMiddle);
    EXPECT_GT(rowWidth(pushed, bottom), rowWidth(still, bottom) + 0.005f);
    for (int c = 0; c < tube.columns; ++c)
        expectNear(pushed.particle(c), still.particle(c) + offset, 1e-5f);
    steps(500);
    expectNear(rowMid(pushed, bottom), rowMid(still, bottom) + offset, 2e-3f);
}

}  // namespace
