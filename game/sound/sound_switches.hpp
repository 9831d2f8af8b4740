#pragma once
// The player's two sound switches, read from the preference store.
//
// Stand-ins until the configuration service is in: they read "Audio" and "Music" exactly
// as TalGameConfig::IsAudioOn() / IsBMGOn() do, and every caller here is to switch to
// `TalGameConfig::s_Instance->IsAudioOn()` once that service exists.
#include "engine/core/engine.hpp"

namespace hoop {

// "Audio": when absent, 1 is written first; on when it holds 1 (any other value is off).
bool isAudioOn(eng::Engine& engine);
// "Music": the same rule.
bool isMusicOn(eng::Engine& engine);

}  // namespace hoop
