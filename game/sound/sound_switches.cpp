/*
 * Both switches go through one helper, so merely asking can write to the preferences.
 */
#include "game/sound/sound_switches.hpp"

#include <string_view>

namespace hoop {
namespace {

bool switchOn(eng::PrefStore& prefs, std::string_view key) {
    if (!prefs.hasKey(key)) prefs.setInt(key, 1);
    // A stored 2 reads as off, like 0.
    return prefs.getInt(key, 1) == 1;
}

}  // namespace

bool isAudioOn(eng::Engine& engine) {
    return switchOn(engine.prefs(), "Audio");
}
bool isMusicOn(eng::Engine& engine) {
    return switchOn(engine.prefs(), "Music");
}

}  // namespace hoop
