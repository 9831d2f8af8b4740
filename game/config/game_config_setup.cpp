#include "game/config/game_config_setup.hpp"

#include "engine/core/engine.hpp"
#include "game/art/looks.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

TalGameConfig& addGameConfig(eng::Object& persistent) {
    eng::Resources& resources = persistent.engine().resources();
    art::registerLooks(resources);
    // Awake reads only the tables and the store, so it makes no difference whether it
    // runs inside addComponent or at the end of a scene build, after this has returned.
    auto materials = art::makeBallMaterials(resources);
    auto& config = persistent.addComponent<TalGameConfig>();
    config.ballMaterials = std::move(materials);
    return config;
}

}  // namespace hoop
