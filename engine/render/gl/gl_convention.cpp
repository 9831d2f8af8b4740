/*
 * Builds the matrices that carry a world point into OpenGL clip space, and the tests that cull
 * against the view volume. cameraMatrices joins a z-flipped view to a perspective matrix; their
 * product is what Frustum::fromViewProjection cuts into planes, which the sphere and box tests
 * then read. ortho stands apart and serves the 2D layer. Nothing here keeps state between calls.
 */
#include "engine/render/gl/gl_convention.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"

namespace eng::gl {

Mat4 flipZ() {
    // Relies on a new Mat4 being the identity, as do perspective and ortho: they write just the
    // entries that differ.
    Mat4 m;
    m.m[2][2] = -1;
    return m;
}

Mat4 toGlView(const Mat4& view) {
    return flipZ() * view;
}

Mat4 perspective(float fovYDegrees, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 m;
    m.m[0][0] = aspect > 0 ? t / aspect : t;
    m.m[1][1] = t;
    // Maps -n to -1 and -f to 1 after the divide by w. With n = 1 and f = 3 the entries are -2 and
    // -3: z = -3 gives 6 - 3 = 3 over w = 3, so 1. Equal n and f would divide by zero.
    m.m[2][2] = -(f + n) / (f - n);
    m.m[2][3] = -1;
    m.m[3][2] = -2 * f * n / (f - n);
    m.m[3][3] = 0;
    return m;
}

Mat4 ortho(float l, float r, float b, float t) {
    Mat4 m;
    m.m[0][0] = 2 / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[2][2] = -1;
    m.m[3][0] = -(r + l) / (r - l);
    m.m[3][1] = -(t + b) / (t - b);
    return m;
}

CameraMatrices cameraMatrices(const Camera& camera) {
    CameraMatrices c;
    c.view = toGlView(camera.viewMatrix());
    // Both fallbacks keep 0 < n < f for perspective: clips of 0 and 0 become 0.01 and 1.01.
    float n = camera.nearClip > 0 ? camera.nearClip : 0.01f;
    float f = camera.farClip > n ? camera.farClip : n + 1;
    c.projection = perspective(camera.fieldOfView, camera.aspect(), n, f);
    c.viewProjection = c.projection * c.view;
    c.eye = camera.transform().position();
    c.forward = camera.transform().forward();
    return c;
}

bool insideClipVolume(Vec4 c) {
    return c.w > 0 && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
}

Frustum Frustum::fromViewProjection(const Mat4& m, Vec2 inset) {
    // Rows of the matrix (m is column-major: m[column][row]).
    auto row = [&](int r) { return Vec4{m.m[0][r], m.m[1][r], m.m[2][r], m.m[3][r]}; };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Vec4 a, Vec4 b, float s) {
        return Vec4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
    };
    Frustum f;
    // Inside a side: x <= (1 - inset) w, i.e. (1 - inset) w - x >= 0 (and so on).
    auto side = [&](Vec4 r, float sign, float in) {
        const float k = 1 - in;
        return Vec4{k * r3.x + sign * r.x, k * r3.y + sign * r.y, k * r3.z + sign * r.z,
                    k * r3.w + sign * r.w};
    };
    f.planes[0] = side(r0, 1, inset.x);
    f.planes[1] = side(r0, -1, inset.x);
    f.planes[2] = side(r1, 1, inset.y);
    f.planes[3] = side(r1, -1, inset.y);
    f.planes[4] = add(r3, r2, 1);
    f.planes[5] = add(r3, r2, -1);
    // Unit normals make each plane value a true distance, which intersectsSphere compares with a
    // radius.
    for (Vec4& p : f.planes) {
        float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
    }
    return f;
}

bool Frustum::intersectsSphere(Vec3 c, float radius) const {
    // Conservative: a sphere near a corner can pass while outside, but one that reaches inside is
    // not rejected.
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
    return true;
}

bool Frustum::intersectsBox(const Bounds& local, const Mat4& model) const {
    // The box as a centre and three edge half-vectors in world space (the matrix's
    // columns times the half extents); its reach along a plane's normal is the sum of
    // their lengths along it.
    const Vec3 c = model.transformPoint(local.center());
    const Vec3 e = local.size() * 0.5f;
    const Vec3 axes[3] = {Vec3{model.m[0][0], model.m[0][1], model.m[0][2]} * e.x,
                          Vec3{model.m[1][0], model.m[1][1], model.m[1][2]} * e.y,
                          Vec3{model.m[2][0], model.m[2][1], model.m[2][2]} * e.z};
    for (const Vec4& p : planes) {
        const Vec3 n{p.x, p.y, p.z};
        const float reach =
            std::fabs(dot(n, axes[0])) + std::fabs(dot(n, axes[1])) + std::fabs(dot(n, axes[2]));
        // With a reach of 0.5, a centre 0.6 outside the plane is rejected and one 0.4 outside is
        // kept.
        if (dot(n, c) + p.w < -reach) return false;
    }
    return true;
}

}  // namespace eng::gl
