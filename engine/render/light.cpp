/*
 * Derives a light's direction and colour from its component's state, and picks the scene's light
 * by engine object order.
 */
#include "engine/render/light.hpp"

#include "engine/core/engine.hpp"

namespace eng {

Vec3 DirectionalLight::direction() const {
    return transform().forward().normalized();
}

Color DirectionalLight::radiance() const {
    // Infinity becomes 0 too; multiplied by a zero colour channel it would give NaN.
    float k = std::isfinite(intensity) && intensity > 0 ? intensity : 0.0f;
    return {color.r * k, color.g * k, color.b * k, 1};
}

DirectionalLight* DirectionalLight::main(Engine& engine) {
    for (const auto& o : engine.objects()) {
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* l = o->getComponent<DirectionalLight>(); l && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

}  // namespace eng
