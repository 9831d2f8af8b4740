#pragma once
// Tween of a material colour's alpha (the countdown's fading pictures).
#include <memory>

#include "engine/render/material.hpp"
#include "engine/tween/tween.hpp"

namespace eng {
class Engine;
}

namespace eng::tween {

// Ends silently once nothing else holds the material.
Tween& fadeAlpha(Engine& engine, const std::shared_ptr<Material>& material, float alpha,
                 float duration);

}  // namespace eng::tween
