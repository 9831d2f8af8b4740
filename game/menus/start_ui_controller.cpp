/*
 * Runs the start menu: prepares adverts, game speed and music once, watches the back key, and
 * routes button presses to scene loads, panels or the bridge. A log-in button has two outcomes:
 * the dialog opens at once when the bridge reports a logged-in player, otherwise a log-in is
 * requested and the dialog is left to a later call of the public show method. Steps whose panel,
 * bridge or service is missing are skipped.
 */
#include "game/menus/start_ui_controller.hpp"

#include <algorithm>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "host/host_requests.hpp"

namespace hoop {

namespace {

void click() {
    if (TalSoundController::data) TalSoundController::data->playButton();
}

GameSDKManager* bridge() {
    return GameSDKManager::s_instance;
}

}  // namespace

void StartUIController::Awake() {
    s_instance = this;
}

void StartUIController::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void StartUIController::Start() {
    GoolgeAdmob::RequestRewardBasedVideo();
    GoolgeAdmob::RequestBanner();
    GoolgeAdmob::HideBanner();  // the menu shows no banner
    if (TalGameConfig* config = TalGameConfig::s_Instance) {
        // The in-game menu button loads a scene without touching the time scale, so a speed left
        // stopped or changed is put right here.
        engine().time().setTimeScale(config->gameTimeScale);
        if (config->IsBMGOn())
            if (TalBmgController* music = TalBmgController::s_Instance) music->PlayOutGame();
    }
    if (GameSDKManager* b = bridge()) b->ShowBannerToTop(false);
}

void StartUIController::Update() {
    eng::Engine& e = engine();
    if (e.platform() != eng::RuntimePlatform::Android || !e.input().escapeUp()) return;
    // The host's current activity, reached through its player class.
    std::string method = GameSDKManager::ANDROID_CLASS;
    // This text is for the log; the move itself is made by the host call below.
    method.append(".currentActivity.moveTaskToBack");
    host::logHostRequest(method, host::hostArgs(true));
    e.host().moveTaskToBack();
}

void StartUIController::playBtnCallback() {
    click();
    engine().loadScene("GameScene");
}

void StartUIController::ballsBtnCallback() {
    click();
    engine().loadScene("BallScene");
}

// The scheme is matched in lower case, so one written in capitals is refused. An address that is
// nothing but the scheme leaves an empty rest, and one with three slashes in a row leaves a rest
// that starts with a slash; both count as having no host.
bool StartUIController::isWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;  // no host
    for (char c : url) {
        // Where char is signed, a byte such as 0xC3 would be negative and pass for a control
        // character; the cast makes it 195, so UTF-8 text is accepted.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

void StartUIController::moreGameBtnCallback() {
    if (!isWebAddress(moreGamesUrl)) {
        eng::log::warningf("more games: \"%.*s\" is not an http or https address; not opened",
                           static_cast<int>(std::min<size_t>(moreGamesUrl.size(), 120)),
                           moreGamesUrl.data());
        return;
    }
    engine().openURL(moreGamesUrl);
}

void StartUIController::spinBtnCallback() {
    click();
}

void StartUIController::settingBtnCallback() {
    click();
    if (settingLayer) settingLayer->setActive(true);
}

void StartUIController::shareBtnCallback() {
    click();
    if (GameSDKManager* b = bridge()) b->GoogleShare();
}

void StartUIController::likeBtnCallback() {
    click();
    if (GameSDKManager* b = bridge()) b->GoogleLike();
}

void StartUIController::rankBtnCallback() {
    click();
    if (GameSDKManager* b = bridge()) b->GoogleLB();
}

void StartUIController::GoogleLoginBtnCallback() {
    click();
    GameSDKManager* b = bridge();
    if (!b) return;
    if (b->GetGoogleLoginStatus())
        ShowGoogleDialog();
    else
        b->GoogleLogin();
}

void StartUIController::FacebookBtnCallback() {
    click();
    GameSDKManager* b = bridge();
    if (!b) return;
    if (b->GetFacebookLoginStatus())
        ShowFacebookDialog();
    else
        b->FacebookLogin();
}

void StartUIController::ShowGoogleDialog() {
    if (googleLayer) googleLayer->setActive(true);
}

void StartUIController::ShowFacebookDialog() {
    if (facebookLayer) facebookLayer->setActive(true);
}

}  // namespace hoop
