#pragma once
// The game's single point of contact with the advertising network: one banner, one
// interstitial and the network's shared rewarded video, all class-wide, shared by every
// scene for the whole process.
//
//   GoolgeAdmob::RequestRewardBasedVideo();   // game scene start: load a video
//   GoolgeAdmob::ShowVideo(2, 30);            // relive button: type 2 (relive), 30 seconds
//   ... the network reports the reward ...    // -> GameSDKManager::OnMessageVideoRelive("30")
//
// A finished video is turned into a game reward by the reward type code of the last
// ShowVideo (dataType): 1 coins, 2 relive, 3 double-up; the value (rewardForDoubleup)
// travels as decimal text to the bridge's message handler, the same entry point through
// which the phone's native host can deliver a reward, so both take one path.
//
// Threads: every operation here runs on the main loop. The network raises its events on
// a thread of its own; every handler is registered through host::ads::onMainThread, so
// the event is only queued there and the handler runs when the main loop drains the
// queue (once per frame, in arrival order).
//
// Operations on a format not requested yet do nothing; asking such a format whether it is
// loaded answers false. Failures to load are ignored; nothing retries.
#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "host/ads/ad_client.hpp"

namespace hoop {

// Reward type codes of the rewarded video (dataType).
namespace reward_type {
inline constexpr int kCoins = 1;     // get-more-coins button, value 50
inline constexpr int kRelive = 2;    // relive offer, value = seconds
inline constexpr int kDoubleUp = 3;  // game-over panel, value = the stored stage reward
}  // namespace reward_type

class GoolgeAdmob {
public:
    GoolgeAdmob() = delete;

    // The banner made by the latest RequestBanner (a replaced one is neither hidden nor
    // destroyed: only the newest handle is kept).
    static inline std::shared_ptr<host::ads::BannerAd> bannerView;
    // The interstitial made by the latest RequestInterstitial.
    static inline std::shared_ptr<host::ads::InterstitialAd> interstitial;
    // True once the game's handlers are on the shared rewarded video (once per process).
    static inline bool rewardBasedEventHandlersSet = false;
    // The network's shared rewarded video, fetched again at every RequestRewardBasedVideo.
    static inline std::shared_ptr<host::ads::RewardedVideoAd> rewardBasedVideo;
    // The reward type code and the value of the video asked for last (kept afterwards).
    static inline std::int32_t dataType = 0;
    static inline std::int32_t rewardForDoubleup = 0;

    // A full-width banner at the top, centred, loaded at once.
    static void RequestBanner();
    static void RequestInterstitial();
    // Fetches the shared video, registers the handlers the first time, and loads it.
    static void RequestRewardBasedVideo();
    // The default request: nothing added.
    static host::ads::AdRequest createAdRequest();
    // Shows the interstitial when it is loaded; otherwise nothing.
    static void ShowInterstitial();
    static void CallBigBanner();  // the same as ShowInterstitial
    // Records the type and the value (always), then shows the video when one is loaded.
    static void ShowVideo(int type, int reward);
    // The platform's show / hide on bannerView; nothing while no banner exists.
    static void ShowBanner();
    static void HideBanner();

    // ---- event handlers (main loop)
    static void HandleAdLoaded(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleAdFailedToLoad(host::ads::Ad& sender,
                                     const host::ads::AdFailedToLoadEventArgs& args);
    static void HandleAdOpened(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleAdClosed(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleInterstitialLoaded(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleInterstitialFailedToLoad(host::ads::Ad& sender,
                                               const host::ads::AdFailedToLoadEventArgs& args);
    static void HandleInterstitialOpened(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleInterstitialClosed(host::ads::Ad& sender, const host::ads::AdEventArgs& args);
    static void HandleRewardBasedVideoLoaded(host::ads::Ad& sender,
                                             const host::ads::AdEventArgs& args);
    static void HandleRewardBasedVideoFailedToLoad(host::ads::Ad& sender,
                                                   const host::ads::AdFailedToLoadEventArgs& args);
    static void HandleRewardBasedVideoOpened(host::ads::Ad& sender,
                                             const host::ads::AdEventArgs& args);
    static void HandleRewardBasedVideoStarted(host::ads::Ad& sender,
                                              const host::ads::AdEventArgs& args);
    // The reward dispatch: the network's type and amount are ignored; rewardForDoubleup
    // goes as decimal text to the bridge's handler for dataType.
    static void HandleRewardBasedVideoRewarded(host::ads::Ad& sender,
                                               const host::ads::Reward& reward);
    // Loads the next video.
    static void HandleRewardBasedVideoClosed(host::ads::Ad& sender,
                                             const host::ads::AdEventArgs& args);
    static void HandleRewardBasedVideoLeftApplication(host::ads::Ad& sender,
                                                      const host::ads::AdEventArgs& args);

    // Back to the state of a fresh process: no handles, no handlers registered, no
    // reward asked for. For tests, and for an app that installs another ad client (the
    // handlers registered once are on the previous client's video).
    static void resetState();

private:
    // Ids of the handlers on rewardBasedVideo, so resetState can take them off again.
    struct VideoHandlerIds {
        std::uint64_t loaded = 0, failed = 0, opened = 0, started = 0, rewarded = 0, closed = 0,
                      left = 0;
    };
    static VideoHandlerIds videoHandlerIds_;
};

// Requests a banner and an interstitial when it starts. `screen` names the scene it is
// in; nothing reads it.
class Admob : public eng::Component {
public:
    enum class Screen : int { MainMenu = 0, GamePlay = 1, Shop = 2, Loading = 3 };
    Screen screen = Screen::Loading;

    void Start() override;
};

}  // namespace hoop
