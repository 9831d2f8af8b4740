#pragma once
// Runs the game: opens the saved progress, builds the engine with its systems and the
// game's scenes, and drives the frame loop (headless, or in a window).
#include <filesystem>

#include "app/options.hpp"

namespace hoop::app {

// The assets folder a run uses: --assets, else ./assets, else the one installed beside
// this binary (install_layout.hpp), else the source tree the binary was built from.
std::filesystem::path findAssets(const AppOptions& options);

// Returns the process exit code.
int runGame(const AppOptions& options);

}  // namespace hoop::app
