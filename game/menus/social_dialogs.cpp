/*
 * Button callbacks of two dialogs: each plays the click and then sends a request to the bridge or
 * switches an object on or off. Closing deactivates the dialog and does not destroy it, so it can
 * be opened again, and each activation of the Facebook one repeats its score request.
 */
#include "game/menus/social_dialogs.hpp"

#include "engine/core/log.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {

void click() {
    if (TalSoundController::data) TalSoundController::data->playButton();
}

// Takes a pointer to a bridge method without arguments, so that the test for a missing bridge
// stands in one place.
template <class Fn>
void ask(Fn fn) {
    if (GameSDKManager* b = GameSDKManager::s_instance) (b->*fn)();
}

}  // namespace

void GoogleDialog::LikeBtnCallback() {
    click();
    ask(&GameSDKManager::GoogleLike);
}

void GoogleDialog::ShareBtnCallback() {
    click();
    ask(&GameSDKManager::GoogleShare);
}

void GoogleDialog::RankBtnCallback() {
    click();
    ask(&GameSDKManager::GoogleLB);
}

void GoogleDialog::CloseBtnCallback() {
    click();
    object().setActive(false);
}

void FacebookDialog::OnEnable() {
    ask(&GameSDKManager::FacebookGetFriendsScore);
}

void FacebookDialog::LikeBtnCallback() {
    click();
    ask(&GameSDKManager::FacebookLike);
}

void FacebookDialog::ShareBtnCallback() {
    click();
    ask(&GameSDKManager::FacebookShare);
}

void FacebookDialog::RankBtnCallback() {
    click();
    if (facebookRankingLayer)
        facebookRankingLayer->setActive(true);
    else
        eng::log::info("friends' leaderboard: not in this build");
}

void FacebookDialog::CloseBtnCallback() {
    click();
    object().setActive(false);
}

}  // namespace hoop
