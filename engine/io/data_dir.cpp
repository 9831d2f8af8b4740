/*
 * Picks the game's data folder from the environment, falling back to the working directory.
 */
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/io/sqlite_prefs.hpp"

namespace eng {

std::filesystem::path defaultDataDir() {
    auto fromEnv = [](const char* name) -> std::filesystem::path {
        const char* value = std::getenv(name);
        return value ? std::filesystem::path(value) : std::filesystem::path();
    };
    // An unset variable gives an empty path, which is not absolute, so unset and relative values
    // both fall through.
    if (auto xdg = fromEnv("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "hoop-rush";
    if (auto home = fromEnv("HOME"); !home.empty()) return home / ".local" / "share" / "hoop-rush";
    return std::filesystem::path(".") / "hoop-rush-data";
}

}  // namespace eng
