#pragma once
// Levels of detail of one mesh: the same shape at a few triangle counts, most detailed
// first. The renderer picks one level per draw by the radius the object covers on the
// screen, in pixels, so a ball far down the court costs a fraction of one close by.
//
//   auto detail = eng::meshes::sphereDetail(0.185f, {40, 24, 16, 12});
//   renderer.mesh = detail->levels.front().mesh;  // bounds, physics, the null renderer
//   renderer.detail = detail;                     // the GL renderer draws levelFor(px)
//
// Level i is drawn up to levels[i].maxRadiusPixels; the first level takes every size (its
// limit is infinite), later levels take ever smaller sizes. levelFor() is a few float
// compares: no allocation, safe to call per draw.
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

struct DetailLevel {
    std::shared_ptr<Mesh> mesh;
    float maxRadiusPixels = std::numeric_limits<float>::infinity();
};

class MeshDetail : public Resource {
public:
    std::vector<DetailLevel> levels;  // most detailed first

    // The coarsest level still drawn at this on-screen radius (0 for a bad number or an
    // empty list, where the caller draws its own mesh).
    int levelFor(float radiusPixels) const;
};

// The radius in pixels of a sphere of `radius` whose centre lies `depth` in front of a
// perspective camera (depth along its forward axis) with a vertical field of view of
// `fovYDegrees` over a picture `screenHeight` pixels tall. Behind or at the eye: infinite
// (the caller draws the most detailed level).
float projectedRadiusPixels(float radius, float depth, float fovYDegrees, int screenHeight);

namespace meshes {

// UV spheres (primitives.hpp) of one radius, one level per longitude segment count in
// `longitudeSegments` (taken in any order, each rounded up to a multiple of 4), each with
// half as many latitude segments: every level maps the same equirectangular picture the
// same way (the seam at the back, the equator and the four quarter meridians on vertex
// rows and columns). Level i is drawn while its silhouette, a polygon of its segments, strays
// from the true circle by at most `maxErrorPixels` at the next coarser level's limit.
std::shared_ptr<MeshDetail> sphereDetail(float radius, const std::vector<int>& longitudeSegments,
                                         float maxErrorPixels = 0.5f);

// Segment counts of one torus level: around the ring, and around the tube.
struct TorusSegments {
    int around = 32;
    int tube = 12;
};

// Tori (primitives.hpp) of one shape, one level per segment pair in `segments` (taken in
// any order, most triangles first). The renderer sizes a torus by its outer radius,
// majorRadius + minorRadius; level i is drawn while both its polygons, the outer outline
// (`around` sides) and the tube's cross-section (`tube` sides), stray from the true circles
// by at most `maxErrorPixels` at the next coarser level's limit.
std::shared_ptr<MeshDetail> torusDetail(float majorRadius, float minorRadius,
                                        std::vector<TorusSegments> segments,
                                        float maxErrorPixels = 0.5f);

}  // namespace meshes

}  // namespace eng
