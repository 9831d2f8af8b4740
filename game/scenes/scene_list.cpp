#include "game/scenes/scene_list.hpp"

#include "engine/core/engine.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/startup_scene.hpp"

namespace hoop {

void registerScenes(eng::Engine& engine) {
    // Build order: the first scene starts the game.
    engine.registerScene(kStartupScene, buildStartupScene);
    engine.registerScene(kGameScene, buildGameScene);
    engine.registerScene(kBallScene, buildBallScene);
}

}  // namespace hoop
