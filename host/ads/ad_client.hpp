#pragma once
// The game's view of an advertising network's client library: a banner, interstitials and
// one shared rewarded video, each with multicast events. Written from what the game's ad
// manager needs; the shipped network is the sandbox (sandbox_network.hpp).
//
//   auto& ads = host::ads::client();
//   auto banner = ads.createBanner(host::ads::adUnits().banner,
//                                  host::ads::AdSize::smartBanner(), host::ads::AdPosition::Top);
//   banner->onLoaded += handler;
//   banner->loadAd(host::ads::AdRequest::Builder().build());
//
//   auto video = host::ads::RewardedVideoAd::instance();  // the same object every time
//   video->onRewarded += host::ads::onMainThread(queue, &HandleRewarded);
//   video->loadAd(request, host::ads::adUnits().rewardedVideo);
//   if (video->isLoaded()) video->show();
//
// Threads: every operation here is called from the main loop. Events arrive on the
// network's own thread (never inside the call that caused them); wrap a handler with
// onMainThread (main_thread_handler.hpp) to have it run on the main loop instead.
// Ad objects are owned by shared pointers; an event's sender stays valid during the call.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/ads/ad_event.hpp"

namespace host::ads {

// ---- events' arguments
struct AdEventArgs {};  // loaded, opened, started, closed, left application
struct AdFailedToLoadEventArgs {
    std::string message;
};
struct Reward {
    std::string type;  // as configured for the ad unit, e.g. "coins"
    double amount = 0;
};

// ---- requests, sizes, positions
class AdRequest {
public:
    class Builder;

    const std::vector<std::string>& keywords() const { return keywords_; }
    const std::vector<std::string>& testDevices() const { return testDevices_; }

private:
    std::vector<std::string> keywords_;
    std::vector<std::string> testDevices_;
};

// AdRequest::Builder().build() is the default request: nothing added.
class AdRequest::Builder {
public:
    Builder& addKeyword(std::string keyword);
    Builder& addTestDevice(std::string deviceId);
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

struct AdSize {
    int width = 0;   // density-independent pixels; 0: as wide as the screen
    int height = 0;  // dp; 0: the network picks the height for the device
    // Full width, the height chosen for the device (the one the game uses).
    static constexpr AdSize smartBanner() { return {0, 0}; }
    static constexpr AdSize banner() { return {320, 50}; }
    constexpr bool fullWidth() const { return width <= 0; }
    constexpr bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };  // horizontally centred

// ---- ad objects
class Ad : public std::enable_shared_from_this<Ad> {
public:
    virtual ~Ad() = default;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    AdEvent<AdEventArgs> onLoaded;
    AdEvent<AdFailedToLoadEventArgs> onFailedToLoad;
    AdEvent<AdEventArgs> onOpened;  // banner: tapped; full-screen: shown
    AdEvent<AdEventArgs> onClosed;  // the ad's own screen went away
    AdEvent<AdEventArgs> onLeftApplication;

protected:
    Ad() = default;
};

class BannerAd : public Ad {
public:
    // Loaded banners are shown unless hidden; a hidden banner keeps its ad.
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // Gone for good: hidden, further calls do nothing, no more events.
    virtual void destroy() = 0;
    virtual const std::string& adUnitId() const = 0;
};

class InterstitialAd : public Ad {
public:
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Shows the loaded ad full screen (opened, later closed); does nothing when none is
    // loaded. Showing uses the ad up: isLoaded() is false from then on.
    virtual void show() = 0;
    virtual const std::string& adUnitId() const = 0;
};

class RewardedVideoAd : public Ad {
public:
    AdEvent<AdEventArgs> onStarted;  // the video began playing
    AdEvent<Reward> onRewarded;      // watched to its end; comes before closed

    // The installed client's shared rewarded video: the same object every time (while the
    // same client stays installed). Never null.
    static std::shared_ptr<RewardedVideoAd> instance();

    virtual void loadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    // As InterstitialAd::show.
    virtual void show() = 0;
};

// ---- the client
class AdClient {
public:
    virtual ~AdClient() = default;
    virtual std::shared_ptr<BannerAd> createBanner(std::string adUnitId, AdSize size,
                                                   AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId) = 0;
    // The one shared rewarded video of this client: the same object every time.
    virtual std::shared_ptr<RewardedVideoAd> rewardedVideo() = 0;
};

// The process's ad client. Until one is installed this is an offline client: its ads
// never load (a load logs one debug line and reports nothing), isLoaded() is false and
// show() does nothing, so code that requests ads runs unchanged in tests without a network.
AdClient& client();
// Installs `client` (null: back to the offline client). Main loop only. Ad objects made
// by the previous client keep working with it for as long as they are held.
void installClient(std::shared_ptr<AdClient> client);

}  // namespace host::ads
