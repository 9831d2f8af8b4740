/*
 * Starts the bank's workers when the audio mixes, then hangs two child objects under the given
 * one, each with its own source and a player filled from the bank.
 */
#include "game/sound/sound_services.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"

namespace hoop {

SoundServices addSoundServices(eng::Object& persistent, SoundBank& bank) {
    eng::Engine& engine = persistent.engine();
    // An engine with no audio system counts as null: no worker starts, but both players are still
    // filled.
    if (const auto* audio = engine.system<eng::AudioSystem>();
        audio && audio->mode() != eng::AudioMode::Null) {
        bank.prepareEffectsInBackground();
        bank.prepareMusicInBackground();
    }
    // One build scope, so each player wakes with its clips already filled in.
    eng::Engine::BuildScope scope(engine);
    SoundServices services;

    eng::Object& fx = engine.createObject("SoundController", &persistent);
    fx.addComponent<eng::AudioSource>();
    services.effects = &fx.addComponent<TalSoundController>();
    bank.fill(*services.effects);

    eng::Object& music = engine.createObject("BmgController", &persistent);
    music.addComponent<eng::AudioSource>();
    services.music = &music.addComponent<TalBmgController>();
    bank.fill(*services.music);
    // The build scope closes here, after both fills.
    return services;
}

}  // namespace hoop
