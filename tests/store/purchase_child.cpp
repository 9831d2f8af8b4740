// The process the purchase crash test kills: opens the preference file in DATA_DIR the
// way the game does, then buys balls 2 to 20 in order through the store's purchase, and
// writes one byte to standard output after each purchase has returned: 'R' once the
// store is open, 'B' per ball bought, 'D' at the end.
#include <cstdio>

#include <unistd.h>

#include "engine/core/engine.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/store/ball_purchase.hpp"

namespace {

void tell(char c) {
    // Unbuffered: a byte the parent reads is a purchase that had returned.
    if (write(STDOUT_FILENO, &c, 1) != 1) _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR ASSETS_DIR\n", argv[0]);
        return 2;
    }
    eng::EngineConfig config;
    config.assetsDir = argv[2];
    eng::Engine engine(config);
    engine.setPrefs(eng::openPrefStore(argv[1]));
    if (!engine.prefs().persistent()) return 4;
    auto& services = engine.createObject("GameServices").addComponent<hoop::TalGameConfig>();
    tell('R');
    for (int id = 2; id <= 20; ++id) {
        const hoop::BallConfig* ball = services.GetBallDataWithId(id);
        if (!ball) return 5;
        if (hoop::purchaseBall(services, *ball) != hoop::PurchaseResult::Bought) return 6;
        tell('B');
    }
    tell('D');
    return 0;
}
