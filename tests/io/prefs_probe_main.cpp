// prefs_probe DIR WORDS...: `hooprush prefs WORDS...` on the data folder DIR, and nothing
// else of the game, so the crash tests can kill it at each of its system calls.
#include <iostream>
#include <string>
#include <vector>

#include "app/prefs_command.hpp"
#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: prefs_probe DIR WORDS...\n";
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    auto store = hr::prefsCommandWrites(args) ? eng::openPrefStore(argv[1])
                                              : eng::openPrefStoreToRead(argv[1]);
    return hr::runPrefsCommand(*store, args, std::cout, std::cerr);
}
