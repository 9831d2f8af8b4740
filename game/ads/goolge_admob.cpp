/*
 * Requests, shows and tracks the game's three ad formats and turns a finished rewarded video into
 * a game reward. A request attaches the handlers and then starts the load; the show operations act
 * on the handle that request stored. For a video, the reward type and value wait in static fields
 * until the reward event arrives, and the current bridge then receives the value as text. Closing
 * the video requests the next one, so one request keeps the cycle going. All state is static, so
 * it outlives scenes until resetState clears it.
 */
#include "game/ads/goolge_admob.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/gameplay/game_events.hpp"
#include "host/ads/ad_units.hpp"
#include "host/ads/main_thread_handler.hpp"

namespace hoop {

namespace ads = host::ads;
using ads::onMainThread;

// Filled when the video handlers are registered and read back by resetState. The ids mean
// something only while rewardBasedEventHandlersSet is true.
GoolgeAdmob::VideoHandlerIds GoolgeAdmob::videoHandlerIds_;

// ---------------------------------------------------------------- requests

void GoolgeAdmob::RequestBanner() {
    auto banner = ads::client().createBanner(ads::adUnits().banner, ads::AdSize::smartBanner(),
                                             ads::AdPosition::Top);
    // The handlers go on before loadAd, so that no event of this load can come before its
    // listener.
    banner->onLoaded += onMainThread(&HandleAdLoaded);
    banner->onFailedToLoad += onMainThread(&HandleAdFailedToLoad);
    banner->onOpened += onMainThread(&HandleAdOpened);
    banner->onClosed += onMainThread(&HandleAdClosed);
    // From here on, ShowBanner and HideBanner act on the new banner; the class drops its reference
    // to an earlier one.
    bannerView = std::move(banner);
    bannerView->loadAd(createAdRequest());
}

void GoolgeAdmob::RequestInterstitial() {
    auto ad = ads::client().createInterstitial(ads::adUnits().interstitial);
    ad->onLoaded += onMainThread(&HandleInterstitialLoaded);
    ad->onFailedToLoad += onMainThread(&HandleInterstitialFailedToLoad);
    ad->onOpened += onMainThread(&HandleInterstitialOpened);
    ad->onClosed += onMainThread(&HandleInterstitialClosed);
    // Until the new ad has loaded, ShowInterstitial does nothing, because the handle it checks is
    // already the new one.
    interstitial = std::move(ad);
    interstitial->loadAd(createAdRequest());
}

void GoolgeAdmob::RequestRewardBasedVideo() {
    rewardBasedVideo = ads::RewardedVideoAd::instance();
    // This method runs again after every closed video, on the same shared object. Without the flag
    // each pass would add a second set of handlers, and one finished video would then grant its
    // reward twice.
    if (!rewardBasedEventHandlersSet) {
        ads::RewardedVideoAd& v = *rewardBasedVideo;
        VideoHandlerIds& ids = videoHandlerIds_;
        ids.loaded = v.onLoaded.add(onMainThread(&HandleRewardBasedVideoLoaded));
        ids.failed = v.onFailedToLoad.add(onMainThread(&HandleRewardBasedVideoFailedToLoad));
        ids.opened = v.onOpened.add(onMainThread(&HandleRewardBasedVideoOpened));
        ids.started = v.onStarted.add(onMainThread(&HandleRewardBasedVideoStarted));
        ids.rewarded = v.onRewarded.add(onMainThread(&HandleRewardBasedVideoRewarded));
        ids.closed = v.onClosed.add(onMainThread(&HandleRewardBasedVideoClosed));
        ids.left = v.onLeftApplication.add(onMainThread(&HandleRewardBasedVideoLeftApplication));
        rewardBasedEventHandlersSet = true;
    }
    // The ad unit is named here at load time, while the banner and the interstitial get theirs
    // when they are created.
    rewardBasedVideo->loadAd(createAdRequest(), ads::adUnits().rewardedVideo);
}

ads::AdRequest GoolgeAdmob::createAdRequest() {
    // All three formats load with what this returns, so anything added to the builder reaches each
    // of them.
    return ads::AdRequest::Builder().build();
}

// ---------------------------------------------------------------- showing

void GoolgeAdmob::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

void GoolgeAdmob::CallBigBanner() {
    ShowInterstitial();
}

void GoolgeAdmob::ShowVideo(int type, int reward) {
    // Stored before the show because the reward handler reads them later, from the queue.
    // ShowVideo(1, 50) leaves type 1 and value 50, which ends as OnMessageVideoReward("50").
    // Another call before the reward arrives replaces both.
    dataType = type;
    rewardForDoubleup = reward;
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) rewardBasedVideo->show();
}

void GoolgeAdmob::ShowBanner() {
    if (bannerView) bannerView->show();
}

void GoolgeAdmob::HideBanner() {
    // The handle is kept, so ShowBanner can bring the same banner back without a new request.
    if (bannerView) bannerView->hide();
}

// ---------------------------------------------------------------- handlers

// The banner's and the interstitial's events change nothing in the game; a debug line
// shows a developer that they arrive.
void GoolgeAdmob::HandleAdLoaded(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "banner"}, {"what", "loaded"}});
    eng::log::debug("ads: banner loaded");
}
void GoolgeAdmob::HandleAdFailedToLoad(ads::Ad&, const ads::AdFailedToLoadEventArgs& e) {
    emitTextEvent("ad", {{"kind", "banner"}, {"what", "failed"}});
    eng::log::debugf("ads: banner failed to load: %s", e.message.c_str());
}
void GoolgeAdmob::HandleAdOpened(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "banner"}, {"what", "opened"}});
    eng::log::debug("ads: banner opened");
}
void GoolgeAdmob::HandleAdClosed(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "banner"}, {"what", "closed"}});
    eng::log::debug("ads: banner closed");
}
void GoolgeAdmob::HandleInterstitialLoaded(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "interstitial"}, {"what", "loaded"}});
    eng::log::debug("ads: interstitial loaded");
}
void GoolgeAdmob::HandleInterstitialFailedToLoad(ads::Ad&, const ads::AdFailedToLoadEventArgs& e) {
    emitTextEvent("ad", {{"kind", "interstitial"}, {"what", "failed"}});
    eng::log::debugf("ads: interstitial failed to load: %s", e.message.c_str());
}
void GoolgeAdmob::HandleInterstitialOpened(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "interstitial"}, {"what", "opened"}});
    eng::log::debug("ads: interstitial opened");
}
void GoolgeAdmob::HandleInterstitialClosed(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "interstitial"}, {"what", "closed"}});
    // No reload here: the next interstitial is requested when a game scene starts again.
    eng::log::debug("ads: interstitial closed");
}
void GoolgeAdmob::HandleRewardBasedVideoLoaded(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "video"}, {"what", "loaded"}});
    eng::log::debug("ads: rewarded video loaded");
}
void GoolgeAdmob::HandleRewardBasedVideoFailedToLoad(ads::Ad&,
                                                     const ads::AdFailedToLoadEventArgs& e) {
    emitTextEvent("ad", {{"kind", "video"}, {"what", "failed"}});
    eng::log::debugf("ads: rewarded video failed to load: %s", e.message.c_str());
}
void GoolgeAdmob::HandleRewardBasedVideoOpened(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "video"}, {"what", "opened"}});
    eng::log::debug("ads: rewarded video opened");
}
void GoolgeAdmob::HandleRewardBasedVideoStarted(ads::Ad&, const ads::AdEventArgs&) {
    // Start and leaving the application are only logged; unlike the other video events they emit
    // no "ad" text event.
    eng::log::debug("ads: rewarded video started");
}
void GoolgeAdmob::HandleRewardBasedVideoLeftApplication(ads::Ad&, const ads::AdEventArgs&) {
    eng::log::debug("ads: rewarded video left the application");
}

void GoolgeAdmob::HandleRewardBasedVideoRewarded(ads::Ad&, const ads::Reward&) {
    // Emitted before the checks below, so this event shows that the network reported a reward, not
    // that the game granted one.
    emitTextEvent("ad", {{"kind", "video"}, {"what", "rewarded"}});
    // The network's own type and amount are not ours: the game's value decides.
    const std::string text = std::to_string(rewardForDoubleup);
    // Checked before the bridge, so an unknown type, such as 0 when no video was asked for, ends
    // in a debug line and not in the warning about a missing bridge.
    if (dataType != reward_type::kCoins && dataType != reward_type::kRelive &&
        dataType != reward_type::kDoubleUp) {
        eng::log::debugf("ads: video reward with type %d: nothing to grant", dataType);
        return;
    }
    // Looked up when the reward arrives, not when the video was shown, so after a scene change the
    // reward goes to the newest bridge.
    GameSDKManager* bridge = GameSDKManager::s_instance;
    if (!bridge) {
        // The reward is dropped here; it is not kept for a bridge created later.
        eng::log::warningf("ads: video reward (type %d, %s) arrived with no bridge in the scene",
                           dataType, text.c_str());
        return;
    }
    switch (dataType) {
        case reward_type::kCoins:
            bridge->OnMessageVideoReward(text);
            break;
        case reward_type::kRelive:
            bridge->OnMessageVideoRelive(text);
            break;
        case reward_type::kDoubleUp:
            bridge->OnMessageVideoDoubleUp(text);
            break;
        default:
            break;
    }
}

void GoolgeAdmob::HandleRewardBasedVideoClosed(ads::Ad&, const ads::AdEventArgs&) {
    emitTextEvent("ad", {{"kind", "video"}, {"what", "closed"}});
    // The handlers are already registered, so this only fetches the shared video and loads it. The
    // stored type and value stay, so a reward event handled after the close is still dispatched
    // correctly.
    RequestRewardBasedVideo();
}

void GoolgeAdmob::resetState() {
    // The handlers must come off while the handle is still held: the video is shared and may live
    // on after this pointer is released.
    if (rewardBasedVideo && rewardBasedEventHandlersSet) {
        ads::RewardedVideoAd& v = *rewardBasedVideo;
        const VideoHandlerIds& ids = videoHandlerIds_;
        v.onLoaded.remove(ids.loaded);
        v.onFailedToLoad.remove(ids.failed);
        v.onOpened.remove(ids.opened);
        v.onStarted.remove(ids.started);
        v.onRewarded.remove(ids.rewarded);
        v.onClosed.remove(ids.closed);
        v.onLeftApplication.remove(ids.left);
    }
    videoHandlerIds_ = VideoHandlerIds();
    bannerView.reset();
    interstitial.reset();
    // Cleared so that the next RequestRewardBasedVideo registers the handlers again, on whichever
    // video it then gets.
    rewardBasedEventHandlersSet = false;
    rewardBasedVideo.reset();
    // Type 0 matches no reward code, so a reward handler that still runs after the reset grants
    // nothing.
    dataType = 0;
    rewardForDoubleup = 0;
}

// ---------------------------------------------------------------- Admob

void Admob::Start() {
    // The rewarded video is not requested here; it needs its own RequestRewardBasedVideo call.
    GoolgeAdmob::RequestBanner();
    GoolgeAdmob::RequestInterstitial();
}

}  // namespace hoop
