/*
 * Polls the stored coins every frame and rewrites a label when the number differs.
 */
#include "game/menus/coin_counter.hpp"

#include <string>

#include "game/config/tal_game_config.hpp"

namespace hoop {

void CoinCounter::Start() {
    refresh();
}

void CoinCounter::Update() {
    refresh();
}

void CoinCounter::refresh() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    eng::Text* text = label.get();
    if (!config || !text) return;
    const int coins = config->GetCoin();
    // shown_ starts at -1, so a balance of 0 is still written the first time.
    if (coins == shown_) return;
    shown_ = coins;
    text->text = std::to_string(coins);
}

}  // namespace hoop
