#pragma once
// Which way of shooting the game scene is built with: swiping the balls (the default) or
// the hold-to-charge button with the thrower character. The settings panel's switch stores
// the choice under its own preference key ("Controls": 1 hold, anything else swipe); the
// command line's `--controls hold|swipe` chooses for one run without storing anything.
#include <optional>
#include <string_view>

namespace eng {
class Engine;
class PrefStore;
}  // namespace eng

namespace hoop {

enum class Controls : int { Swipe = 0, Hold = 1 };

inline constexpr std::string_view kControlsKey = "Controls";

Controls storedControls(const eng::PrefStore& prefs);
void storeControls(eng::PrefStore& prefs, Controls controls);

// This run's choice from the command line; none: the stored switch decides.
void setControlsForRun(std::optional<Controls> controls);
std::optional<Controls> controlsForRun();

// What the next game scene is built with: this run's choice, else the stored one.
Controls chosenControls(eng::Engine& engine);

// "hold" or "swipe"; false for anything else.
bool parseControls(std::string_view text, Controls& out);
const char* controlsName(Controls controls);

}  // namespace hoop
