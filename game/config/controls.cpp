/*
 * Decides which shooting control applies from two sources: an override held in memory for this
 * run, and an integer in the preference store. chosenControls takes the override when there is one
 * and reads the store only otherwise.
 */
#include "game/config/controls.hpp"

#include "engine/core/engine.hpp"
#include "engine/io/prefs.hpp"

namespace hoop {

namespace {
std::optional<Controls> g_forRun;
}

Controls storedControls(const eng::PrefStore& prefs) {
    return prefs.getInt(kControlsKey, 0) == static_cast<int>(Controls::Hold) ? Controls::Hold
                                                                             : Controls::Swipe;
}

void storeControls(eng::PrefStore& prefs, Controls controls) {
    prefs.setInt(kControlsKey, static_cast<int>(controls));
}

void setControlsForRun(std::optional<Controls> controls) {
    g_forRun = controls;
}

std::optional<Controls> controlsForRun() {
    return g_forRun;
}

Controls chosenControls(eng::Engine& engine) {
    return g_forRun ? *g_forRun : storedControls(engine.prefs());
}

// The match is exact and case-sensitive, so "Hold" fails; on failure out keeps its value.
bool parseControls(std::string_view text, Controls& out) {
    if (text == "hold") {
        out = Controls::Hold;
        return true;
    }
    if (text == "swipe") {
        out = Controls::Swipe;
        return true;
    }
    return false;
}

const char* controlsName(Controls controls) {
    return controls == Controls::Hold ? "hold" : "swipe";
}

}  // namespace hoop
