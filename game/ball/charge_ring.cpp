/*
 * Shows the shooter's charge as lit dots, recomputed each frame. Update() reads the shared
 * TalShooter and its thrower, litFor() turns power into a count, and show() repaints only when the
 * count or the resting colour changes.
 */
#include "game/ball/charge_ring.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/object.hpp"
#include "game/ball/player.hpp"
#include "game/ball/tal_shooter.hpp"

namespace hoop {

// With 8 dots and a range of 0 to 4, power 2 lights 4 dots; power 5 gives a share of 1.25 and a
// count of 10, the full ring plus two of the second lap.
int ChargeRing::litFor(float power, float minPower, float maxPower) const {
    const int n = static_cast<int>(dots.size());
    if (n == 0 || !(maxPower > minPower)) return 0;
    const float share = (power - minPower) / (maxPower - minPower);
    // Converting infinity or NaN to int is undefined, so both are settled first: positive infinity
    // fills both laps, NaN lights nothing.
    if (!std::isfinite(share)) return share > 0 ? 2 * n : 0;
    return std::clamp(static_cast<int>(std::floor(share * static_cast<float>(n))), 0, 2 * n);
}

void ChargeRing::Update() {
    TalShooter* s = TalShooter::shooter;
    if (!s) return;
    Player* thrower = s->player ? s->player->getComponent<Player>() : nullptr;
    // Player::shootEndEvent() clears shootStart at the release, while isShoot() lasts until
    // animOver(), so the two together cover the whole throw.
    const bool throwing = s->shootStart || (thrower && thrower->isShoot());
    if (throwing) {
        show(litFor(s->power, s->minPower, s->maxPower), idle);
    } else {
        show(0, s->currentBall ? ready : idle);
    }
}

void ChargeRing::show(int lit, eng::Color rest) {
    // lit_ starts at -1, a count litFor() never returns, so the first call always paints.
    if (lit == lit_ && rest == rest_) return;
    lit_ = lit;
    rest_ = rest;
    const int n = static_cast<int>(dots.size());
    for (int i = 0; i < n; ++i) {
        eng::Image* dot = dots[static_cast<size_t>(i)].get();
        if (!dot) continue;
        // With 8 dots and lit = 10, dots 0 and 1 take `over` and the other six take `charge`.
        dot->color = i < lit - n ? over : i < lit ? charge : rest;
    }
}

}  // namespace hoop
