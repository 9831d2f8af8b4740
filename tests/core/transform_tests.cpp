// Transforms in the game's convention: left-handed, x right, y up, z forward; Euler
// angles applied z, then x, then y.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::Quat;
using eng::Vec3;

// Compares each component against an absolute tolerance, so a failure names the axis that is off.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Rotation, EulerAnglesTurnTheAxesTheGameExpects) {
    struct Case {
        Vec3 euler;
        Vec3 forward;  // where +z ends up
        Vec3 up;       // where +y ends up
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},   // heading right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},  // pitch: forward tips down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},  // roll to the left
        // z, then x, then y: pitch 90 then heading 90 sends up to +x.
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
    };
    // Two perpendicular axes fix a rotation completely, so the right axis needs no check. In the
    // last case pitch 90 takes up to +z, and heading 90 then takes +z to +x.
    for (const Case& c : cases) {
        Quat q = Quat::euler(c.euler);
        expectNear(q * Vec3::forward(), c.forward);
        expectNear(q * Vec3::up(), c.up);
    }
}

TEST(Rotation, EulerAnglesRoundTrip) {
    const Vec3 angles[] = {{10, 20, 30}, {0, 359, 0}, {45, 180, 270}, {300, 12, 77}, {0, 0, 0}};
    for (Vec3 a : angles) {
        Quat q = Quat::euler(a);
        Vec3 back = q.eulerAngles();
        // Compares the rotations and not the angles, because different Euler triples can describe
        // the same rotation.
        EXPECT_LT(eng::angleBetween(Quat::euler(back), q), 0.1f) << a.x << "," << a.y << "," << a.z;
    }
    // Gimbal lock (pitch 90) still reproduces the rotation.
    Quat locked = Quat::euler({90, 30, 40});
    // At pitch 90, heading and roll turn about the same line, so the original 30 and 40 cannot be
    // told apart. Only the combined turn has to survive.
    EXPECT_LT(eng::angleBetween(Quat::euler(locked.eulerAngles()), locked), 0.1f);
}

TEST(Rotation, LookRotationPointsForwardAlongTheDirection) {
    // The direction has length √2, so this also shows that the input need not be normalized. Equal
    // x and z parts give the heading of 45 checked below.
    Quat q = Quat::lookRotation({1, 0, 1});
    expectNear(q * Vec3::forward(), Vec3{1, 0, 1}.normalized());
    expectNear(q * Vec3::up(), {0, 1, 0});
    EXPECT_NEAR(q.eulerAngles().y, 45, 1e-3);
    // Straight up still gives a valid rotation.
    expectNear(Quat::lookRotation({0, 1, 0}) * Vec3::forward(), {0, 1, 0});
}

class Transforms : public hr::test::SceneTest {};

TEST_F(Transforms, ChildWorldPlacementUnderAMovedRotatedScaledParent) {
    auto& basket = engine.createObject("basket");
    auto& ring = engine.createObject("ring", &basket);
    // The child is placed first and the parent changed afterwards, so the world position must be
    // worked out from the parent's later state.
    ring.transform().setLocalPosition({0, 1, 2});
    basket.transform().setLocalScale({2, 2, 2});
    basket.transform().setLocalRotation(Quat::euler(0, 90, 0));
    basket.transform().setLocalPosition({0.5f, 0, 0});
    // Scale, then rotation, then offset: (0, 1, 2) doubles to (0, 2, 4), heading 90 turns +z into
    // +x and gives (4, 2, 0), and the parent's position adds 0.5 to x.
    expectNear(ring.transform().position(), {0.5f + 4, 2, 0});

    // The matrix and the cached world values agree.
    expectNear(ring.transform().localToWorldMatrix().transformPoint({0, 0, 0}),
               ring.transform().position());
    // (1, 0, 0) doubles to (2, 0, 0), heading 90 turns +x into -z, and the offset gives (0.5, 0,
    // -2).
    expectNear(basket.transform().transformPoint({1, 0, 0}), {0.5f, 0, -2});

    // Sets the world position, so the local one is solved backwards: subtracting the offset leaves
    // (-0.5, 0, 0), undoing the heading gives (0, 0, -0.5), and halving for the scale gives z =
    // -0.25.
    ring.transform().setPosition({0, 0, 0});
    expectNear(ring.transform().position(), {0, 0, 0});
    expectNear(ring.transform().localPosition(), {0, 0, -0.25f});
    // The same three steps undone: (1, 1, 1) less the offset is (0.5, 1, 1), turned back it is
    // (-1, 1, 0.5), and half of that is the expected point.
    expectNear(basket.transform().inverseTransformPoint({1, 1, 1}), {-0.5f, 0.5f, 0.25f});
}

TEST_F(Transforms, VersionMovesWhenAnAncestorMoves) {
    auto& basket = engine.createObject("basket");
    auto& board = engine.createObject("board", &basket);
    (void)board.transform().position();
    // Taken after the position was read, so the child's world value has been worked out once
    // before the parent moves.
    auto seen = board.transform().version();
    basket.transform().setLocalPosition({0.1f, 0, 0});
    // Only the parent was touched; code that watches the child's version must still notice. The
    // test compares for inequality, so the size of the jump is not part of the rule.
    EXPECT_NE(board.transform().version(), seen);
    EXPECT_NEAR(board.transform().position().x, 0.1f, 1e-6);
    // Taken afresh, so the next check measures the effect of the read alone.
    seen = board.transform().version();
    (void)board.transform().position();
    EXPECT_EQ(board.transform().version(), seen) << "reading does not count as a change";
}

TEST_F(Transforms, HierarchyVersionMovesWithParentsAndSiblingOrderButNotWithMoves) {
    auto& canvas = engine.createObject("Canvas");
    auto& a = engine.createObject("a", &canvas);
    auto& b = engine.createObject("b", &canvas);
    // Asked of the class and not of one transform, so a change to any of these objects shows up in
    // the same number.
    auto seen = eng::Transform::hierarchyVersion();
    a.transform().setLocalPosition({1, 2, 3});
    b.transform().setLocalScale({2, 2, 2});
    EXPECT_EQ(eng::Transform::hierarchyVersion(), seen) << "moving is not a hierarchy change";
    // `a` is the first of two children, so this really changes the order.
    a.transform().setAsLastSibling();
    EXPECT_NE(eng::Transform::hierarchyVersion(), seen);
    seen = eng::Transform::hierarchyVersion();
    b.setParent(&a);
    EXPECT_NE(eng::Transform::hierarchyVersion(), seen);
    seen = eng::Transform::hierarchyVersion();
    engine.destroy(&b);
    // The comparison comes after a full frame, so it holds whether the object leaves the hierarchy
    // at the destroy call or later in the frame.
    step();
    EXPECT_NE(eng::Transform::hierarchyVersion(), seen);
}

TEST_F(Transforms, FindByPathAndSiblingOrder) {
    auto& canvas = engine.createObject("Canvas");
    auto& panel = engine.createObject("Panel", &canvas);
    auto& label = engine.createObject("Label", &panel);
    auto& other = engine.createObject("Other", &canvas);
    EXPECT_EQ(canvas.findChild("Panel/Label"), &label);
    // Panel exists but Nope does not: a path that matches only in part gives null, not the deepest
    // object found.
    EXPECT_EQ(canvas.findChild("Panel/Nope"), nullptr);
    EXPECT_EQ(panel.transform().siblingIndex(), 0);
    panel.transform().setAsLastSibling();
    // Moving Panel to the end closes the gap, so Other slides from index 1 to 0 without being
    // touched itself.
    EXPECT_EQ(other.transform().siblingIndex(), 0);
    EXPECT_EQ(panel.transform().siblingIndex(), 1);
}

}  // namespace
