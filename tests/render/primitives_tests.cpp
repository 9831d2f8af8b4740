// Ready-made meshes: sizes, bounds, and the winding/normal convention every renderer
// relies on (clockwise seen from outside, so (b - a) x (c - a) points outward).
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/primitives.hpp"

namespace {

using namespace eng;

// Tells the winding test how to find the outward direction of a triangle.
enum class Shape { Convex, Torus, Flat };

struct PrimitiveCase {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    size_t vertices, indices;
    Bounds bounds;
    Shape shape;
    // Read only when the shape is Flat: a flat mesh has no inside, so its facing must be stated.
    Vec3 flatNormal{};  // for flat shapes
};

// GoogleTest finds this by argument lookup and prints the case's name when a test fails.
void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitives, HaveTheirSizeAndBounds) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    EXPECT_EQ(m->vertices.size(), c.vertices);
    EXPECT_EQ(m->indices.size(), c.indices);
    Bounds b = m->bounds();
    // Axes 0 to 2 are x, y and z. The small tolerance allows for rounding in computed positions.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.min[k], c.bounds.min[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(b.max[k], c.bounds.max[k], 1e-4f) << "axis " << k;
    }
}

TEST_P(Primitives, AreWoundClockwiseFromOutsideWithOutwardUnitNormals) {
    const PrimitiveCase& c = GetParam();
    auto m = c.make();
    ASSERT_EQ(m->indices.size() % 3, 0u);
    for (const Vertex& v : m->vertices) {
        ASSERT_NEAR(v.normal.length(), 1.0f, 1e-4f);
        ASSERT_GE(v.uv.x, -1e-6f);
        ASSERT_LE(v.uv.x, 1 + 1e-6f);
        ASSERT_GE(v.uv.y, -1e-6f);
        ASSERT_LE(v.uv.y, 1 + 1e-6f);
    }
    // Normals are recalculated on a copy, so the mesh keeps the ones it was made with for the
    // comparison at the end.
    Mesh copy = *m;
    copy.recalculateNormals();  // from the winding alone
    int faces = 0;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
        ASSERT_LT(m->indices[i + 2], m->vertices.size());
        const Vertex& a = m->vertices[m->indices[i]];
        const Vertex& b = m->vertices[m->indices[i + 1]];
        const Vertex& v3 = m->vertices[m->indices[i + 2]];
        Vec3 face = cross(b.position - a.position, v3.position - a.position);
        // A triangle without area has no direction to normalise. Those left are counted, so a mesh
        // of nothing but such triangles fails below.
        if (face.length() < 1e-9f) continue;
        face = face.normalized();
        ++faces;
        Vec3 centroid = (a.position + b.position + v3.position) / 3;
        Vec3 avg = (a.normal + b.normal + v3.normal).normalized();
        // Above 0.2 means less than about 78 degrees apart: smooth normals may lean away from a
        // coarse flat face, but not to its other side.
        ASSERT_GT(dot(face, avg), 0.2f) << "triangle " << i / 3 << " is wound against its normals";
        Vec3 outward;
        // These meshes are centred on the origin, so the way from there to a triangle's middle
        // points out.
        if (c.shape == Shape::Convex) outward = centroid;
        if (c.shape == Shape::Flat) outward = c.flatNormal;
        if (c.shape == Shape::Torus) {
            // The centroid flattened onto the ring's plane; its direction times the ring radius
            // 0.5 is the nearest point of the tube's centre line. The 0.5 must match the torus
            // case below, since the centroid alone would point wrongly on the inner side.
            Vec3 ring{centroid.x, 0, centroid.z};
            outward = centroid - ring.normalized() * 0.5f;  // from the tube's centre line
        }
        ASSERT_GT(dot(face, outward), 0) << "triangle " << i / 3 << " faces inward";
    }
    EXPECT_GT(faces, 0);
    // A vertex whose recalculated normal is zero got no direction from any triangle and is
    // skipped. For the rest, 0.3 allows about 72 degrees.
    for (size_t i = 0; i < m->vertices.size(); ++i)
        if (copy.vertices[i].normal.lengthSquared() > 0) {
            ASSERT_GT(dot(copy.vertices[i].normal, m->vertices[i].normal), 0.3f) << "vertex " << i;
        }
}

const Bounds kUnitCube{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};

// Round meshes have one more column of vertices than segments, as the seam needs both u = 0 and u
// = 1: 33 * 17 for the sphere. Each of its 32 columns has one triangle fewer at either pole, so
// 1024 - 64 = 960 triangles.
INSTANTIATE_TEST_SUITE_P(
    Meshes, Primitives,
    ::testing::Values(PrimitiveCase{"Sphere", [] { return meshes::sphere(0.5f, 32, 16); }, 33 * 17,
                                    (2 * 32 * 16 - 2 * 32) * 3, kUnitCube, Shape::Convex},
                      PrimitiveCase{"Box",
                                    [] {
                                        // Four vertices for each of the six faces, 24 in all,
                                        // because a corner needs a different normal on each face;
                                        // two triangles a face give 36 indices.
                                        return meshes::box({2, 1, 4});
                                    },
                                    24,
                                    36,
                                    {{-1, -0.5f, -2}, {1, 0.5f, 2}},
                                    Shape::Convex},
                      PrimitiveCase{"Cylinder",
                                    [] { return meshes::cylinder(0.5f, 2, 24); },
                                    25 * 2 + 2 * 25,
                                    (48 + 48) * 3,
                                    {{-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                    Shape::Convex},
                      PrimitiveCase{"Torus",
                                    [] { return meshes::torus(0.5f, 0.1f, 32, 12); },
                                    33 * 13,
                                    2 * 32 * 12 * 3,
                                    {{-0.6f, -0.1f, -0.6f}, {0.6f, 0.1f, 0.6f}},
                                    Shape::Torus},
                      PrimitiveCase{"Plane",
                                    [] { return meshes::plane(2, 3, 2, 3); },
                                    3 * 4,
                                    2 * 6 * 3,
                                    {{-1, 0, -1.5f}, {1, 0, 1.5f}},
                                    Shape::Flat,
                                    {0, 1, 0}},
                      PrimitiveCase{"Quad",
                                    [] { return meshes::quad(2, 1); },
                                    4,
                                    6,
                                    {{-1, -0.5f, 0}, {1, 0.5f, 0}},
                                    Shape::Flat,
                                    {0, 0, -1}},
                      PrimitiveCase{"RoundedBox",
                                    [] {
                                        // Each face is a grid of 7 cells a side, 3 for each
                                        // rounded edge and 1 between them: 8 * 8 vertices and 7 *
                                        // 7 * 6 indices a face.
                                        return meshes::roundedBox({1, 1, 1}, 0.2f, 3);
                                    },
                                    6 * 8 * 8, 6 * 7 * 7 * 6, kUnitCube, Shape::Convex}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& c) { return std::string(c.param.name); });

TEST(Sphere, PictureFacesTheCameraAndWrapsToTheRight) {
    auto m = meshes::sphere(1, 16, 8);
    // The front of the equator (towards a camera at -z) shows the picture's middle;
    // a step to the right (+x) is further along u.
    const Vertex* front = nullptr;
    // Both pointers stay null unless a vertex sits at the expected spot, hence the assertion
    // before they are used.
    const Vertex* right = nullptr;
    for (const Vertex& v : m->vertices) {
        if (std::fabs(v.position.y) > 1e-4f) continue;
        if (distance(v.position, {0, 0, -1}) < 1e-4f) front = &v;
        // With 16 segments one step is 2 * pi / 16 = pi / 8, so the neighbour to the right is at x
        // = 0.383, z = -0.924.
        if (distance(v.position, {std::sin(kPi / 8), 0, -std::cos(kPi / 8)}) < 1e-4f) right = &v;
    }
    ASSERT_TRUE(front && right);
    EXPECT_NEAR(front->uv.x, 0.5f, 1e-5f);
    EXPECT_NEAR(front->uv.y, 0.5f, 1e-5f);
    EXPECT_GT(right->uv.x, front->uv.x);
}

TEST(Primitives, BadSizesGiveSmallMeshesNotCrashes) {
    auto s = meshes::sphere(-2, 1, 1);  // clamped segments, radius taken as 2
    EXPECT_NEAR(s->bounds().max.y, 2, 1e-5f);
    auto b = meshes::box({NAN, 1, 1});
    // A size that is not a number must come out as no width, not spread into the bounds.
    EXPECT_EQ(b->bounds().size().x, 0);
    auto r = meshes::roundedBox({1, 1, 1}, 5, 2);  // radius clamped to the half size: a ball
    EXPECT_NEAR(r->bounds().max.x, 0.5f, 1e-5f);
    for (const Vertex& v : r->vertices)
        EXPECT_NEAR(v.position.length(), 0.5f, 1e-4f);
}

}  // namespace
