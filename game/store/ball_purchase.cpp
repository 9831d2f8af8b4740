#include "game/store/ball_purchase.hpp"

#include <memory>

#include "engine/core/engine.hpp"
#include "game/config/pref_keys.hpp"
#include "game/gameplay/game_events.hpp"

namespace hoop {

PurchaseResult purchaseBall(TalGameConfig& config, const BallConfig& ball) {
    // One read-modify-write transaction: the checks read the values as stored at that
    // moment (another copy of the game may have spent or earned coins meanwhile), and the
    // coins and the ball are written together or not at all. The function may run again
    // when the write has to wait; the last run's verdict is the one that counts.
    // The store keeps a function that has to wait and runs it again after this returns,
    // so it owns everything it uses: the key and price by value, the verdict shared.
    auto verdictOf = std::make_shared<PurchaseResult>(PurchaseResult::Bought);
    const prefkeys::BallKey key(ball.id);
    const int price = ball.price;
    config.engine().prefs().update([verdictOf, key, price](eng::PrefTxn& txn) {
        PurchaseResult& verdict = *verdictOf;
        verdict = PurchaseResult::Bought;
        if (txn.getInt(key, 0) == 1) {
            verdict = PurchaseResult::AlreadyOwned;
            return txn.abort();
        }
        const int coins = txn.getInt(prefkeys::kCoin, 0);
        if (coins < price) {
            verdict = PurchaseResult::NotEnoughCoins;
            return txn.abort();
        }
        if (price > 0) txn.setInt(prefkeys::kCoin, coins - price);
        txn.setInt(key, 1);
    });
    // A write that has to wait (PrefWrite::Pending) is a purchase all the same: it holds for
    // this run and is retried, and the preference store says why it waits.
    const PurchaseResult verdict = *verdictOf;
    if (verdict == PurchaseResult::Bought)
        emitGameEvent(
            config.engine(), "purchase",
            {{"ball", ball.id}, {"price", price > 0 ? price : 0}, {"coins", config.GetCoin()}});
    return verdict;
}

}  // namespace hoop
