#pragma once
// Buying a ball: the price comes off the coins and the ball becomes owned in one
// transaction of the preference store, so a crash or a failed write can never take the
// coins without giving the ball (or give the ball for free). Nothing is written when the
// ball is already owned or the coins fall short; a price of 0 or below gives the ball
// and leaves the coins alone.
//
// This is the store's only write of more than one key; keep it the one place that knows
// how a transaction is opened.
#include "game/config/ball_config.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

enum class PurchaseResult {
    Bought,
    AlreadyOwned,
    NotEnoughCoins,
    StoreFailed,  // the store could not write: nothing changed
};

PurchaseResult purchaseBall(TalGameConfig& config, const BallConfig& ball);

}  // namespace hoop
