#pragma once
// The start menu's two social dialogs, opened once the player is logged in (see
// StartUIController). Each offers like, share and a leaderboard; the Facebook one asks
// the host for the friends' scores whenever it opens, and its leaderboard button opens
// the friends' leaderboard panel over it. The requests go to the bridge
// (GameSDKManager::s_instance) and only log on the desktop; with no bridge they only
// click.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace hoop {

class GoogleDialog : public eng::Component {
public:
    void LikeBtnCallback();   // click, bridge GoogleLike
    void ShareBtnCallback();  // click, bridge GoogleShare
    void RankBtnCallback();   // click, bridge GoogleLB
    void CloseBtnCallback();  // click, close this dialog
};

class FacebookDialog : public eng::Component {
public:
    eng::Ref<eng::Object> facebookRankingLayer;  // the friends' leaderboard panel

    // Asks the host for the friends' scores.
    void OnEnable() override;
    void LikeBtnCallback();   // click, bridge FacebookLike
    void ShareBtnCallback();  // click, bridge FacebookShare
    void RankBtnCallback();   // click, open facebookRankingLayer
    void CloseBtnCallback();  // click, close this dialog
};

}  // namespace hoop
