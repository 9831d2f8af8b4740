#pragma once
// A perspective camera in the game's left-handed convention: it looks along its +z, x is
// to the right of the picture, y up. Screen points are pixels, origin bottom-left.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera".
#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Engine;

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200;
    Color background = Color::hex(0x1d2b45);
    int depth = 0;  // cameras draw in increasing depth

    static Camera* main(Engine& engine);

    // World -> view (camera at the origin looking along +z, y up).
    Mat4 viewMatrix() const;
    // View -> clip for the screen's aspect: x, y in -1..1, z in -1 (near) .. 1 (far).
    Mat4 projectionMatrix() const;
    float aspect() const;

    // A ray from the near plane through the screen point, unit direction.
    Ray screenPointToRay(Vec2 screen) const;
    // The world point under the screen point (x, y) at distance z along the camera's
    // forward axis (not along the ray).
    Vec3 screenToWorldPoint(Vec3 screen) const;
    // Screen x, y in pixels; z is the distance along the camera's forward axis.
    Vec3 worldToScreenPoint(Vec3 world) const;
};

}  // namespace eng
