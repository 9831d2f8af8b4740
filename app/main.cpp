// hooprush: the game's entry point.
#include <iostream>

#include "app/art_command.hpp"
#include "app/game_app.hpp"
#include "app/options.hpp"
#include "app/prefs_command.hpp"
#include "engine/io/sqlite_prefs.hpp"

int main(int argc, char** argv) {
    hoop::app::AppOptions options;
    int rc = hoop::app::parseOptions(argc, argv, options, std::cout, std::cerr);
    if (rc >= 0) return rc;
    if (options.prefsCommand) {
        auto dir = options.dataDir.empty() ? eng::defaultDataDir()
                                           : std::filesystem::path(options.dataDir);
        // Looking never writes the store (not even to repair it).
        auto store = hr::prefsCommandWrites(options.prefsArgs) ? eng::openPrefStore(dir)
                                                               : eng::openPrefStoreToRead(dir);
        return hr::runPrefsCommand(*store, options.prefsArgs, std::cout, std::cerr);
    }
    if (options.artCommand) return hoop::app::runArtCommand(options.artDir, std::cout, std::cerr);
    return hoop::app::runGame(options);
}
