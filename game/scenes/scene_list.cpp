#include "game/scenes/scene_list.hpp"

#include "engine/core/engine.hpp"

namespace hoop {

void registerScenes(eng::Engine& engine) {
    // The start-up scene: its persistent object with the long-lived services lands with
    // the configuration and sound work.
    engine.registerScene("Startup", [](eng::Engine& e) { e.createObject("Startup"); });
}

}  // namespace hoop
