#pragma once
// The leaderboard's order: the higher score first. Nothing breaks ties, and the sort it
// is used with (std::sort) is not stable, so friends with equal scores come in no set
// order.
//
//   std::sort(list.begin(), list.end(), UserComparer());
#include "game/ads/facebook_user_info.hpp"

namespace hoop {

struct UserComparer {
    // Negative when `x` has the higher score, positive when `y` has, 0 when equal.
    int Compare(const FacebookUserInfo& x, const FacebookUserInfo& y) const {
        return (x.score < y.score) - (x.score > y.score);
    }
    bool operator()(const FacebookUserInfo& x, const FacebookUserInfo& y) const {
        return Compare(x, y) < 0;
    }
};

}  // namespace hoop
