/*
 * Builds a scene with one object, whose component does all the work.
 */
#include "game/scenes/loading_scene.hpp"

#include "engine/core/engine.hpp"
#include "game/menus/tal_loading_controller.hpp"

namespace hoop {

void buildLoadingScene(eng::Engine& engine) {
    engine.createObject("LoadingController").addComponent<TalLoadingController>();
}

}  // namespace hoop
