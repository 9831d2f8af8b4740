#include "game/scenes/startup_scene.hpp"

#include "engine/core/engine.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/game_config_setup.hpp"
#include "game/menus/tal_start_controller.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/sound/sound_services.hpp"

namespace hoop {

eng::Object& buildPersistentServices(eng::Engine& engine) {
    eng::Object& services = engine.createObject(kPersistentObjectName);
    addGameConfig(services);
    addSoundServices(services);
    engine.dontDestroyOnLoad(services);
    return services;
}

void buildStartupScene(eng::Engine& engine) {
    eng::Object& services = buildPersistentServices(engine);
    engine.createObject("StartController").addComponent<TalStartController>().gameController =
        &services;
    // The first adverts are asked for while the game starts up.
    engine.createObject("Admob").addComponent<Admob>();
    // The host may speak from the first frame on (a log-in, an offer-wall reward).
    engine.createObject(names::kBridge).addComponent<GameSDKManager>();
}

}  // namespace hoop
