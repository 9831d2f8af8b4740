#pragma once
// The friends' leaderboard panel: lists the friends the native host bridge keeps
// (GameSDKManager::facebookRankList), best score first, one row (FacebookRankItem) per
// friend under `content`, the scrolling list's container, which lays the rows out.
//
// Every activation rebuilds the rows: the previous opening's rows go, the bridge's list
// is sorted in place (UserComparer: so every later reader sees the sorted order), and a
// copy of `itemTemplate` is made for each friend with place, medal, name and score, and
// its picture routine started. CloseBtnCallback() deactivates the panel; its rows stay
// (their downloads stopped) until the next opening. No bridge, or an empty list: an
// empty panel.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/prefab.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ads/facebook_rank_item.hpp"

namespace hoop {

class FacebookRankLayer : public eng::Component {
public:
    eng::Prefab itemTemplate;  // a row: an object carrying a FacebookRankItem
    eng::Ref<eng::RectTransform> content;

    void OnEnable() override;
    void CloseBtnCallback();

    // The rows of the last opening, in place order.
    const std::vector<eng::Ref<FacebookRankItem>>& rows() const { return rows_; }

private:
    void rebuild();

    std::vector<eng::Ref<FacebookRankItem>> rows_;
};

}  // namespace hoop
