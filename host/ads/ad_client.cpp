/*
 * Supplies the process's ad client: the installed one, or else an offline one whose ads never
 * load. client and installClient share a single Installed record behind its mutex, and
 * RewardedVideoAd::instance goes through client, so it follows whichever client is installed at
 * the time of the call.
 */
#include "host/ads/ad_client.hpp"

#include <atomic>
#include <mutex>
#include <utility>

#include "engine/core/log.hpp"

namespace host::ads {

// Returns the builder so calls can be chained. build copies the request, so later additions do not
// alter one already built.
AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
    request_.keywords_.push_back(std::move(keyword));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
    request_.testDevices_.push_back(std::move(deviceId));
    return *this;
}

namespace {

// What the game talks to when no network is installed: nothing ever loads.
void noteOffline() {
    static std::atomic<bool> said{false};
    // exchange returns the old value, so just the first caller logs, even when several threads
    // arrive together.
    if (!said.exchange(true))
        eng::log::debug("ads: no ad network installed; ad requests are ignored");
}

class OfflineBanner final : public BannerAd {
public:
    explicit OfflineBanner(std::string unit) : unit_(std::move(unit)) {}
    void loadAd(const AdRequest&) override { noteOffline(); }
    void show() override {}
    void hide() override {}
    void destroy() override {}
    const std::string& adUnitId() const override { return unit_; }

private:
    std::string unit_;
};

class OfflineInterstitial final : public InterstitialAd {
public:
    explicit OfflineInterstitial(std::string unit) : unit_(std::move(unit)) {}
    void loadAd(const AdRequest&) override { noteOffline(); }
    bool isLoaded() const override { return false; }
    void show() override {}
    const std::string& adUnitId() const override { return unit_; }

private:
    std::string unit_;
};

class OfflineRewardedVideo final : public RewardedVideoAd {
public:
    void loadAd(const AdRequest&, std::string_view) override { noteOffline(); }
    bool isLoaded() const override { return false; }
    void show() override {}
};

class OfflineClient final : public AdClient {
public:
    std::shared_ptr<BannerAd> createBanner(std::string unit, AdSize, AdPosition) override {
        return std::make_shared<OfflineBanner>(std::move(unit));
    }
    std::shared_ptr<InterstitialAd> createInterstitial(std::string unit) override {
        return std::make_shared<OfflineInterstitial>(std::move(unit));
    }
    std::shared_ptr<RewardedVideoAd> rewardedVideo() override { return video_; }

private:
    // Made once with the client, so rewardedVideo returns the same object on each call.
    std::shared_ptr<RewardedVideoAd> video_ = std::make_shared<OfflineRewardedVideo>();
};

struct Installed {
    std::mutex mutex;
    std::shared_ptr<AdClient> client;
};

Installed& installed() {
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static Installed i;
    return i;
}

AdClient& offlineClient() {
    static OfflineClient c;
    return c;
}

}  // namespace

AdClient& client() {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    // The lock covers just the lookup. The reference carries no ownership, so fetch it anew rather
    // than keep it across an installClient.
    return i.client ? *i.client : offlineClient();
}

void installClient(std::shared_ptr<AdClient> c) {
    // Declared outside the inner block so that it outlives the lock guard; if it holds the last
    // reference, the old client is destroyed when the function returns.
    std::shared_ptr<AdClient> previous;
    {
        Installed& i = installed();
        std::lock_guard lock(i.mutex);
        previous = std::exchange(i.client, std::move(c));
    }
    // Released outside the lock: a network's destructor joins its thread.
}

std::shared_ptr<RewardedVideoAd> RewardedVideoAd::instance() {
    return client().rewardedVideo();
}

}  // namespace host::ads
