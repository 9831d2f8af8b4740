#pragma once
// Buying a ball: the price comes off the coins and the ball becomes owned in one
// transaction of the preference store, so a crash can never take the coins without
// giving the ball (or give the ball for free). Nothing is written when the
// ball is already owned or the coins fall short; a price of 0 or below gives the ball
// and leaves the coins alone.
//
// The store's only write of more than one key, and the one place that knows how its
// transaction is made (PrefStore::update: read, check and write inside it).
#include "game/config/ball_config.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

enum class PurchaseResult {
    Bought,
    AlreadyOwned,
    NotEnoughCoins,
};

PurchaseResult purchaseBall(TalGameConfig& config, const BallConfig& ball);

}  // namespace hoop
