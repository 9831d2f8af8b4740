#include "game/store/ball_purchase.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/gameplay/game_events.hpp"

namespace hoop {

PurchaseResult purchaseBall(TalGameConfig& config, const BallConfig& ball) {
    eng::PrefStore& prefs = config.engine().prefs();
    // The checks read inside the transaction, so they see what the writes will change.
    eng::PrefStore::Batch batch(prefs);
    if (config.HasBall(ball.id)) return PurchaseResult::AlreadyOwned;
    if (config.GetCoin() < ball.price) return PurchaseResult::NotEnoughCoins;
    if (ball.price > 0) config.AddCoin(-ball.price);
    config.AddBall(ball.id);
    if (!batch.commit()) {
        eng::log::errorf("store: ball %d could not be bought (the saved progress is unchanged)",
                         ball.id);
        return PurchaseResult::StoreFailed;
    }
    emitGameEvent(config.engine(), "purchase",
                  {{"ball", ball.id},
                   {"price", ball.price > 0 ? ball.price : 0},
                   {"coins", config.GetCoin()}});
    return PurchaseResult::Bought;
}

}  // namespace hoop
