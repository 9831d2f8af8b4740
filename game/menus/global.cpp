/*
 * Builds one persistent object that carries this component and three services, on request or when
 * a component of this type awakes.
 */
#include "game/menus/global.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

void Global::SetUp(eng::Engine& engine) {
    // Adding the Global component can run its Awake, which calls SetUp again before instance is
    // assigned; settingUp_ turns that nested call back.
    if (instance || settingUp_) return;
    settingUp_ = true;
    eng::Object& object = engine.createObject(kObjectName);
    engine.dontDestroyOnLoad(object);
    instance = &object.addComponent<Global>();
    object.addComponent<TalBmgController>();
    object.addComponent<TalSoundController>();
    object.addComponent<TalGameConfig>();
    settingUp_ = false;
}

Global& Global::Instance(eng::Engine& engine) {
    SetUp(engine);
    return *instance;
}

void Global::Awake() {
    SetUp(engine());
}

void Global::Start() {
    eng::log::debug("Start");
}

void Global::OnDestroy() {
    // Another Global being destroyed must leave the registered one in place.
    if (instance == this) instance = nullptr;
}

void Global::DoSomeThings() {
    eng::log::debug("DoSomeThings");
}

}  // namespace hoop
