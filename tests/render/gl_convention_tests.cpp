// From our left-handed camera to OpenGL: what is in front shows, what is behind does
// not, the GL picture lands where the engine's own camera maths says, and clockwise
// triangles stay clockwise on screen (hence glFrontFace(GL_CW)).
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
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
