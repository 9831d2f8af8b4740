/*
 * Polls the coin count in a routine begun at start and rewrites the label only when the figure has
 * changed.
 */
#include "game/store/coin_bar.hpp"

#include <string>

#include "engine/core/engine.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

void CoinBar::Start() {
    StartRoutine(Refresh());
}

eng::Routine CoinBar::Refresh() {
    for (;;) {
        co_await eng::WaitSeconds(0.5f * engine().time().timeScale());
        TalGameConfig* config = TalGameConfig::s_Instance;
        eng::Text* label = coinText.get();
        // Either may be missing on a pass; the loop just tries again after the next wait.
        if (!config || !label) continue;
        const int coins = config->GetCoin();
        if (coins != shown_) {
            shown_ = coins;
            label->text = std::to_string(coins);
        }
    }
}

}  // namespace hoop
