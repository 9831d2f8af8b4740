#pragma once
// The scene's sun: one directional light shining along its transform's forward (+z)
// axis, with the ambient colour that fills the shadowed sides. The renderer uses the
// first enabled one on an active object; a scene without one gets a soft default light
// from above and behind the camera.
#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Engine;

class DirectionalLight : public Component {
public:
    Color color = Color::white();
    float intensity = 1.0f;
    Color ambient = Color{0.32f, 0.34f, 0.40f};

    // The way the light travels (unit length), in world space.
    Vec3 direction() const;
    // colour x intensity; a negative or NaN intensity reads as 0.
    Color radiance() const;

    static DirectionalLight* main(Engine& engine);
};

}  // namespace eng
