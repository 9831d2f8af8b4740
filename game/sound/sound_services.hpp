#pragma once
// How a scene builder gives the persistent object its two sound services:
//
//   eng::Object& keep = engine.createObject("Persistent");
//   engine.dontDestroyOnLoad(keep);
//   hoop::addSoundServices(keep);
//
// Each player gets a child object of its own with its own audio source ("SoundController"
// and "BmgController"), so the effects switch and the music never share an output. The
// clips come from the bank (SoundBank::shared() unless another is given). Inside a scene
// build both players wake when the build ends; outside one, at once. When the engine's
// audio mixes (a device or a loopback), the bank starts making every clip on workers
// now, during start-up; on the null device each clip waits for its first play.
#include "engine/core/object.hpp"
#include "game/sound/sound_bank.hpp"

namespace hoop {

struct SoundServices {
    TalSoundController* effects = nullptr;
    TalBmgController* music = nullptr;
};

SoundServices addSoundServices(eng::Object& persistent, SoundBank& bank = SoundBank::shared());

}  // namespace hoop
