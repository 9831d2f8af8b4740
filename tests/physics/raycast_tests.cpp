// Ray casts (layer masks, triggers, distance) from the main camera, and collider
// shapes: sizes, scale, centre offsets and refused sizes.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "tests/physics/physics_test.hpp"

namespace {

using eng::Vec2;
using eng::Vec3;
using hr::test::expectNear;

// Casts rays into a physics world and checks what they hit, how far away and on which layer, and
// through the hit points also the size and place of the collider shapes. Rays adds a main camera
// to the shared physics scene for the screen-point tests; Shapes and BadSizes use the scene
// without one. Most casts come straight after objects are made, with no step between, while the
// tests that move, turn or rescale a collider run one step first so that the world takes the
// change over.
class Rays : public hr::test::PhysicsTest {
protected:
    Rays() {
        // The pixels in the ScreenPoints cases lie on this screen, with (540, 960) at its middle.
        engine.setScreenSize({1080, 1920});
        auto& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0, 3, -6});
        cam.transform().setRotation(eng::Quat::euler(10, 0, 0));
        cam.addComponent<eng::Camera>();
    }
    // Dereferences what main() finds, so it relies on the camera made in the constructor.
    eng::Camera& camera() { return *eng::Camera::main(engine); }
};

struct MaskCase {
    std::string name;
    int ballLayer;
    // One bit per layer: 256 is 1 << 8 and accepts layer 8 alone.
    std::uint32_t mask;
    const char* expectedHit;  // null: nothing
};

class LayerMasks : public Rays, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LayerMasks, PickTheNearestColliderOnAnAcceptedLayer) {
    const MaskCase& c = GetParam();
    // Seen from the ray's start at z = -1 the trigger's face comes first at z = 0.75, then the
    // wall's at 1.95, then the ball's at 2.88. Whichever is reported therefore shows what was
    // skipped.
    box("wall", {0, 1, 2}, {4, 4, 0.1f});  // layer 0, in front of the ball
    auto& b = ball("ball", {0, 1, 3});
    b.setLayer(c.ballLayer);
    box("trigger", {0, 1, 1}, {2, 2, 0.5f}, true);  // nearer still, never hit
    eng::RaycastHit hit;
    // No step has run yet: colliders have to be found as soon as they are made.
    bool found = world.raycast({{0, 1, -1}, {0, 0, 1}}, 100, c.mask, hit);
    if (!c.expectedHit) {
        EXPECT_FALSE(found);
        // A miss must also leave no collider in the hit, for callers who look there instead of at
        // the result.
        EXPECT_EQ(hit.collider, nullptr);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(hit.object->name(), c.expectedHit);
    // Only the ball has a body, so the exact numbers and the rigidbody are checked when it is the
    // one hit. The normal points back against the ray.
    if (hit.object == &b) {
        EXPECT_NEAR(hit.distance, 4 - 0.12f, 1e-3);
        expectNear(hit.point, {0, 1, 3 - 0.12f}, 1e-3f);
        expectNear(hit.normal, {0, 0, -1}, 1e-3f);
        EXPECT_EQ(hit.rigidbody, &body(b));
    }
}

// The wall stays on layer 0, so mask 256 sees through it, and with the ball on layer 0 too nothing
// is left to hit. With all layers accepted the trigger is still passed over and the wall answers.
INSTANTIATE_TEST_SUITE_P(
    Masks, LayerMasks,
    ::testing::Values(MaskCase{"SwipeMaskHitsABallBehindAWall", 8, 256, "ball"},
                      MaskCase{"SwipeMaskMissesABallOnLayerZero", 0, 256, nullptr},
                      MaskCase{"AllLayersHitTheWallFirst", 8, eng::kAllLayers, "wall"},
                      MaskCase{"NoLayersHitNothing", 8, 0, nullptr},
                      MaskCase{"LayerMaskHelper", 8, eng::layerMask(8), "ball"}),
    hr::test::CaseName());

TEST_F(Rays, StopAtTheirMaximumDistanceAndRefuseNonsense) {
    auto& b = ball("ball", {0, 1, 3});
    b.setLayer(8);
    eng::RaycastHit hit;
    eng::Ray ray{{0, 1, -1}, {0, 0, 1}};
    // The ball's surface is 4 - 0.12 = 3.88 away, so 3.8 falls just short and 3.9 just reaches.
    EXPECT_FALSE(world.raycast(ray, 3.8f, 256, hit));
    EXPECT_TRUE(world.raycast(ray, 3.9f, 256, hit));
    EXPECT_TRUE(world.raycast(ray, std::numeric_limits<float>::infinity(), 256, hit));
    EXPECT_TRUE(world.raycast({{0, 1, -1}, {0, 0, 7}}, 10, 256, hit))
        << "directions need not be unit";
    // From the cast with direction (0, 0, 7): the distance is in world units and not in lengths of
    // the direction, which would give 0.55.
    EXPECT_NEAR(hit.distance, 3.88f, 1e-3);
    // A zero distance and a zero direction are plain misses. They come before the log capture, so
    // the count below says nothing of them.
    EXPECT_FALSE(world.raycast(ray, 0, 256, hit));
    EXPECT_FALSE(world.raycast({{0, 1, -1}, {0, 0, 0}}, 10, 256, hit));
    eng::LogCapture log;
    EXPECT_FALSE(world.raycast({{NAN, 1, -1}, {0, 0, 1}}, 10, 256, hit));
    EXPECT_FALSE(world.raycast(ray, NAN, 256, hit));
    // One warning for each of the two NaN casts.
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 2);
}

TEST_F(Rays, DoNotHitTheColliderTheyStartIn) {
    box("wall", {0, 1, 5}, {4, 4, 0.1f});
    // Its centre is the ray's start, so the ray leaves through the ball's surface at z = 0.5; that
    // must not count, and the wall's face at 4.95 is the answer.
    ball("ball", {0, 1, 0}, 0.5f);
    eng::RaycastHit hit;
    ASSERT_TRUE(world.raycast({{0, 1, 0}, {0, 0, 1}}, 10, eng::kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "wall");
}

struct PixelCase {
    Vec2 pixel;
    // Measured as worldToScreenPoint reports it in z, which is what the round trip compares.
    float depth;
};

class ScreenPoints : public Rays, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(ScreenPoints, AWorldPointAtADepthIsHitByTheRayThroughItsPixel) {
    const PixelCase& c = GetParam();
    eng::Camera& cam = camera();
    // There and back first: if the two conversions disagree, the ray check below would be testing
    // a ball in the wrong place.
    Vec3 at = cam.screenToWorldPoint({c.pixel.x, c.pixel.y, c.depth});
    Vec3 back = cam.worldToScreenPoint(at);
    EXPECT_NEAR(back.x, c.pixel.x, 0.01f);
    EXPECT_NEAR(back.y, c.pixel.y, 0.01f);
    EXPECT_NEAR(back.z, c.depth, 1e-4f);
    // A layer-8 ball put there is what the ray through that pixel hits, on that pixel.
    auto& b = ball("ball", at, 0.12f);
    b.setLayer(8);
    eng::RaycastHit hit;
    // The ray through the pixel runs through the ball's centre, so the near surface point lies on
    // the same line: it shows on the same pixel and is one radius, 0.12, from the centre.
    ASSERT_TRUE(world.raycast(cam.screenPointToRay(c.pixel), 100, 256, hit));
    EXPECT_EQ(hit.object, &b);
    Vec3 seen = cam.worldToScreenPoint(hit.point);
    EXPECT_NEAR(seen.x, c.pixel.x, 0.5f);
    EXPECT_NEAR(seen.y, c.pixel.y, 0.5f);
    EXPECT_NEAR(eng::distance(hit.point, at), 0.12f, 1e-3f) << "on the ball's surface";
}

// The middle of the screen and three places off it, the last within 20 pixels of a corner, where
// an error in the field of view or aspect shows most.
INSTANTIATE_TEST_SUITE_P(Pixels, ScreenPoints,
                         ::testing::Values(PixelCase{{540, 960}, 5}, PixelCase{{100, 300}, 3},
                                           PixelCase{{1000, 1800}, 8.5f},
                                           PixelCase{{12, 1900}, 1.5f}));

// ---------------------------------------------------------------- shapes

struct ShapeCase {
    std::string name;
    void (*build)(eng::Object&);
    Vec3 scale;
    float expectedHitZ;  // a ray along +z from z = -5 through the object's origin
};

class Shapes : public hr::test::PhysicsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, TakeTheirSizeScaleAndCentre) {
    const ShapeCase& c = GetParam();
    auto& o = engine.createObject("shape");
    // Scaled before the collider exists, so the shape has to take the scale as it is built.
    // AScaleChangeResizesTheColliderAtTheNextStep covers the other order.
    o.transform().setLocalScale(c.scale);
    c.build(o);
    eng::RaycastHit hit;
    ASSERT_TRUE(world.raycast({{0, 0, -5}, {0, 0, 1}}, 10, eng::kAllLayers, hit));
    EXPECT_NEAR(hit.point.z, c.expectedHitZ, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Shapes,
    ::testing::Values(ShapeCase{"Sphere",
                                [](eng::Object& o) { o.addComponent<eng::SphereCollider>(0.3f); },
                                {1, 1, 1},
                                -0.3f},
                      ShapeCase{"SphereScaled",
                                [](eng::Object& o) { o.addComponent<eng::SphereCollider>(0.3f); },
                                {2, 2, 2},
                                -0.6f},
                      ShapeCase{"SphereWithCentre",
                                [](eng::Object& o) {
                                    // The offset is scaled along with the radius: the centre goes
                                    // to z = 2 and the near side to 2 - 0.6 = 1.4.
                                    o.addComponent<eng::SphereCollider>(0.3f).setCenter({0, 0, 1});
                                },
                                {2, 2, 2},
                                2 - 0.6f},
                      ShapeCase{"Box",
                                [](eng::Object& o) {
                                    // Full edge lengths, not half: 0.5 × 3 = 1.5 along z, so the
                                    // face is at -0.75.
                                    o.addComponent<eng::BoxCollider>(Vec3{1, 1, 0.5f});
                                },
                                {1, 1, 3},
                                -0.75f},
                      ShapeCase{"CapsuleAlongZ",
                                [](eng::Object& o) {
                                    auto& c = o.addComponent<eng::CapsuleCollider>();
                                    c.setRadius(0.2f);
                                    // The height counts the round ends. Half of 2 gives -1; if the
                                    // caps came on top of it the ray would hit at -1.2.
                                    c.setHeight(2);
                                    c.setDirection(eng::CapsuleCollider::Axis::Z);
                                },
                                {1, 1, 1},
                                -1},
                      ShapeCase{"TorusStandingUp",
                                [](eng::Object& o) {
                                    // Pitched 90 degrees the ring stands in the x-y plane; its
                                    // centre moved by one radius puts the tube across the ray.
                                    o.transform().setRotation(eng::Quat::euler(90, 0, 0));
                                    auto& torus = o.addComponent<eng::TorusCollider>();
                                    torus.setMajorRadius(0.5f);
                                    torus.setTubeRadius(0.05f);
                                    // The ring is made of straight pieces. With 32 of them a side
                                    // strays from the circle by at most 0.5 × (1 - cos 5.6°) =
                                    // 0.0024, which moves the hit on the tube by far less than the
                                    // tolerance.
                                    torus.setSegments(32);
                                    torus.setCenter({0.5f, 0, 0});
                                },
                                {1, 1, 1},
                                -0.05f}),
    hr::test::CaseName());

TEST_F(Rays, AScaleChangeResizesTheColliderAtTheNextStep) {
    auto& o = engine.createObject("shape");
    o.addComponent<eng::SphereCollider>(0.5f);
    eng::RaycastHit hit;
    o.transform().setLocalScale({3, 3, 3});
    // The new scale is taken over by a step; the radius becomes 0.5 × 3 = 1.5.
    steps(1);
    ASSERT_TRUE(world.raycast({{0, 0, -5}, {0, 0, 1}}, 10, eng::kAllLayers, hit));
    EXPECT_NEAR(hit.point.z, -1.5f, 1e-3);
}

// A ring's capsules follow its object however it is moved or turned between steps: slid
// (the sliding basket), turned, then slid again with the new turn.
TEST_F(Rays, ARingsPartsFollowItsSlidesAndTurns) {
    auto& o = engine.createObject("ring");
    auto& torus = o.addComponent<eng::TorusCollider>();
    torus.setMajorRadius(0.5f);
    torus.setTubeRadius(0.05f);
    torus.setSegments(32);
    // Puts the ring into the world at its first place, so that the poses below arrive as changes
    // to a collider already there.
    steps(1);
    // Down onto the tube at +x of the ring's centre: its top is one tube radius up.
    auto topAt = [&](float x, float z) {
        eng::RaycastHit hit;
        // -100 stands for no hit, far under the heights looked for.
        if (!world.raycast({{x, 5, z}, {0, -1, 0}}, 10, eng::kAllLayers, hit)) return -100.0f;
        return hit.point.y;
    };
    struct Move {
        Vec3 at;
        float turnZ;  // degrees about z: 90 stands the ring up in the x-y plane
        Vec3 probe;   // a point on the ring's top seen from above
        float top;
    };
    // Flat, the tube is at the centre's x + 0.5 with its top 0.05 up. Turned 90 about z, that part
    // of the ring is swung to 0.5 above the centre, so the top is at 0.55, or 1.55 when the centre
    // is at y = 1. Slides and turns alternate so that neither can hide a missed update of the
    // other.
    const Move moves[] = {
        {{0, 0, 0}, 0, {0.5f, 0, 0}, 0.05f},       {{0.3f, 0, 0}, 0, {0.8f, 0, 0}, 0.05f},
        {{0.6f, 0, 0}, 0, {1.1f, 0, 0}, 0.05f},    {{0.6f, 0, 0}, 90, {0.6f, 0, 0}, 0.55f},
        {{-0.4f, 1, 0}, 90, {-0.4f, 0, 0}, 1.55f}, {{-0.4f, 1, 0}, 0, {0.1f, 0, 0}, 1.05f},
    };
    for (const Move& m : moves) {
        o.transform().setPositionAndRotation(m.at, eng::Quat::euler(0, 0, m.turnZ));
        steps(1);
        EXPECT_NEAR(topAt(m.probe.x, m.probe.z), m.top, 2e-3f)
            << "ring at (" << m.at.x << ", " << m.at.y << "), turned " << m.turnZ;
        // Where the ring was before, or would be unturned, there is nothing.
        EXPECT_LT(topAt(m.probe.x + 2, m.probe.z), -50);
    }
}

// A long box that slides and then turns is found along its new length: the box the
// broadphase keeps for it follows the turn, not only the slide.
TEST_F(Rays, ALongBoxIsFoundAlongItsLengthAfterASlideAndATurn) {
    auto& o = box("beam", {0, 0, 0}, {4, 0.2f, 0.2f});
    steps(1);
    auto topAt = [&](float x, float z) {
        eng::RaycastHit hit;
        if (!world.raycast({{x, 5, z}, {0, -1, 0}}, 10, eng::kAllLayers, hit)) return -100.0f;
        return hit.point.y;
    };
    struct Pose {
        Vec3 at;
        float turnY;  // degrees about y: 90 lays the beam along z
        float along;  // where to look, along the beam's length from its centre
    };
    // A slide, a turn on the spot, a slide while turned, a turn back, and a slanted pose.
    const Pose poses[] = {
        {{0.3f, 0, 0}, 0, 1.8f},  {{0.3f, 0, 0}, 90, 1.8f}, {{0.6f, 0, 0}, 90, -1.8f},
        {{0.6f, 0, 0}, 0, -1.8f}, {{0.6f, 0, 0}, 45, 1.8f},
    };
    for (const Pose& p : poses) {
        o.transform().setPositionAndRotation(p.at, eng::Quat::euler(0, p.turnY, 0));
        steps(1);
        // Goes 1.8 of the beam's half-length of 2 from its centre, in the beam's own direction.
        // The beam is only 0.1 to either side, so if the world kept the old turn the probe would
        // find nothing.
        const Vec3 probe = p.at + o.transform().rotation() * Vec3{p.along, 0, 0};
        EXPECT_NEAR(topAt(probe.x, probe.z), 0.1f, 2e-3f)
            << "beam at x " << p.at.x << ", turned " << p.turnY;
    }
}

struct BadSizeCase {
    std::string name;
    void (*set)(eng::Object&);
    // An exact count: a warning that is repeated or missing fails the case.
    int warnings;
};

class BadSizes : public hr::test::PhysicsTest, public ::testing::WithParamInterface<BadSizeCase> {};

TEST_P(BadSizes, AreWarnedAndClampedOrRefused) {
    auto& o = engine.createObject("odd shape");
    // Counted right after set(), before any step, so the warning has to come from the call itself
    // and must quote the object's name.
    eng::LogCapture log;
    GetParam().set(o);
    EXPECT_EQ(log.count("\"odd shape\"", eng::LogLevel::Warning), GetParam().warnings);
    // Whatever came in, the shape is positive and the world steps on.
    eng::RaycastHit hit;
    steps(2);
    EXPECT_TRUE(world.raycast({{0, 0, -5}, {0, 0, 1}}, 10, eng::kAllLayers, hit));
    // A hit between -1 and 0 shows a shape that still has some extent in front of the origin and
    // has not grown out of hand.
    EXPECT_GT(hit.point.z, -1.0f);
    EXPECT_LE(hit.point.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BadSizes,
    ::testing::Values(
        BadSizeCase{"ZeroRadius",
                    [](eng::Object& o) { o.addComponent<eng::SphereCollider>().setRadius(0); }, 1},
        BadSizeCase{"NegativeRadius",
                    [](eng::Object& o) { o.addComponent<eng::SphereCollider>().setRadius(-1); }, 1},
        BadSizeCase{"NaNRadiusKeepsThePrevious",
                    [](eng::Object& o) { o.addComponent<eng::SphereCollider>().setRadius(NAN); },
                    1},
        BadSizeCase{"NegativeBoxEdge",
                    [](eng::Object& o) {
                        o.addComponent<eng::BoxCollider>().setSize({1, -1, 1});
                    },
                    1},
        BadSizeCase{"ZeroScale",
                    [](eng::Object& o) {
                        // The scale alone concerns no collider; the warning is due when one is
                        // added and has to build its shape.
                        o.transform().setLocalScale({0, 0, 0});
                        o.addComponent<eng::SphereCollider>();
                    },
                    1},
        BadSizeCase{"NonUniformScaleOnASphere",
                    [](eng::Object& o) {
                        // A sphere collider has one radius and cannot follow a scale that differs
                        // between axes.
                        o.transform().setLocalScale({1, 0.5f, 1});
                        o.addComponent<eng::SphereCollider>();
                    },
                    1},
        BadSizeCase{"TooManyTorusSegments",
                    [](eng::Object& o) {
                        o.transform().setRotation(eng::Quat::euler(90, 0, 0));
                        auto& torus = o.addComponent<eng::TorusCollider>();
                        // Stood up and centred, the ring would leave its open middle on the ray;
                        // the shift brings the tube there for the hit check.
                        torus.setCenter({0.5f, 0, 0});
                        torus.setSegments(1000);
                    },
                    1}),
    hr::test::CaseName());

}  // namespace
