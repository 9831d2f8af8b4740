// From our left-handed camera to OpenGL: what is in front shows, what is behind does
// not, the GL picture lands where the engine's own camera maths says, and clockwise
// triangles stay clockwise on screen (hence glFrontFace(GL_CW)).
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/blob_shadow.hpp"
#include "engine/render/gl/gl_convention.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace eng;

struct PointCase {
    const char* name;
    Vec3 cameraEuler;
    Vec3 local;  // in the camera's frame: x right, y up, z forward
    bool inside;
};

class Projection : public hr::test::SceneTest, public ::testing::WithParamInterface<PointCase> {
protected:
    Camera& camera(Vec3 euler) {
        Object& o = engine.createObject("cam");
        o.transform().setPosition({1, 2, -3});
        o.transform().setEulerAngles(euler);
        auto& c = o.addComponent<Camera>();
        c.nearClip = 0.1f;
        c.farClip = 50;
        return c;
    }
};

TEST_P(Projection, PointsInFrontProjectIntoTheViewAndOthersDoNot) {
    const PointCase& p = GetParam();
    Camera& c = camera(p.cameraEuler);
    const Transform& t = c.transform();
    Vec3 world = t.position() + t.rotation() * p.local;
    Vec4 clip = gl::toClip(gl::cameraMatrices(c).viewProjection, world);
    EXPECT_EQ(gl::insideClipVolume(clip), p.inside)
        << "clip " << clip.x << " " << clip.y << " " << clip.z << " " << clip.w;
    gl::Frustum f = gl::Frustum::fromViewProjection(gl::cameraMatrices(c).viewProjection);
    EXPECT_EQ(f.intersectsSphere(world, 0.001f), p.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Convention, Projection,
    ::testing::Values(PointCase{"Ahead", {0, 0, 0}, {0, 0, 5}, true},
                      PointCase{"Behind", {0, 0, 0}, {0, 0, -5}, false},
                      PointCase{"AheadTurned", {20, 90, 0}, {0.5f, -0.5f, 5}, true},
                      PointCase{"BehindTurned", {20, 90, 0}, {0, 0, -5}, false},
                      PointCase{"AheadRolled", {-30, 200, 45}, {1, 1, 10}, true},
                      PointCase{"NearerThanNear", {0, 0, 0}, {0, 0, 0.05f}, false},
                      PointCase{"BeyondFar", {0, 0, 0}, {0, 0, 60}, false},
                      PointCase{"OutsideTheSides", {0, 0, 0}, {10, 0, 5}, false}),
    [](const ::testing::TestParamInfo<PointCase>& c) { return std::string(c.param.name); });

// Boxes against a camera at the origin looking along +z (55 degrees, 9:16, near 0.1, far
// 50): pieces whose world bounds' sphere reaches into the view but which lie wholly
// outside one side of it are passed over; anything with a point inside is kept.
struct BoxCase {
    const char* name;
    Bounds local;
    Vec3 at;
    Vec3 euler;
    Vec3 scale;
    bool mayShow;
};

class BoxCulling : public hr::test::SceneTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    Mat4 viewProjection() {
        Object* o = engine.find("cam");
        if (!o) {
            o = &engine.createObject("cam");
            auto& c = o->addComponent<Camera>();
            c.fieldOfView = 55;
            c.nearClip = 0.1f;
            c.farClip = 50;
            engine.setScreenSize({540, 960});
        }
        return gl::cameraMatrices(*o->getComponent<Camera>()).viewProjection;
    }
    gl::Frustum frustum(Vec2 inset = {}) {
        return gl::Frustum::fromViewProjection(viewProjection(), inset);
    }
    static Mat4 place(Vec3 at, Vec3 euler, Vec3 scale) {
        return Mat4::trs(at, Quat::euler(euler.x, euler.y, euler.z), scale);
    }
};

TEST_P(BoxCulling, OnlyBoxesWhollyOutsideOneSideArePassedOver) {
    const BoxCase& b = GetParam();
    const gl::Frustum f = frustum();
    const Mat4 model = place(b.at, b.euler, b.scale);
    EXPECT_EQ(f.intersectsBox(b.local, model), b.mayShow);
    if (!b.mayShow) {
        // The cases that matter: the old sphere round the world bounds kept them.
        Bounds world = gl::transformBounds(b.local, model);
        EXPECT_TRUE(f.intersectsSphere(world.center(), world.size().length() * 0.5f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Convention, BoxCulling,
    ::testing::Values(
        // A low wide pad just under the bottom edge of the view, near the eye.
        BoxCase{"WallBelowTheView",
                {{-3, -0.3f, -0.1f}, {3, 0.3f, 0.1f}},
                {0, -1.2f, 1},
                {},
                {1, 1, 1},
                false},
        // The same pad raised into the view's lower edge.
        BoxCase{"WallAtTheBottomEdge",
                {{-3, -0.3f, -0.1f}, {3, 0.3f, 0.1f}},
                {0, -0.6f, 1},
                {},
                {1, 1, 1},
                true},
        // A long plank beside the view, turned along the line of sight.
        BoxCase{"PlankBesideTheView",
                {{-0.05f, -0.05f, -4}, {0.05f, 0.05f, 4}},
                {2.6f, 0, 5},
                {0, 10, 0},
                {1, 1, 1},
                false},
        // A unit box scaled into a thin sheet behind the eye.
        BoxCase{"SheetBehindTheEye",
                {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                {0, 0, -0.6f},
                {},
                {8, 8, 0.1f},
                false},
        BoxCase{"BoxAhead",
                {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                {0, 0, 5},
                {30, 40, 0},
                {1, 1, 1},
                true},
        // Larger than the view round the eye: every side has part of it inside.
        BoxCase{"AroundTheEye", {{-10, -10, -10}, {10, 10, 10}}, {}, {}, {1, 1, 1}, true},
        // Tilted so a corner pokes into the view past the top edge.
        BoxCase{"CornerPokingIn",
                {{-1, -1, -1}, {1, 1, 1}},
                {0, 4.2f, 6},
                {0, 0, 45},
                {1, 1, 1},
                true}),
    [](const ::testing::TestParamInfo<BoxCase>& c) { return std::string(c.param.name); });

TEST_F(BoxCulling, NoBoxWithAPointInTheViewIsPassedOver) {
    // Seeded random boxes round the view; each is sampled on a grid of points (corners,
    // edges, faces, inside). A box with a sampled point in the view (its sides moved in
    // by the inset) must be kept; and the test must pass over a fair share of the rest,
    // or it culls nothing. The inset passes over some boxes the plain view keeps.
    const Mat4 vp = viewProjection();
    const gl::Frustum plain = frustum();
    for (Vec2 inset : {Vec2{0, 0}, Vec2{0.1f, 0.25f}}) {
        SCOPED_TRACE(testing::Message() << "inset " << inset.x << ", " << inset.y);
        const gl::Frustum f = frustum(inset);
        auto inView = [&](Vec4 c) {
            return c.w > 0 && std::fabs(c.x) <= (1 - inset.x) * c.w &&
                   std::fabs(c.y) <= (1 - inset.y) * c.w && std::fabs(c.z) <= c.w;
        };
        Random random(19);
        int seen = 0, passedOver = 0, keptUnseen = 0, passedOverForTheInset = 0;
        for (int i = 0; i < 2000; ++i) {
            Vec3 half{random.range(0.02f, 3.0f), random.range(0.02f, 3.0f),
                      random.range(0.02f, 3.0f)};
            Vec3 centre{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f),
                        random.range(-1.0f, 1.0f)};
            Bounds local{centre - half, centre + half};
            Mat4 model = place(
                {random.range(-8.0f, 8.0f), random.range(-8.0f, 8.0f), random.range(-4.0f, 20.0f)},
                {random.range(-180.0f, 180.0f), random.range(-180.0f, 180.0f),
                 random.range(-180.0f, 180.0f)},
                {random.range(0.2f, 3.0f), random.range(0.2f, 3.0f), random.range(0.2f, 3.0f)});
            bool inside = false;
            constexpr int kSteps = 6;
            for (int a = 0; a <= kSteps && !inside; ++a)
                for (int b = 0; b <= kSteps && !inside; ++b)
                    for (int c = 0; c <= kSteps && !inside; ++c) {
                        Vec3 t{static_cast<float>(a) / kSteps, static_cast<float>(b) / kSteps,
                               static_cast<float>(c) / kSteps};
                        Vec3 p{local.min.x + t.x * (local.max.x - local.min.x),
                               local.min.y + t.y * (local.max.y - local.min.y),
                               local.min.z + t.z * (local.max.z - local.min.z)};
                        inside = inView(gl::toClip(vp, model.transformPoint(p)));
                    }
            const bool kept = f.intersectsBox(local, model);
            if (inside) {
                ++seen;
                EXPECT_TRUE(kept) << "box " << i << " shows but was passed over";
            } else if (kept) {
                ++keptUnseen;
            } else {
                ++passedOver;
                if (plain.intersectsBox(local, model)) ++passedOverForTheInset;
            }
        }
        EXPECT_GT(seen, 200);
        EXPECT_GT(passedOver, 4 * keptUnseen) << "most boxes out of sight should be passed over";
        if (inset.x > 0) {
            EXPECT_GT(passedOverForTheInset, 20);
        }
    }
}

TEST_F(BoxCulling, ABoxWithANotANumberIsKept) {
    const gl::Frustum f = frustum();
    const float nan = std::nanf("");
    EXPECT_TRUE(f.intersectsBox({{-1, -1, -1}, {1, 1, 1}}, place({nan, 0, 5}, {}, {1, 1, 1})));
    EXPECT_TRUE(f.intersectsBox({{nan, -1, -1}, {1, 1, 1}}, place({0, -30, 5}, {}, {1, 1, 1})));
}

class GlPicture : public hr::test::SceneTest {};

TEST_F(GlPicture, LandsWhereTheEngineCameraPutsIt) {
    engine.setScreenSize({540, 960});
    Object& o = engine.createObject("cam");
    o.transform().setPosition({0.5f, 3, -8});
    o.transform().lookAt({0, 1, 2});
    auto& c = o.addComponent<Camera>();
    Mat4 vp = gl::cameraMatrices(c).viewProjection;
    for (Vec3 w : {Vec3{0, 1, 2}, Vec3{-2, 0, 0}, Vec3{1.5f, 4, 6}, Vec3{0.3f, 0.1f, -5}}) {
        Vec4 clip = gl::toClip(vp, w);
        ASSERT_GT(clip.w, 0);
        float sx = (clip.x / clip.w + 1) * 0.5f * 540, sy = (clip.y / clip.w + 1) * 0.5f * 960;
        Vec3 expected = c.worldToScreenPoint(w);
        EXPECT_NEAR(sx, expected.x, 0.05f);
        EXPECT_NEAR(sy, expected.y, 0.05f);
        // Nearer things get smaller depth values.
        EXPECT_NEAR(clip.w, expected.z, 1e-3f);
    }
}

TEST_F(GlPicture, ClockwiseTrianglesStayClockwiseOnScreen) {
    engine.setScreenSize({540, 960});
    Object& o = engine.createObject("cam");
    o.transform().setEulerAngles({10, 35, 0});
    auto& c = o.addComponent<Camera>();
    Mat4 vp = gl::cameraMatrices(c).viewProjection;
    // A triangle facing the camera, wound clockwise as the camera sees it (left-handed:
    // (b - a) x (c - a) points back at the camera).
    const Transform& t = c.transform();
    Vec3 a = t.transformPoint({0, 0, 5}), b = t.transformPoint({0, 1, 5}),
         d = t.transformPoint({1, 0, 5});
    ASSERT_LT(dot(cross(b - a, d - a), t.forward()), 0);
    auto ndc = [&](Vec3 p) {
        Vec4 q = gl::toClip(vp, p);
        return Vec2{q.x / q.w, q.y / q.w};
    };
    Vec2 pa = ndc(a), pb = ndc(b), pd = ndc(d);
    float signedArea = (pb.x - pa.x) * (pd.y - pa.y) - (pd.x - pa.x) * (pb.y - pa.y);
    EXPECT_LT(signedArea, 0) << "negative area: clockwise in OpenGL's window space";
}

TEST(GlOrtho, MapsPixelsToTheUnitSquare) {
    Mat4 m = gl::ortho(0, 540, 0, 960);
    Vec4 lo = m.transform({0, 0, 0, 1}), hi = m.transform({540, 960, 0, 1}),
         mid = m.transform({270, 480, 0, 1});
    EXPECT_NEAR(lo.x, -1, 1e-6f);
    EXPECT_NEAR(lo.y, -1, 1e-6f);
    EXPECT_NEAR(hi.x, 1, 1e-6f);
    EXPECT_NEAR(hi.y, 1, 1e-6f);
    EXPECT_NEAR(mid.x, 0, 1e-6f);
}

}  // namespace
