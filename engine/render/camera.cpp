/*
 * Finds the main camera and converts between world, view and screen space. View space has z
 * pointing forward, and screen points are in pixels from the bottom-left. The matrices and the
 * point conversions read the transform, field of view and engine screen size on each call, so
 * nothing is cached.
 */
#include "engine/render/camera.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace eng {

// The first match in the engine's object order wins; null when no active object with the tag has
// an enabled camera.
Camera* Camera::main(Engine& engine) {
    for (const auto& o : engine.objects()) {
        if (!o || !o->activeInHierarchy() || !o->compareTag("MainCamera")) continue;
        if (Camera* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

float Camera::aspect() const {
    ScreenSize s = engine().screen();
    return static_cast<float>(s.width) / static_cast<float>(s.height);
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Quat inv = t.rotation().inverse();
    // Undoes the translation, then the rotation. The transform's scale is left out, so scaling the
    // camera does not distort the view.
    Vec3 p = inv * (-t.position());
    return Mat4::trs(p, inv, Vec3::one());
}

Mat4 Camera::projectionMatrix() const {
    float f = 1.0f / std::tan(fieldOfView * kDeg2Rad * 0.5f);
    float n = nearClip, fa = farClip;
    Mat4 m;
    m.m[0][0] = f / aspect();
    m.m[1][1] = f;
    // Left-handed: view z grows into the screen; clip w = z.
    m.m[2][2] = (fa + n) / (fa - n);
    m.m[2][3] = 1;
    m.m[3][2] = -2 * fa * n / (fa - n);
    m.m[3][3] = 0;
    return m;
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    ScreenSize s = engine().screen();
    float nx = 2 * screen.x / static_cast<float>(s.width) - 1;
    float ny = 2 * screen.y / static_cast<float>(s.height) - 1;
    float ty = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    Vec3 dirView{nx * ty * aspect(), ny * ty, 1};
    const Transform& t = transform();
    Vec3 dir = (t.rotation() * dirView).normalized();
    // dirView has z = 1, so multiplying by nearClip starts the ray on the near plane, not at the
    // camera.
    Vec3 origin = t.position() + t.rotation() * (dirView * nearClip);
    return {origin, dir};
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    ScreenSize s = engine().screen();
    float nx = 2 * screen.x / static_cast<float>(s.width) - 1;
    float ny = 2 * screen.y / static_cast<float>(s.height) - 1;
    float ty = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // screen.z is depth along the view axis, not distance from the camera; x and y widen in
    // proportion to it.
    Vec3 view{nx * ty * aspect() * screen.z, ny * ty * screen.z, screen.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * view;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    const Transform& t = transform();
    Vec3 view = t.rotation().inverse() * (world - t.position());
    ScreenSize s = engine().screen();
    float ty = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // A point in the camera's own plane has no projection; it yields zeros in place of a division
    // by almost nothing. Points behind the camera come back with negative z and mirrored x and y.
    if (std::fabs(view.z) < 1e-9f) return {0, 0, 0};
    float nx = view.x / (view.z * ty * aspect());
    float ny = view.y / (view.z * ty);
    return {(nx + 1) * 0.5f * static_cast<float>(s.width),
            (ny + 1) * 0.5f * static_cast<float>(s.height), view.z};
}

}  // namespace eng
