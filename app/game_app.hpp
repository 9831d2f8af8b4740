#pragma once
// Runs the game: opens the saved progress, builds the engine with its systems and the
// game's scenes, and drives the frame loop (headless, or in a window).
#include "app/options.hpp"

namespace hoop::app {

// Returns the process exit code.
int runGame(const AppOptions& options);

}  // namespace hoop::app
