#pragma once
// The ad network the desktop build ships: a sandbox that behaves like a mobile ads client
// without fetching anything. A load fills (loaded) or not (failed to load, "no fill") after
// `latencySeconds`, decided by a seeded draw per load in call order; every event is raised
// on the network's own thread (TimerThread), never inside the call that caused it.
//
// A full-screen ad, once shown, is a state the window draws and the player drives:
//   interstitial    opened; its close control appears after `interstitialCloseSeconds`;
//                   requestClose() then closes it (closed).
//   rewarded video  opened, started; after `videoSeconds` it pays (rewarded) and shows
//                   its end card until closed (closed). Closing it earlier pays nothing:
//                   closed only. Its close control is always there.
// With `autoClose` each closes itself as soon as it may.
//
// While a full-screen ad is up the game is suspended as a phone suspends an app under an
// ad's own screen: the app loop asks suspendsGame() each iteration and, while it holds,
// runs no engine frames (so it feeds no time to the game and drains no queued events),
// only draws the ad; it goes on when the ad is closed.
//
// Banners: a loaded banner is visible unless hidden or destroyed; banner() gives the newest
// visible one's rectangle. A banner the game no longer holds is gone from the screen.
//
// Tests use ClockMode::Manual and advance(seconds): no sleeping.
#include <memory>

#include "engine/core/math.hpp"
#include "host/ads/ad_client.hpp"
#include "host/ads/sandbox_config.hpp"
#include "host/ads/timer_thread.hpp"

namespace host::ads {

enum class FullScreenKind { None, Interstitial, RewardedVideo };

// What the window draws over the game (a snapshot; no allocation).
struct FullScreenAd {
    FullScreenKind kind = FullScreenKind::None;
    // Rewarded video: seconds of video left before it pays; interstitial: seconds until
    // its close control appears. 0 after that.
    double secondsLeft = 0;
    bool closeAllowed = false;
    bool rewardEarned = false;  // the video played to its end and paid
    bool showing() const { return kind != FullScreenKind::None; }
};

struct BannerFrame {
    bool visible = false;
    // Fractions of the screen, lower-left corner and size, y up (the engine's screen
    // convention): a smart banner at the top is {0, 0.92, 1, 0.08}.
    eng::Rect rect;
};

namespace detail {
struct SandboxCore;
}

class SandboxAdNetwork final : public AdClient {
public:
    explicit SandboxAdNetwork(SandboxAdConfig config = {}, ClockMode clock = ClockMode::Real);
    ~SandboxAdNetwork() override;  // stops the thread; pending events are dropped
    SandboxAdNetwork(const SandboxAdNetwork&) = delete;
    SandboxAdNetwork& operator=(const SandboxAdNetwork&) = delete;

    // ---- AdClient
    std::shared_ptr<BannerAd> createBanner(std::string adUnitId, AdSize size,
                                           AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(std::string adUnitId) override;
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override;

    // ---- for the window and the app loop (main loop)
    FullScreenAd fullScreen() const;
    bool fullScreenShowing() const { return fullScreen().showing(); }
    bool suspendsGame() const { return fullScreenShowing(); }
    // The player pressed the close control. False (and nothing happens) when no
    // full-screen ad is up or its close control has not appeared yet.
    bool requestClose();
    BannerFrame banner() const;
    // The player tapped the visible banner: opened, left application, closed (the
    // advertiser's page would open outside the game). False when no banner is visible.
    bool tapBanner();

    // ---- time
    double now() const;
    // Moves the network's clock on and returns once every event due by then was raised
    // (on the network's thread). advance(0) waits for the events already due, such as
    // the opened event of an ad just shown. Not from inside an event handler.
    void advance(double seconds);
    bool onNetworkThread() const;
    const SandboxAdConfig& config() const;

private:
    std::shared_ptr<detail::SandboxCore> core_;
};

}  // namespace host::ads
