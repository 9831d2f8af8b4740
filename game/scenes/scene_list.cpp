/*
 * Ties each scene name to the function that builds it, and lets the app begin in a chosen one.
 * Registration has to come first, because a start by name is refused when the engine has no scene
 * of that name. A small engine system reports each load under the scene name active at that
 * moment.
 */
#include "game/scenes/scene_list.hpp"

#include "engine/core/engine.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/scenes/ball_scene.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/loading_scene.hpp"
#include "game/scenes/start_scene.hpp"
#include "game/scenes/startup_scene.hpp"

namespace hoop {

namespace {

// {"event":"scene","name":"GameScene",...} after every load, reloads included.
class SceneEvents final : public eng::System {
public:
    using System::System;
    void sceneLoaded() override {
        emitTextEvent(engine(), "scene", {{"name", engine().activeSceneName()}});
    }
};

}  // namespace

void registerScenes(eng::Engine& engine) {
    // Build order: the first scene starts the game.
    engine.registerScene(kStartupScene, buildStartupScene);
    engine.registerScene(kStartScene, buildStartScene);
    engine.registerScene(kGameScene, buildGameScene);
    engine.registerScene(kLoadingScene, buildLoadingScene);
    engine.registerScene(kBallScene, buildBallScene);
    // Registering twice must not add a second reporter, or each load would be written twice.
    if (!engine.system<SceneEvents>()) engine.addSystem<SceneEvents>();
}

bool startInScene(eng::Engine& engine, std::string_view name) {
    if (!engine.hasScene(name)) return false;
    if (name != kStartupScene) {
        {
            // The inner block closes the build scope before the scene itself is loaded.
            eng::Engine::BuildScope scope(engine);
            buildPersistentServices(engine);
        }
        if (TalGameConfig* config = TalGameConfig::s_Instance)
            engine.time().setTimeScale(config->gameTimeScale);
    }
    return engine.loadSceneNow(name);
}

}  // namespace hoop
