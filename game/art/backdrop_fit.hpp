#pragma once
// Keeps the backdrop sprite filling the view behind the court: a picture facing the
// camera at `depth`, with the picture's horizon (`horizon`, a fraction of its height from
// the bottom) level with `horizonAnchor` on the screen, so the skyline or the stands sit
// just above the court's back wall whatever the ball in use. It is as large as it must
// be to cover the screen's width (the window may be resized), its top, and down to
// `coverBelow` under the anchor (lower down the court hides it); the camera clears to
// the picture's bottom colour, so nothing shows a seam below that.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {
class Camera;
}

namespace hoop::art {

class FitBackdropToView : public eng::Component {
public:
    eng::Ref<eng::Camera> camera;
    float depth = 30;         // along the camera's forward axis
    float horizon = 0.34f;    // of the picture's height, from its bottom
    eng::Vec3 horizonAnchor;  // world point the horizon lines up with
    float coverBelow = 0.3f;  // of the screen's height

    // Places it now (also called every frame).
    void fit();
    void Start() override { fit(); }
    void LateUpdate() override;
};

}  // namespace hoop::art
