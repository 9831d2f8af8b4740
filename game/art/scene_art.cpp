#include "game/art/scene_art.hpp"

#include "engine/core/engine.hpp"
#include "engine/render/primitives.hpp"
#include "engine/render/renderers.hpp"

namespace hoop::art {

void dressGameScene(eng::Engine& /*engine*/, const GameSceneParts& /*parts*/) {
    // The court's art lands with the window work.
}

void dressBall(eng::Object& ball, float radius) {
    if (auto* r = ball.getComponent<eng::MeshRenderer>()) r->mesh = eng::meshes::sphere(radius, 32, 16);
}

}  // namespace hoop::art
