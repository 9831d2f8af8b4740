/*
 * Turns the bridge's friend list into visible rows each time the panel is activated. OnEnable runs
 * rebuild(), which empties the container, sorts the shared list and fills one template copy per
 * friend. Closing only deactivates the panel, so the next activation repeats the whole pass.
 */
#include "game/ads/facebook_rank_layer.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/user_comparer.hpp"

namespace hoop {

void FacebookRankLayer::OnEnable() {
    rebuild();
}

void FacebookRankLayer::CloseBtnCallback() {
    object().setActive(false);
}

void FacebookRankLayer::rebuild() {
    // Cleared before the checks below, so an early return leaves no references to the previous
    // opening's rows.
    rows_.clear();
    if (!content) {
        eng::log::warning("friends' leaderboard: no content to put the rows under");
        return;
    }
    eng::Object& box = content->object();
    // The previous opening's rows, and everything under them. Destruction waits for the
    // end of the frame; hidden at once, they take no part in this frame's layout.
    const std::vector<eng::Transform*> old = box.transform().children();
    // Runs ahead of the bridge and template checks: when either fails, the list is empty and does
    // not show old friends.
    for (eng::Transform* child : old) {
        child->object().setActive(false);
        engine().destroy(&child->object());
    }
    GameSDKManager* bridge = GameSDKManager::s_instance;
    if (!bridge) {
        eng::log::warning("friends' leaderboard: no host bridge; the list is empty");
        return;
    }
    if (!itemTemplate) {
        eng::log::warning("friends' leaderboard: no row template");
        return;
    }
    std::vector<FacebookUserInfo>& list = bridge->facebookRankList;
    std::sort(list.begin(), list.end(), UserComparer());
    rows_.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const FacebookUserInfo& friendInfo = list[i];
        eng::Object& row = engine().instantiate(itemTemplate, &box);
        row.transform().setLocalPosition({0, 0, 0});
        row.transform().setLocalScale({1, 1, 1});
        auto* item = row.getComponent<FacebookRankItem>();
        if (!item) {
            eng::log::warning("friends' leaderboard: the row template has no FacebookRankItem");
            // Later copies would come from the same template and lack the component too, so the
            // first failure ends the loop.
            engine().destroy(&row);
            return;
        }
        item->SetRanking(static_cast<int>(i));
        item->SetName(friendInfo.name.value_or(""));
        item->SetScore(friendInfo.score);
        // An absent address becomes an empty one, for which the row's routine ends at once.
        item->downloadPicture(friendInfo.imageSource.value_or(""));
        rows_.push_back(item);
    }
    eng::log::infof("friends' leaderboard: %zu rows", rows_.size());
}

}  // namespace hoop
