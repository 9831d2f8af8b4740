/*
 * Simulates an ad network: fills are drawn from a seeded random generator, and ad events are
 * raised by timer tasks after the configured delays. The ad objects forward their calls to a
 * shared core, which changes its state under one mutex and schedules the events, so handlers run
 * without that mutex and may call back into an ad. One full-screen ad shows at a time, and showing
 * it uses up its load. Each showing has an id, which keeps a late timer from acting on a newer
 * one.
 */
#include "host/ads/sandbox_network.hpp"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace host::ads {
namespace detail {

// Guarded by SandboxCore::mutex.
struct LoadState {
    // True from an accepted load until its timer task runs; a task that finds it false raises
    // nothing.
    bool loading = false;
    // Showing a full-screen ad clears this; a banner keeps it until destroy().
    bool loaded = false;
    // Final: nothing sets it back, and load() ignores a destroyed ad.
    bool destroyed = false;
};

class SandboxBanner;
class SandboxInterstitial;
class SandboxRewardedVideo;

// Everything the network's objects share. Ad objects hold it weakly, so an ad the game
// keeps after the network is gone simply does nothing; tasks on the timer thread use it
// through `this`, which is safe because the thread is joined before the core goes.
struct SandboxCore {
    SandboxCore(SandboxAdConfig c, ClockMode mode)
        : config(std::move(c)), random(config.seed), timers(mode) {}

    void load(const std::shared_ptr<Ad>& ad, LoadState& state, std::string unit, const char* what);
    bool isLoaded(const LoadState& state) const {
        std::lock_guard lock(mutex);
        return state.loaded;
    }
    void showInterstitial(const std::shared_ptr<SandboxInterstitial>& ad);
    void showVideo(const std::shared_ptr<SandboxRewardedVideo>& ad);
    void endVideo(std::uint64_t showId);
    // 0: whatever is showing. `automatic`: the ad closes itself, the close control's
    // delay does not apply.
    bool close(std::uint64_t showId, bool automatic);

    struct Showing {
        std::shared_ptr<Ad> ad;
        std::shared_ptr<SandboxRewardedVideo> video;  // null for an interstitial
        FullScreenKind kind;
        double closeAt;  // the close control appears
        double endsAt;   // the video pays
        // Set by endVideo() so that close() does not pay a second time.
        bool paid;
        std::uint64_t id;
    };

    // Must stay declared before `random`, whose initializer reads config.seed. Being const, it is
    // read without the mutex.
    const SandboxAdConfig config;
    mutable std::mutex mutex;
    eng::Random random;
    std::vector<std::weak_ptr<SandboxBanner>> banners;  // creation order
    std::shared_ptr<SandboxRewardedVideo> video;
    // Empty while no full-screen ad is up. Its pointers keep the ad alive on screen even if the
    // game drops its handle.
    std::optional<Showing> showing;
    // Starts at 1 because close() takes 0 to mean whatever is showing.
    std::uint64_t nextShowId = 1;
    TimerThread timers;  // declared last: stopped first
};

class SandboxBanner final : public BannerAd {
public:
    SandboxBanner(std::weak_ptr<SandboxCore> core, std::string unit, AdSize size, AdPosition pos)
        : size(size), position(pos), core_(std::move(core)), unit_(std::move(unit)) {}

    void loadAd(const AdRequest&) override {
        if (auto c = core_.lock()) c->load(shared_from_this(), state, unit_, "banner");
    }
    void show() override { setHidden(false); }
    void hide() override { setHidden(true); }
    void destroy() override {
        if (auto c = core_.lock()) {
            std::lock_guard lock(c->mutex);
            // Clears `loading` too, so a load in flight ends without an event, and `loaded`, so
            // visibleBanner() passes this banner over.
            state = LoadState{.destroyed = true};
        }
    }
    const std::string& adUnitId() const override { return unit_; }

    // Guarded by the core's mutex.
    LoadState state;
    bool hidden = false;
    const AdSize size;
    const AdPosition position;

private:
    // Leaves the load state alone, so a banner hidden while it loads is still hidden once loaded.
    void setHidden(bool on) {
        if (auto c = core_.lock()) {
            std::lock_guard lock(c->mutex);
            hidden = on;
        }
    }

    std::weak_ptr<SandboxCore> core_;
    const std::string unit_;
};

class SandboxInterstitial final : public InterstitialAd {
public:
    SandboxInterstitial(std::weak_ptr<SandboxCore> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void loadAd(const AdRequest&) override {
        if (auto c = core_.lock()) c->load(shared_from_this(), state, unit_, "interstitial");
    }
    bool isLoaded() const override {
        // Once the core is gone this gives false, even for an ad that was loaded before.
        auto c = core_.lock();
        return c && c->isLoaded(state);
    }
    void show() override {
        if (auto c = core_.lock())
            c->showInterstitial(std::static_pointer_cast<SandboxInterstitial>(shared_from_this()));
    }
    const std::string& adUnitId() const override { return unit_; }

    LoadState state;  // guarded by the core's mutex

private:
    std::weak_ptr<SandboxCore> core_;
    const std::string unit_;
};

class SandboxRewardedVideo final : public RewardedVideoAd {
public:
    explicit SandboxRewardedVideo(std::weak_ptr<SandboxCore> core) : core_(std::move(core)) {}

    void loadAd(const AdRequest&, std::string_view unit) override {
        if (auto c = core_.lock())
            c->load(shared_from_this(), state, std::string(unit), "rewarded video");
    }
    bool isLoaded() const override {
        auto c = core_.lock();
        return c && c->isLoaded(state);
    }
    void show() override {
        if (auto c = core_.lock())
            c->showVideo(std::static_pointer_cast<SandboxRewardedVideo>(shared_from_this()));
    }

    LoadState state;  // guarded by the core's mutex

private:
    std::weak_ptr<SandboxCore> core_;
};

// Settles the outcome now and reports it after config.latencySeconds, when a task updates the
// state and raises onLoaded or onFailedToLoad. The task holds the ad weakly, so an ad dropped
// meanwhile gets no event. With a fillRate of 0.7, a draw of 0.65 fills and a draw of 0.7 does
// not.
void SandboxCore::load(const std::shared_ptr<Ad>& ad, LoadState& state, std::string unit,
                       const char* what) {
    std::weak_ptr<Ad> weak = ad;
    std::lock_guard lock(mutex);
    if (state.destroyed) return;
    // An empty id fails without the latency and before any random draw, so it does not shift the
    // fills of later loads.
    if (unit.empty()) {
        timers.schedule(0, [weak, what] {
            if (auto a = weak.lock()) {
                eng::log::debugf("sandbox ads: %s without an ad unit id: not loaded", what);
                a->onFailedToLoad.raise(*a, {"no ad unit id"});
            }
        });
        return;
    }
    // A repeated request draws nothing and gets no event of its own; the pending load reports for
    // both.
    if (state.loading) {
        eng::log::debugf("sandbox ads: %s %s is loading already", what, unit.c_str());
        return;
    }
    // Drawn here, in call order, so the same calls give the same fills whatever the
    // threads' timing. An ad already in hand stays: loading again reports it again.
    const bool fills = state.loaded || random.value() < config.fillRate;
    state.loading = true;
    LoadState* st = &state;  // lives as long as the ad, which the task locks first
    timers.schedule(config.latencySeconds, [this, weak, st, fills, unit = std::move(unit), what] {
        auto a = weak.lock();
        if (!a) return;
        {
            // This lock has to end before the events below are raised: the mutex is not recursive,
            // and a handler may call loadAd() or isLoaded() on this same thread.
            std::lock_guard inner(mutex);
            if (!st->loading) return;  // destroyed meanwhile
            st->loading = false;
            // Also applies if the ad was shown after this load began, which makes it ready for
            // another showing.
            if (fills) st->loaded = true;
        }
        if (fills) {
            eng::log::debugf("sandbox ads: %s %s loaded", what, unit.c_str());
            a->onLoaded.raise(*a, {});
        } else {
            eng::log::debugf("sandbox ads: %s %s: no fill", what, unit.c_str());
            a->onFailedToLoad.raise(*a, {"no fill"});
        }
    });
}

// Tests and claims the screen under one lock, so two calls cannot both find it free. A refused
// call raises no event and keeps the load for a later try.
void SandboxCore::showInterstitial(const std::shared_ptr<SandboxInterstitial>& ad) {
    std::lock_guard lock(mutex);
    if (!ad->state.loaded) {
        eng::log::debugf("sandbox ads: interstitial %s is not loaded; nothing shown",
                         ad->adUnitId().c_str());
        return;
    }
    if (showing) {
        eng::log::warning(
            "sandbox ads: a full-screen ad is on screen already; interstitial not shown");
        return;
    }
    ad->state.loaded = false;
    const double t = timers.now();
    const std::uint64_t id = nextShowId++;
    // Shown at 10 with a close delay of 2, closeAt is 12. endsAt merely gets t, since it is read
    // for videos alone.
    showing = Showing{
        ad,    nullptr, FullScreenKind::Interstitial, t + config.interstitialCloseSeconds, t,
        false, id};
    // The task owns a reference to the ad, so onOpened is still raised if the ad is closed and
    // dropped first.
    timers.schedule(0, [ad] {
        eng::log::debugf("sandbox ads: interstitial %s opened", ad->adUnitId().c_str());
        ad->onOpened.raise(*ad, {});
    });
    // The id ties this timer to its own showing: if the player closes the ad sooner and another
    // opens, close() sees a different id and does nothing.
    if (config.autoClose)
        timers.schedule(config.interstitialCloseSeconds, [this, id] { close(id, true); });
}

void SandboxCore::showVideo(const std::shared_ptr<SandboxRewardedVideo>& ad) {
    std::lock_guard lock(mutex);
    if (!ad->state.loaded) {
        eng::log::debug("sandbox ads: no rewarded video is loaded; nothing shown");
        return;
    }
    if (showing) {
        eng::log::warning("sandbox ads: a full-screen ad is on screen already; video not shown");
        return;
    }
    ad->state.loaded = false;
    const double t = timers.now();
    const std::uint64_t id = nextShowId++;
    // closeAt is t because a video may be closed at any moment; closing it before endsAt gives up
    // the reward.
    showing = Showing{ad, ad, FullScreenKind::RewardedVideo, t, t + config.videoSeconds, false, id};
    timers.schedule(0, [ad] {
        eng::log::debug("sandbox ads: rewarded video opened");
        ad->onOpened.raise(*ad, {});
        ad->onStarted.raise(*ad, {});
    });
    // Needed with or without autoClose, since endVideo() is what pays a video that stays open.
    timers.schedule(config.videoSeconds, [this, id] { endVideo(id); });
}

// Pays for one showing, at most once. `paid` is set under the lock before the event is raised, so
// a close() arriving in between adds no second reward. The video pointer is copied out because
// close() may empty `showing` while the handlers run.
void SandboxCore::endVideo(std::uint64_t showId) {
    std::shared_ptr<SandboxRewardedVideo> v;
    {
        std::lock_guard lock(mutex);
        if (!showing || showing->id != showId || showing->paid) return;  // closed early
        showing->paid = true;
        v = showing->video;
    }
    eng::log::debug("sandbox ads: rewarded video watched to its end");
    v->onRewarded.raise(*v, Reward{config.rewardType, config.rewardAmount});
    // Comes after the reward handlers, so onRewarded precedes onClosed, and outside the lock,
    // which close() takes itself.
    if (config.autoClose) close(showId, true);
}

// Frees the screen at once and leaves the events to a task. Returns false if nothing is showing,
// if the id belongs to another showing, or if the player asks before an interstitial's closeAt.
bool SandboxCore::close(std::uint64_t showId, bool automatic) {
    std::lock_guard lock(mutex);
    if (!showing || (showId != 0 && showing->id != showId)) return false;
    const double t = timers.now();
    if (!automatic && showing->kind == FullScreenKind::Interstitial && t < showing->closeAt)
        return false;
    // The player closed it at the very end, before the network's thread got to pay:
    // it was watched to its end, so it pays first.
    std::shared_ptr<SandboxRewardedVideo> payFirst;
    // With endsAt at 15, closing at 15.01 while still unpaid earns the reward; closing at 14.9
    // raises onClosed alone. The endVideo() timer then finds its showing gone and cannot pay
    // again.
    if (showing->video && !showing->paid && t >= showing->endsAt) payFirst = showing->video;
    std::shared_ptr<Ad> ad = std::move(showing->ad);
    showing.reset();
    // A single task raises both events, which fixes their order: reward first, then closed.
    timers.schedule(0, [ad, payFirst, reward = Reward{config.rewardType, config.rewardAmount}] {
        if (payFirst) payFirst->onRewarded.raise(*payFirst, reward);
        eng::log::debug("sandbox ads: full-screen ad closed");
        ad->onClosed.raise(*ad, {});
    });
    return true;
}

namespace {

// The sandbox's device is a 360 x 640 dp phone; a smart banner is as wide as the screen
// and 8 % of its height (50 dp on that phone, rounded up).
constexpr float kSmartBannerHeight = 0.08f;

// Works in fractions of the screen with y growing upwards, so a top banner starts at 1 - h. A 320
// x 50 size gives w = 320 / 360 = 0.889, x = 0.056, h = 50 / 640 = 0.078 and, at the top, y =
// 0.922. Sizes beyond the phone's are cut to 1.
eng::Rect bannerRect(AdSize size, AdPosition position) {
    float w = size.fullWidth() ? 1.0f : std::min(1.0f, static_cast<float>(size.width) / 360.0f);
    float h = size.height <= 0 ? kSmartBannerHeight
                               : std::min(1.0f, static_cast<float>(size.height) / 640.0f);
    float y = position == AdPosition::Top ? 1.0f - h : 0.0f;
    return {(1.0f - w) * 0.5f, y, w, h};
}

}  // namespace
}  // namespace detail

using detail::SandboxCore;

SandboxAdNetwork::SandboxAdNetwork(SandboxAdConfig config, ClockMode clock)
    : core_(std::make_shared<SandboxCore>(std::move(config), clock)) {
    // Made after the core because the video needs a weak pointer to it. That pointer being weak,
    // core and video do not keep each other alive.
    core_->video = std::make_shared<detail::SandboxRewardedVideo>(core_);
    eng::log::debugf("sandbox ads: %s", describe(core_->config).c_str());
}

SandboxAdNetwork::~SandboxAdNetwork() {
    // Stopped explicitly, because an ad call on another thread may hold the core a little longer
    // and so delay the core's own destructor.
    core_->timers.stop();
}

std::shared_ptr<BannerAd> SandboxAdNetwork::createBanner(std::string adUnitId, AdSize size,
                                                         AdPosition position) {
    auto banner =
        std::make_shared<detail::SandboxBanner>(core_, std::move(adUnitId), size, position);
    std::lock_guard lock(core_->mutex);
    auto& list = core_->banners;
    // Dropped banners leave expired entries behind; sweeping them here keeps the list from growing
    // with every banner made.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }),
               list.end());
    list.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> SandboxAdNetwork::createInterstitial(std::string adUnitId) {
    return std::make_shared<detail::SandboxInterstitial>(core_, std::move(adUnitId));
}

std::shared_ptr<RewardedVideoAd> SandboxAdNetwork::rewardedVideo() {
    // The same object each time, so handlers added through one handle remain for the next. It is
    // set only in the constructor and needs no lock here.
    return core_->video;
}

FullScreenAd SandboxAdNetwork::fullScreen() const {
    FullScreenAd view;
    std::lock_guard lock(core_->mutex);
    const auto& s = core_->showing;
    if (!s) return view;
    const double t = core_->timers.now();
    view.kind = s->kind;
    // For a video the time left runs to the reward: with endsAt at 15, it is 3 at 12 and stays 0
    // from 15 on.
    if (s->kind == FullScreenKind::RewardedVideo) {
        view.secondsLeft = std::max(0.0, s->endsAt - t);
        view.closeAllowed = true;
        view.rewardEarned = s->paid;
    } else {
        // For an interstitial the time left runs to the close control, and the test below agrees
        // with the one in close().
        view.secondsLeft = std::max(0.0, s->closeAt - t);
        view.closeAllowed = t >= s->closeAt;
    }
    return view;
}

bool SandboxAdNetwork::requestClose() {
    // Id 0 targets whichever ad is showing; false makes an interstitial's close delay count.
    return core_->close(0, false);
}

namespace {
// The newest banner on screen, or null. Called with the core's mutex held.
std::shared_ptr<detail::SandboxBanner> visibleBanner(const SandboxCore& core) {
    // Walks from the newest back, so an older banner shows through when the newer ones are hidden,
    // destroyed or not loaded.
    for (auto it = core.banners.rbegin(); it != core.banners.rend(); ++it) {
        auto b = it->lock();
        if (b && b->state.loaded && !b->hidden) return b;
    }
    return nullptr;
}
}  // namespace

BannerFrame SandboxAdNetwork::banner() const {
    std::lock_guard lock(core_->mutex);
    auto b = visibleBanner(*core_);
    if (!b) return {};
    return {true, detail::bannerRect(b->size, b->position)};
}

bool SandboxAdNetwork::tapBanner() {
    std::lock_guard lock(core_->mutex);
    std::shared_ptr<Ad> b = visibleBanner(*core_);
    if (!b) return false;
    // The captured pointer keeps the banner alive through all three events, even if a handler
    // drops the game's last handle.
    core_->timers.schedule(0, [b] {
        eng::log::debug("sandbox ads: banner tapped");
        b->onOpened.raise(*b, {});
        b->onLeftApplication.raise(*b, {});
        b->onClosed.raise(*b, {});
    });
    return true;
}

double SandboxAdNetwork::now() const {
    return core_->timers.now();
}
void SandboxAdNetwork::advance(double seconds) {
    core_->timers.advance(seconds);
}
bool SandboxAdNetwork::onNetworkThread() const {
    return core_->timers.onThread();
}
const SandboxAdConfig& SandboxAdNetwork::config() const {
    // Refers into the core, so it must not be used after the network is destroyed.
    return core_->config;
}

}  // namespace host::ads
