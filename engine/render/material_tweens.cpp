/*
 * Fades a material by tweening its colour's alpha in place.
 */
#include "engine/render/material_tweens.hpp"

#include "engine/core/engine.hpp"

namespace eng::tween {

Tween& fadeAlpha(Engine& engine, const std::shared_ptr<Material>& material, float alpha,
                 float duration) {
    // The lambdas hold a raw pointer, because a captured shared_ptr would itself keep the material
    // alive.
    Material* m = material.get();
    return engine.tweens().to<float>(
        std::weak_ptr<const void>(material), [m] { return m->color.a; },
        [m](float a) { m->color.a = a; }, alpha, duration);
}

}  // namespace eng::tween
