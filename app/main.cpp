// hooprush: the game's entry point.
#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/art_command.hpp"
#include "app/game_app.hpp"
#include "app/options.hpp"
#include "app/picture_bake.hpp"
#include "app/prefs_command.hpp"
#include "engine/io/sqlite_prefs.hpp"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread. The workers that paint pictures and make sounds at
    // start-up would each get an arena of their own, and what they free stays resident
    // there (about 17 MiB of the windowed run's peak); they allocate little, so sharing
    // the main heap costs nothing measurable.
    mallopt(M_ARENA_MAX, 1);
    // Big buffers (a picture painted before it goes to the GPU, a part of the music, a
    // mix's scratch) are mapped on their own and given back when freed, and the heap's
    // free top goes back past 128 KiB: short-lived buffers that follow one another would
    // otherwise leave the heap at the size of the largest set ever alive at once (about
    // 2.5 MiB of the windowed run's peak). Nothing that size is made per frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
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
    if (options.bakeCommand)
        return hoop::app::runPictureBake(options.bakeDir, hoop::app::findAssets(options), std::cout,
                                         std::cerr);
    return hoop::app::runGame(options);
}
