#pragma once
// Ready-made meshes, centred on the origin, wound clockwise seen from outside (the
// left-handed convention of mesh.hpp) with outward unit normals and uv coordinates.
//
//   sphere    UV sphere; u runs once around the equator (to the right seen from
//             outside, from a seam at the back, +z, so u = 0.5 faces a camera at -z),
//             v from the south pole (0) to the north pole (1): an equirectangular
//             picture (a ball's panels) wraps the right way round and meets itself at
//             the seam.
//   box       24 vertices, each face its own 0..1 uv square.
//   cylinder  axis along y, side with u around (seam at the back, like the sphere) and
//             v up, flat caps.
//   torus     ring around the y axis (the hoop): major radius to the tube's centre line,
//             minor radius of the tube.
//   plane     the xz plane facing +y (a floor), optionally subdivided (a cloth sheet).
//   quad      the xy plane facing -z, i.e. towards a camera looking along +z.
//   roundedBox a box whose edges and corners are quarter circles of `radius`.
//
// Segment counts are clamped to sensible minimums; sizes are taken as given (absolute
// values), so a bad number gives a small or flat mesh, never a crash.
#include <memory>

#include "engine/render/mesh.hpp"

namespace eng::meshes {

std::shared_ptr<Mesh> sphere(float radius = 0.5f, int longitudeSegments = 32,
                             int latitudeSegments = 16);
std::shared_ptr<Mesh> box(Vec3 size = {1, 1, 1});
std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 1, int segments = 24);
std::shared_ptr<Mesh> torus(float majorRadius = 0.5f, float minorRadius = 0.1f,
                            int majorSegments = 32, int minorSegments = 12);
std::shared_ptr<Mesh> plane(float width = 1, float depth = 1, int widthSegments = 1,
                            int depthSegments = 1);
std::shared_ptr<Mesh> quad(float width = 1, float height = 1);
std::shared_ptr<Mesh> roundedBox(Vec3 size = {1, 1, 1}, float radius = 0.1f,
                                 int cornerSegments = 3);

}  // namespace eng::meshes
