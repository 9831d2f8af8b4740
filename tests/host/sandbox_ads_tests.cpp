// The sandbox ad network on a manual clock: fills and failures after the latency, every
// event from the network's own thread, the full-screen states the window draws, and the
// hand-over of events to the main loop.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/main_thread_queue.hpp"
#include "host/ads/ad_client.hpp"
#include "host/ads/main_thread_handler.hpp"
#include "host/ads/sandbox_network.hpp"
#include "tests/support/case_name.hpp"

namespace {

using namespace host::ads;
using Events = std::vector<std::string>;

// By default each load fills, after 1.5 s, and a video runs 5 s. The steps passed to advance() in
// the tests add up to these values, for instance 1.25 + 0.25 or 3 + 2, so changing a default means
// changing those steps. Other settings keep the defaults of SandboxAdConfig.
SandboxAdConfig config(double fill = 1, double latency = 1.5, double video = 5) {
    SandboxAdConfig c;
    c.fillRate = fill;
    c.latencySeconds = latency;
    c.videoSeconds = video;
    return c;
}

// Records every event of the ads it watches, and whether each came on the network's thread.
class EventLog {
public:
    // Keeps a reference to the network, and the handlers it registers keep a pointer to the log,
    // so both must be alive whenever an event is raised.
    explicit EventLog(const SandboxAdNetwork& net) : net_(net) {}

    // The name goes in front of each entry, which keeps several ads apart in one log. Watching the
    // same ad twice would record its events twice.
    void watch(Ad& ad, const std::string& name) {
        ad.onLoaded += record(name + ":loaded");
        ad.onOpened += record(name + ":opened");
        ad.onClosed += record(name + ":closed");
        ad.onLeftApplication += record(name + ":left");
        ad.onFailedToLoad += [this, name](Ad&, const AdFailedToLoadEventArgs& e) {
            add(name + ":failed(" + e.message + ")");
        };
    }
    void watch(RewardedVideoAd& ad, const std::string& name) {
        // The cast selects the overload for plain ads. Without it this call would pick itself and
        // recurse without end.
        watch(static_cast<Ad&>(ad), name);
        ad.onStarted += record(name + ":started");
        ad.onRewarded += [this, name](Ad&, const Reward& r) {
            // The cast drops decimals from the text, so the entry reads "rewarded(coins,10)".
            add(name + ":rewarded(" + r.type + "," + std::to_string(static_cast<int>(r.amount)) +
                ")");
        };
    }
    // Events so far (the network is idle after advance(), so this is a settled view).
    Events take() {
        std::lock_guard lock(mutex_);
        // Swaps in an empty list under the lock, so an event is handed out once and each check
        // sees only what came after the previous take().
        return std::exchange(events_, {});
    }
    // Covers the whole life of the log, as take() does not reset the flag.
    bool allOnNetworkThread() const {
        std::lock_guard lock(mutex_);
        return allOnNetworkThread_;
    }

private:
    AdEvent<AdEventArgs>::Handler record(std::string what) {
        // The handler owns its copy of the text and passes on a fresh copy each time, so it can
        // run for any number of raises.
        return [this, what](Ad&, const AdEventArgs&) { add(what); };
    }
    void add(std::string what) {
        // Asked on the thread that raised the event, and before the lock, so the network is not
        // called with the log's mutex held.
        bool onNet = net_.onNetworkThread();
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(what));
        // Once one event has come on another thread the flag stays false.
        allOnNetworkThread_ &= onNet;
    }

    const SandboxAdNetwork& net_;
    // Guards the list and the flag, which the network's thread writes and the test's thread reads.
    // It is mutable so that the const query can lock it.
    mutable std::mutex mutex_;
    Events events_;
    bool allOnNetworkThread_ = true;
};

class SandboxAds : public ::testing::Test {
protected:
    // On the manual clock, time moves only through advance(), so the tests need no real waiting. A
    // derived fixture can pass its own settings.
    explicit SandboxAds(SandboxAdConfig c = config()) : net(c, ClockMode::Manual), events(net) {}

    // Returns an ad that is ready to show, with an empty log. It moves the clock by one latency
    // and its take() discards the events of other ads too, so call it before the part under test.
    std::shared_ptr<InterstitialAd> loadedInterstitial() {
        auto ad = net.createInterstitial("unit/interstitial");
        events.watch(*ad, "i");
        ad->loadAd(AdRequest::Builder().build());
        net.advance(net.config().latencySeconds);
        EXPECT_TRUE(ad->isLoaded());
        events.take();
        return ad;
    }
    // The network has one shared rewarded video, so a second call in the same test would register
    // the handlers again and double its entries. Unlike an interstitial, the video is given its ad
    // unit with each load.
    std::shared_ptr<RewardedVideoAd> loadedVideo() {
        auto video = net.rewardedVideo();
        events.watch(*video, "v");
        video->loadAd(AdRequest::Builder().build(), "unit/video");
        net.advance(net.config().latencySeconds);
        EXPECT_TRUE(video->isLoaded());
        events.take();
        return video;
    }

    // Members are built in this order, so the log is handed a network that already exists.
    SandboxAdNetwork net;
    EventLog events;
};

TEST_F(SandboxAds, FillsAfterItsLatencyAndReportsFromItsOwnThread) {
    auto ad = net.createInterstitial("unit/interstitial");
    events.watch(*ad, "i");
    ad->loadAd(AdRequest::Builder().build());
    // Moves no time, but waits until the network's thread is idle. An empty log then means that
    // nothing was raised, not that an event is still on its way.
    net.advance(0);
    EXPECT_EQ(events.take(), Events{}) << "nothing is reported inside the call";
    net.advance(1.25);
    EXPECT_EQ(events.take(), Events{});
    EXPECT_FALSE(ad->isLoaded());
    // 1.25 + 0.25 reaches the latency of 1.5 exactly; these values have no rounding error in
    // binary.
    net.advance(0.25);
    EXPECT_EQ(events.take(), Events{"i:loaded"});
    EXPECT_TRUE(ad->isLoaded());
    EXPECT_TRUE(events.allOnNetworkThread());
    // The counter-check from the test's own thread: a query that said yes everywhere would make
    // the line above meaningless.
    EXPECT_FALSE(net.onNetworkThread());
}

// One load of each format, with the outcome it must report.
struct LoadCase {
    const char* name;
    const char* format;  // "banner", "interstitial", "video"
    double fill;
    const char* unit;
    // Given without the "x:" that the test puts in front.
    const char* event;  // the one event after the latency
    bool loaded;
};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

const LoadCase kLoadCases[] = {
    {"BannerFills", "banner", 1, "unit/b", "loaded", true},
    {"BannerNoFill", "banner", 0, "unit/b", "failed(no fill)", false},
    {"InterstitialFills", "interstitial", 1, "unit/i", "loaded", true},
    {"InterstitialNoFill", "interstitial", 0, "unit/i", "failed(no fill)", false},
    {"InterstitialWithoutUnit", "interstitial", 1, "", "failed(no ad unit id)", false},
    {"VideoFills", "video", 1, "unit/v", "loaded", true},
    {"VideoNoFill", "video", 0, "unit/v", "failed(no fill)", false},
    {"VideoWithoutUnit", "video", 1, "", "failed(no ad unit id)", false},
};

class SandboxLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SandboxLoad, ReportsOneOutcomeAfterTheLatency) {
    const LoadCase& c = GetParam();
    // A fill rate of 0 or 1 leaves nothing to chance, so the rows do not depend on the seed.
    SandboxAdNetwork net(config(c.fill, 2), ClockMode::Manual);
    EventLog events(net);
    // Holds the ad beyond its branch. A banner whose last owner lets go is gone, and the banner's
    // query below captures only the network, so without this it would vanish before the load ends.
    std::shared_ptr<Ad> keep;
    std::function<bool()> isLoaded;
    const AdRequest request = AdRequest::Builder().build();
    if (std::string(c.format) == "banner") {
        auto b = net.createBanner(c.unit, AdSize::smartBanner(), AdPosition::Top);
        events.watch(*b, "x");
        b->loadAd(request);
        // For a banner, being visible stands in for being loaded, since it is not hidden here.
        isLoaded = [&net] { return net.banner().visible; };
        keep = b;
    } else if (std::string(c.format) == "interstitial") {
        auto i = net.createInterstitial(c.unit);
        events.watch(*i, "x");
        i->loadAd(request);
        isLoaded = [i] { return i->isLoaded(); };
        keep = i;
    } else {
        auto v = net.rewardedVideo();
        events.watch(*v, "x");
        v->loadAd(request, c.unit);
        isLoaded = [v] { return v->isLoaded(); };
        keep = v;
    }
    net.advance(2);
    EXPECT_EQ(events.take(), Events{std::string("x:") + c.event});
    EXPECT_EQ(isLoaded(), c.loaded);
    EXPECT_TRUE(events.allOnNetworkThread());
    // Far beyond the latency, so a retry or a second report would have shown up.
    net.advance(60);
    EXPECT_EQ(events.take(), Events{}) << "one load, one outcome";
}

INSTANTIATE_TEST_SUITE_P(Table, SandboxLoad, ::testing::ValuesIn(kLoadCases), hr::test::CaseName());

TEST_F(SandboxAds, LoadingAgainWhileLoadingOrLoadedReportsOnceAndKeepsTheAd) {
    auto ad = net.createInterstitial("unit/interstitial");
    events.watch(*ad, "i");
    ad->loadAd(AdRequest::Builder().build());
    net.advance(1);
    // The first load is due at 1.5 and the clock reads 2 after the next step. Had this call
    // restarted the load, it would be due at 2.5 and the check below would find nothing.
    ad->loadAd(AdRequest::Builder().build());  // still loading: no second fetch
    net.advance(1);
    EXPECT_EQ(events.take(), Events{"i:loaded"});
    ad->loadAd(AdRequest::Builder().build());  // loaded: reported again, still loaded
    EXPECT_TRUE(ad->isLoaded());
    // Takes the clock to 3.5. This also passes 2.5, where a stray second fetch would have added
    // another entry.
    net.advance(1.5);
    EXPECT_EQ(events.take(), Events{"i:loaded"});
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(SandboxAds, FillDecisionsFollowTheSeed) {
    auto outcomes = [](std::uint64_t seed) {
        SandboxAdConfig c = config(0.5, 0.1);
        c.seed = seed;
        // A network of its own for each run, so the random sequence starts afresh from the seed.
        SandboxAdNetwork n(c, ClockMode::Manual);
        std::string out;
        for (int i = 0; i < 32; ++i) {
            auto ad = n.createInterstitial("unit/i");
            ad->loadAd(AdRequest::Builder().build());
            n.advance(0.1);
            out += ad->isLoaded() ? '1' : '0';
        }
        return out;
    };
    const std::string a = outcomes(7);
    // The same seed must repeat all 32 outcomes, and another seed must not. The two searches below
    // rule out a string of one outcome only, which would mean the rate of 0.5 was ignored.
    EXPECT_EQ(a, outcomes(7));
    EXPECT_NE(a, outcomes(8));
    EXPECT_NE(a.find('0'), std::string::npos);
    EXPECT_NE(a.find('1'), std::string::npos);
}

TEST_F(SandboxAds, RewardedVideoWatchedToItsEndPaysThenCloses) {
    auto video = loadedVideo();
    video->show();
    EXPECT_FALSE(video->isLoaded()) << "showing uses the ad up";
    EXPECT_TRUE(net.suspendsGame());
    // Lets the network's thread raise the events that show() caused, without using up any of the
    // video's time.
    net.advance(0);
    EXPECT_EQ(events.take(), (Events{"v:opened", "v:started"}));

    net.advance(3);
    FullScreenAd screen = net.fullScreen();
    EXPECT_EQ(screen.kind, FullScreenKind::RewardedVideo);
    // 5 s of video less the 3 s played. Closing is already allowed here, but the reward is not yet
    // earned.
    EXPECT_DOUBLE_EQ(screen.secondsLeft, 2.0);
    EXPECT_TRUE(screen.closeAllowed);
    EXPECT_FALSE(screen.rewardEarned);

    net.advance(2);
    EXPECT_EQ(events.take(), Events{"v:rewarded(coins,10)"});
    screen = net.fullScreen();
    EXPECT_TRUE(screen.rewardEarned);
    EXPECT_EQ(screen.secondsLeft, 0.0);
    EXPECT_TRUE(net.suspendsGame()) << "the end card stays until closed";

    EXPECT_TRUE(net.requestClose());
    // The close takes effect on the state at once, with no advance(); its event follows from the
    // network's thread after the next one.
    EXPECT_FALSE(net.fullScreenShowing());
    EXPECT_FALSE(net.suspendsGame());
    net.advance(0);
    EXPECT_EQ(events.take(), Events{"v:closed"});
    EXPECT_TRUE(events.allOnNetworkThread());
    // Closing does not bring back the ad that show() used up; the next show needs a new load.
    EXPECT_FALSE(video->isLoaded());
}

TEST_F(SandboxAds, RewardedVideoClosedEarlyPaysNothing) {
    auto video = loadedVideo();
    video->show();
    // Just short of the 5 s at which the reward falls due.
    net.advance(4.9);
    EXPECT_TRUE(net.requestClose());
    // Runs well past the video's end, so a reward still pending after the close would turn up in
    // the log.
    net.advance(60);
    EXPECT_EQ(events.take(), (Events{"v:opened", "v:started", "v:closed"}));
    EXPECT_FALSE(net.requestClose()) << "nothing is showing";
}

TEST_F(SandboxAds, InterstitialCloseControlAppearsAfterItsDelay) {
    auto ad = loadedInterstitial();
    ad->show();
    EXPECT_FALSE(ad->isLoaded());
    // The close control comes after 2 s, so 0.25 s remain and a request to close must be refused
    // with the ad left up.
    net.advance(1.75);
    FullScreenAd screen = net.fullScreen();
    EXPECT_EQ(screen.kind, FullScreenKind::Interstitial);
    EXPECT_FALSE(screen.closeAllowed);
    EXPECT_DOUBLE_EQ(screen.secondsLeft, 0.25);
    EXPECT_FALSE(net.requestClose());
    EXPECT_TRUE(net.fullScreenShowing());
    net.advance(0.25);
    EXPECT_TRUE(net.fullScreen().closeAllowed);
    // Time alone does not close it, because autoClose is off in this fixture.
    net.advance(30);
    EXPECT_TRUE(net.suspendsGame()) << "an interstitial waits for the player";
    EXPECT_TRUE(net.requestClose());
    net.advance(0);
    EXPECT_EQ(events.take(), (Events{"i:opened", "i:closed"}));
}

TEST_F(SandboxAds, ShowingWhatIsNotLoadedOrOverAnotherAdDoesNothing) {
    auto idle = net.createInterstitial("unit/idle");
    events.watch(*idle, "idle");
    idle->show();
    EXPECT_FALSE(net.fullScreenShowing());

    // Both ads are loaded before either is shown, since the helpers move the clock and empty the
    // log.
    auto video = loadedVideo();
    auto ad = loadedInterstitial();
    video->show();
    net.advance(0);  // its events are logged on the network's thread; let them land first
    {
        eng::LogCapture log;
        ad->show();
        EXPECT_TRUE(log.contains("on screen already", eng::LogLevel::Warning));
    }
    EXPECT_TRUE(ad->isLoaded()) << "a refused show keeps the ad";
    EXPECT_EQ(net.fullScreen().kind, FullScreenKind::RewardedVideo);
    net.advance(0);
    // The interstitial is watched as well, so the absence of "i:" entries shows that a refused
    // show raises no event.
    EXPECT_EQ(events.take(), (Events{"v:opened", "v:started"}));
}

class SandboxAutoClose : public SandboxAds {
protected:
    // Static, because it runs to make the argument for the base constructor, before this object is
    // ready for use.
    static SandboxAdConfig autoClosing() {
        SandboxAdConfig c = config();
        c.autoClose = true;
        return c;
    }
    SandboxAutoClose() : SandboxAds(autoClosing()) {}
};

TEST_F(SandboxAutoClose, FullScreenAdsCloseThemselvesAsSoonAsTheyMay) {
    auto video = loadedVideo();
    video->show();
    // Closing would be allowed earlier, yet the automatic close waits for the end, so the reward
    // comes before the closed event.
    net.advance(5);
    EXPECT_EQ(events.take(), (Events{"v:opened", "v:started", "v:rewarded(coins,10)", "v:closed"}));
    EXPECT_FALSE(net.suspendsGame());

    auto ad = loadedInterstitial();
    ad->show();
    // The delay of the interstitial's close control; it closes at the first moment it may.
    net.advance(2);
    EXPECT_EQ(events.take(), (Events{"i:opened", "i:closed"}));
    EXPECT_FALSE(net.suspendsGame());
}

TEST_F(SandboxAds, BannerIsAStripAtTheTopWhileLoadedAndNotHidden) {
    auto banner = net.createBanner("unit/banner", AdSize::smartBanner(), AdPosition::Top);
    events.watch(*banner, "b");
    banner->loadAd(AdRequest::Builder().build());
    EXPECT_FALSE(net.banner().visible);
    net.advance(1.5);
    BannerFrame frame = net.banner();
    EXPECT_TRUE(frame.visible);
    // The rectangle is in fractions of the screen with y counted from the bottom: 0.92 + 0.08 = 1
    // puts the strip against the top edge.
    EXPECT_EQ(frame.rect, (eng::Rect{0, 0.92f, 1, 0.08f}));

    banner->hide();
    // Hiding and showing act within the call and keep the loaded ad; no advance() is needed, and
    // neither adds to the events checked below.
    EXPECT_FALSE(net.banner().visible);
    banner->show();
    EXPECT_TRUE(net.banner().visible);

    EXPECT_TRUE(net.tapBanner());
    net.advance(0);
    EXPECT_EQ(events.take(), (Events{"b:loaded", "b:opened", "b:left", "b:closed"}));

    banner->destroy();
    EXPECT_FALSE(net.banner().visible);
    EXPECT_FALSE(net.tapBanner());
    // A load after destroy() must be ignored, not bring the banner back.
    banner->loadAd(AdRequest::Builder().build());
    net.advance(10);
    EXPECT_EQ(events.take(), Events{}) << "a destroyed banner is silent";
}

TEST_F(SandboxAds, BannerHiddenBeforeItLoadsStaysHiddenAndAReleasedOneIsGone) {
    // The start menu creates a banner and hides it at once.
    auto hidden = net.createBanner("unit/banner", AdSize::smartBanner(), AdPosition::Top);
    hidden->loadAd(AdRequest::Builder().build());
    // Hidden while the load is still running: the load completes all the same, but must not put
    // the banner on screen.
    hidden->hide();
    net.advance(1.5);
    EXPECT_FALSE(net.banner().visible);

    auto bottom = net.createBanner("unit/banner", AdSize::banner(), AdPosition::Bottom);
    bottom->loadAd(AdRequest::Builder().build());
    net.advance(1.5);
    BannerFrame frame = net.banner();
    ASSERT_TRUE(frame.visible);
    EXPECT_EQ(frame.rect.y, 0.0f);
    // A fixed width of 320 on a screen 360 wide is about 0.889, centred with about 0.056 on each
    // side. The comparison allows for float rounding.
    EXPECT_NEAR(frame.rect.width, 320.0 / 360.0, 1e-6);
    EXPECT_NEAR(frame.rect.x, (1 - 320.0 / 360.0) / 2, 1e-6);

    // Dropping the last owner removes the banner just as destroy() would, without a call.
    bottom.reset();
    EXPECT_FALSE(net.banner().visible);
    // This one finished loading while hidden, so it appears at once with no further latency.
    hidden->show();
    EXPECT_TRUE(net.banner().visible);
}

TEST_F(SandboxAds, AnEventHandlerCannotWaitForItsOwnThread) {
    auto ad = net.createInterstitial("unit/i");
    // advance() waits for the network's thread to become idle; waiting for that from the thread
    // itself could never end.
    ad->onLoaded += [this](Ad&, const AdEventArgs&) { net.advance(1); };
    eng::LogCapture log;
    ad->loadAd(AdRequest::Builder().build());
    net.advance(1.5);  // returns: the handler's advance() was refused, not waited on
    EXPECT_EQ(log.count("advance() called on the network's own thread", eng::LogLevel::Error), 1);
}

TEST_F(SandboxAds, HandlersRemovedOrAddedDuringARaiseApplyFromTheNextOne) {
    auto ad = net.createInterstitial("unit/i");
    std::vector<std::string> calls;  // written on the network's thread, read after advance()
    // Captured by reference, because the first handler needs an id that exists only after the
    // second has been added further down.
    AdEvent<AdEventArgs>::HandlerId second = 0;
    ad->onLoaded += [&](Ad& sender, const AdEventArgs&) {
        calls.push_back("first");
        sender.onLoaded.remove(second);
        // Runs on each raise, so every raise adds one more "late" handler, which joins in from the
        // raise after it.
        sender.onLoaded += [&](Ad&, const AdEventArgs&) { calls.push_back("late"); };
    };
    second = ad->onLoaded.add([&](Ad&, const AdEventArgs&) { calls.push_back("second"); });
    // An empty handler is not registered and gets id 0, and removing an unknown id reports false.
    EXPECT_EQ(ad->onLoaded.add(nullptr), 0u);
    EXPECT_FALSE(ad->onLoaded.remove(12345));
    ad->loadAd(AdRequest::Builder().build());
    net.advance(1.5);
    // The second handler still ran although it had been removed, and the late one did not run: a
    // raise works through the handlers it started with.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    // The ad is loaded already, so this only raises the event again. Now the removal and the
    // addition both show.
    ad->loadAd(AdRequest::Builder().build());
    net.advance(1.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first", "late"}));
}

TEST_F(SandboxAds, QueuedHandlersRunOnTheMainThreadAfterDrainKeepingTheSender) {
    eng::MainThreadQueue queue;
    const auto mainId = std::this_thread::get_id();
    std::thread::id rewardedOn;
    Reward got;
    int closedCalls = 0;
    auto video = loadedVideo();
    // Wrapped this way, the handler is posted to the queue when the event is raised and runs in
    // drain(), on the thread that calls it.
    video->onRewarded += onMainThread(queue, [&](Ad& sender, const Reward& r) {
        rewardedOn = std::this_thread::get_id();
        got = r;
        EXPECT_EQ(&sender, video.get());
    });
    video->onClosed += onMainThread(queue, [&](Ad&, const AdEventArgs&) { ++closedCalls; });

    // An interstitial the game lets go of after it loaded, before its queued event runs.
    auto ad = net.createInterstitial("unit/i");
    // Watches the ad without owning it, so the test can tell whether the queued call alone keeps
    // it alive.
    std::weak_ptr<InterstitialAd> weak = ad;
    bool senderAlive = false;
    ad->onLoaded += onMainThread(queue, [&](Ad& sender, const AdEventArgs&) {
        senderAlive = !weak.expired() && &sender == weak.lock().get();
    });
    ad->loadAd(AdRequest::Builder().build());
    net.advance(1.5);
    // The event has been raised but not run, so the ad's life now depends on the entry in the
    // queue.
    ad.reset();

    video->show();
    net.advance(5);
    net.requestClose();
    net.advance(0);
    EXPECT_EQ(rewardedOn, std::thread::id{}) << "nothing ran before the drain";
    // The interstitial's load, the reward and the close. The video's opened and started events
    // have no queued handler.
    EXPECT_EQ(queue.pending(), 3u);

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_EQ(rewardedOn, mainId);
    EXPECT_EQ(got.type, "coins");
    EXPECT_EQ(got.amount, 10);
    EXPECT_EQ(closedCalls, 1);
    EXPECT_TRUE(senderAlive);
    EXPECT_TRUE(weak.expired()) << "the queued call held the ad, and let it go";
}

// A handler registered once per process follows whichever event queue is set when the
// event is raised: each engine's in turn, none in between.
TEST_F(SandboxAds, HandlersOnTheEventQueueFollowTheQueueSetWhenRaised) {
    auto video = net.rewardedVideo();
    int rewards = 0;
    // No queue is named here, so the choice is left to the moment of the raise. Only rewards are
    // handled, so one viewing posts one call.
    video->onRewarded += onMainThread([&](Ad&, const Reward&) { ++rewards; });
    // One viewing from load to close, 1.5 s of latency and 5 s of video. The last advance(0)
    // settles the close event before the scope around it ends.
    auto watchOne = [&] {
        video->loadAd(AdRequest::Builder().build(), "unit/v");
        net.advance(1.5);
        video->show();
        net.advance(5);
        net.requestClose();
        net.advance(0);
    };
    eng::MainThreadQueue first, second;
    {
        EventQueueScope scope(first);
        watchOne();
    }
    watchOne();  // no queue: dropped
    {
        EventQueueScope scope(second);
        watchOne();
    }
    // The call stays in the queue after its scope has ended. A count of 1 also shows that the
    // viewing without a queue was not kept for later.
    EXPECT_EQ(first.drain(), 1u);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(second.drain(), 1u);
    EXPECT_EQ(rewards, 2);
    EXPECT_FALSE(postToEventQueue([] {})) << "the scopes put back none";
}

TEST(SandboxRealClock, ReportsOnItsOwnWithoutBeingAdvanced) {
    // On the real clock the latency is true waiting time, so it is kept to 0.02 s.
    SandboxAdNetwork net(config(1, 0.02), ClockMode::Real);
    std::mutex m;
    std::condition_variable cv;
    bool loaded = false;
    auto ad = net.createInterstitial("unit/i");
    ad->onLoaded += [&](Ad&, const AdEventArgs&) {
        std::lock_guard lock(m);
        loaded = true;
        cv.notify_all();
    };
    ad->loadAd(AdRequest::Builder().build());
    std::unique_lock lock(m);
    // The event may come before the wait begins; the predicate then finds the flag set and returns
    // at once. The 10 s only limit how long a failing run takes.
    EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return loaded; }));
}

TEST(AdClient, SharedVideoIsTheSameObjectAndTheOfflineClientNeverLoads) {
    // With no network installed the offline client answers. Starting from here keeps the test free
    // of whatever was installed before.
    installClient(nullptr);
    auto offline = RewardedVideoAd::instance();
    EXPECT_EQ(offline, RewardedVideoAd::instance());
    offline->loadAd(AdRequest::Builder().build(), "unit/v");
    offline->show();
    EXPECT_FALSE(offline->isLoaded());
    auto banner = client().createBanner("unit/b", AdSize::smartBanner(), AdPosition::Top);
    // The offline banner is a real object that keeps its unit id, so callers need no null check.
    EXPECT_EQ(banner->adUnitId(), "unit/b");

    auto net = std::make_shared<SandboxAdNetwork>(config(), ClockMode::Manual);
    installClient(net);
    auto video = RewardedVideoAd::instance();
    EXPECT_EQ(video, net->rewardedVideo());
    EXPECT_EQ(video, RewardedVideoAd::instance());
    EXPECT_NE(video, offline);
    video->loadAd(AdRequest::Builder().build(), "unit/v");
    net->advance(1.5);
    EXPECT_TRUE(video->isLoaded());

    installClient(nullptr);
    // Taking the network out brings back the same offline video as before, not a new one.
    EXPECT_EQ(RewardedVideoAd::instance(), offline);
    // The client slot was cleared above and this drops the test's own reference, while the video
    // is still held. The ad must then report not loaded, though it was a moment ago, and show()
    // must simply return.
    net.reset();
    EXPECT_FALSE(video->isLoaded()) << "an ad outliving its network does nothing";
    video->show();
}

}  // namespace
