#pragma once
// From the game's convention to OpenGL's, in one place.
//
// Our view space (Camera::viewMatrix) has the camera at the origin looking along +z, x
// to the right of the picture and y up: left-handed. OpenGL's eye space looks along -z
// (right-handed). Flipping z turns one into the other; after it the usual OpenGL
// perspective matrix applies. Lighting stays in our world space: dot products do not
// care about handedness, so only the view matrix changes.
//
// A flip is a mirror, but so is OpenGL's own perspective matrix (its clip space is
// left-handed again): the picture, and therefore the turning sense of a triangle on the
// screen, is the same as in our convention. Triangles wound clockwise seen from outside
// stay clockwise in window space, hence glFrontFace(GL_CW).
#include "engine/core/math.hpp"
#include "engine/render/mesh.hpp"

namespace eng {
class Camera;
}

namespace eng::gl {

Mat4 flipZ();
// flipZ() * view: our view space into OpenGL eye space.
Mat4 toGlView(const Mat4& view);
// OpenGL's perspective matrix (eye space looking along -z; depth -1 at near, 1 at far).
Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
// Orthographic projection of pixels: x left..right, y bottom..top, depth -1..1 unused.
Mat4 ortho(float left, float right, float bottom, float top);

struct CameraMatrices {
    Mat4 view;            // OpenGL eye space
    Mat4 projection;      // OpenGL clip space
    Mat4 viewProjection;  // projection * view
    Vec3 eye;             // camera position, world space
    Vec3 forward;         // camera forward, world space
};
CameraMatrices cameraMatrices(const Camera& camera);

// Inside the view volume: w > 0 and -w <= x, y, z <= w.
bool insideClipVolume(Vec4 clip);
inline Vec4 toClip(const Mat4& viewProjection, Vec3 world) {
    return viewProjection.transform(Vec4{world.x, world.y, world.z, 1});
}

// The six planes of a view volume (a x + b y + c z + d >= 0 inside), for culling.
struct Frustum {
    Vec4 planes[6];
    // `inset` moves the four sides in by that much of the picture's half width and half
    // height (normalised device units): a picture sampled once per pixel at its centre
    // shows nothing that lies within half a pixel of its edge.
    static Frustum fromViewProjection(const Mat4& m, Vec2 inset = {});
    bool intersectsSphere(Vec3 centre, float radius) const;
    // Whether the box `local` placed by `model` (any affine matrix: turned, scaled,
    // sheared) may show: false only when the whole box lies outside one plane, so nothing
    // inside it could be drawn. Far tighter than a sphere round its world bounds for long
    // thin pieces (a wall beside or below the view). NaN anywhere: true.
    bool intersectsBox(const Bounds& local, const Mat4& model) const;
};

}  // namespace eng::gl
