#include "game/scenes/startup_scene.hpp"

#include "engine/core/engine.hpp"
#include "game/config/game_config_setup.hpp"
#include "game/sound/sound_services.hpp"

namespace hoop {

eng::Object& buildPersistentServices(eng::Engine& engine) {
    eng::Object& services = engine.createObject(kPersistentObjectName);
    addGameConfig(services);
    addSoundServices(services);
    engine.dontDestroyOnLoad(services);
    return services;
}

void buildStartupScene(eng::Engine& engine) { buildPersistentServices(engine); }

}  // namespace hoop
