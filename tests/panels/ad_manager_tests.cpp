// The ad manager's rewarded video on the real game scene with the sandbox network: the
// reward raised on the network's thread is granted on the main loop, by the type code and
// the value of the last ShowVideo (never the network's own amount), once per video
// however often the video was requested.
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/prefs.hpp"
#include "game/config/pref_keys.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "tests/panels/panel_scene.hpp"

namespace {

using hoop::GoolgeAdmob;
namespace ads = host::ads;
namespace prefkeys = hoop::prefkeys;

// An in-memory store that notes the thread of every write of the coins.
class ThreadNotingPrefs final : public eng::PrefStore {
public:
    bool persistent() const override { return false; }
    std::string location() const override { return "memory (thread-noting)"; }
    // Returns a copy made under the lock, since a write may come from another thread while the
    // test reads.
    std::vector<std::thread::id> coinWriters() const {
        std::lock_guard lock(mutex_);
        return coinWriters_;
    }

protected:
    // Returning true, as the other hooks do, reports the write as stored; keys other than the
    // coins pass without a note.
    bool storeValue(std::string_view key, int) override {
        if (key == prefkeys::kCoin) {
            std::lock_guard lock(mutex_);
            coinWriters_.push_back(std::this_thread::get_id());
        }
        return true;
    }
    bool storeClear() override { return true; }
    bool storeBegin() override { return true; }
    bool storeCommit() override { return true; }
    void storeRollback() override {}

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> coinWriters_;
};

// Starts every test with one rewarded video loaded. Tests then call ShowVideo, let the network's
// clock run to the reward, close the video and step the main loop, where the coins change.
class AdManager : public hr::panels::PanelScene {
protected:
    AdManager() : PanelScene(config()) {}
    // Static because it runs for the base class's constructor argument, before this object's own
    // part exists.
    static ads::SandboxAdConfig config() {
        ads::SandboxAdConfig c = hr::panels::sandboxConfig();
        // A network amount that leaked through would show: from 100 coins it gives 110, a total
        // that no row of the dispatch table expects.
        c.rewardAmount = 10;  // the network's own figure, which the game ignores
        return c;
    }
    void SetUp() override {
        startGameAndRequestAds();
        loadAds();
        ASSERT_TRUE(bridge().HasVideo());
    }
    void setCoins(int n) { engine.prefs().setInt(prefkeys::kCoin, n); }
};

TEST_F(AdManager, TheRewardRaisedOnTheNetworksThreadIsGrantedOnTheMainLoop) {
    auto store = std::make_unique<ThreadNotingPrefs>();
    ThreadNotingPrefs& prefs = *store;
    engine.setPrefs(std::move(store));
    const std::thread::id mainThread = std::this_thread::get_id();

    // A handler without the main-loop wrapper hears the event where the network raises it.
    std::atomic<bool> rewardRaised = false;
    // Starts as true so that the check below can pass only if the handler ran and saw another
    // thread.
    std::atomic<bool> raisedOnMain = true;
    auto video = ads::RewardedVideoAd::instance();
    const auto id = video->onRewarded.add([&](ads::Ad&, const ads::Reward&) {
        raisedOnMain = std::this_thread::get_id() == mainThread;
        rewardRaised = true;
    });

    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    ASSERT_TRUE(net().suspendsGame());
    // Playing the full length earns the reward while the video is still open; the coins are
    // checked before it is closed and before a frame runs.
    net().advance(net().config().videoSeconds);
    ASSERT_TRUE(rewardRaised);
    EXPECT_FALSE(raisedOnMain) << "the sandbox raises its events on a thread of its own";
    EXPECT_EQ(coins(), 0) << "not granted on the network's thread";
    EXPECT_TRUE(prefs.coinWriters().empty());

    ASSERT_TRUE(net().requestClose());
    net().advance(0);
    step();  // the main loop drains the queue
    EXPECT_EQ(coins(), 50);
    ASSERT_EQ(prefs.coinWriters().size(), 1u);
    EXPECT_EQ(prefs.coinWriters()[0], mainThread);
    // The handler refers to locals of this test and the ad object is shared, so it must go before
    // they do.
    video->onRewarded.remove(id);
}

struct DispatchCase {
    const char* name;
    int type;
    int value;
    int coinsAfter;  // from 100
};
void PrintTo(const DispatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Sums are kept within 0 and INT_MAX: 100 + INT_MAX stays at INT_MAX and 100 + INT_MIN ends at 0.
// Types 1 and 3 pay the value; 0, 4 and -1 match no reward and leave the 100 as it was.
const DispatchCase kDispatchCases[] = {
    {"CoinsPayTheGamesValueNotTheNetworks", 1, 50, 150},
    {"ANegativeValueSurvivesTheDecimalText", 1, -5, 95},
    {"TheLargestValue", 1, INT_MAX, INT_MAX},
    {"TheSmallestValue", 1, INT_MIN, 0},
    {"DoubleUpPaysTheValue", 3, 13, 113},
    {"TypeZeroGrantsNothing", 0, 50, 100},
    {"AnUnknownTypeGrantsNothing", 4, 50, 100},
    {"ANegativeTypeGrantsNothing", -1, 50, 100},
};

class RewardDispatch : public AdManager, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(RewardDispatch, FollowsTheTypeCodeOfTheLastShowVideo) {
    const DispatchCase& c = GetParam();
    setCoins(100);
    GoolgeAdmob::ShowVideo(c.type, c.value);
    watchVideoToEnd();
    EXPECT_EQ(coins(), c.coinsAfter);
    EXPECT_EQ(GoolgeAdmob::dataType, c.type) << "kept after the reward";
    EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, RewardDispatch, ::testing::ValuesIn(kDispatchCases),
                         hr::panels::CaseName());

// ShowVideo overwrites the recorded type and value even while a video is on screen, so the reward
// is 7, not 50 or 57.
TEST_F(AdManager, ASecondShowVideoBeforeTheRewardDecidesIt) {
    setCoins(0);
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    ASSERT_TRUE(net().suspendsGame());
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 7);
    watchVideoToEnd();
    EXPECT_EQ(coins(), 7);
}

TEST_F(AdManager, ManyRequestsStillGrantEachRewardOnce) {
    // If each request added its own reward handler, the five here, on top of the one at start-up,
    // would pay 50 several times over.
    for (int i = 0; i < 5; ++i)
        GoolgeAdmob::RequestRewardBasedVideo();
    loadAds();
    setCoins(0);
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    watchVideoToEnd();
    EXPECT_EQ(coins(), 50);
    // The closed video asked for the next one, which pays once as well.
    loadAds();
    ASSERT_TRUE(bridge().HasVideo());
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    watchVideoToEnd();
    EXPECT_EQ(coins(), 100);
}

TEST_F(AdManager, ShowVideoWithoutALoadedVideoOnlyRecordsTheRequest) {
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    watchVideoToEnd();  // the one loaded video is used up
    ASSERT_FALSE(bridge().HasVideo()) << "the next one has not loaded yet";
    // Compared with the total at this point, because this test never sets the coins to a known
    // value.
    const int before = coins();
    GoolgeAdmob::ShowVideo(hoop::reward_type::kRelive, 20);
    EXPECT_FALSE(net().fullScreenShowing());
    EXPECT_EQ(GoolgeAdmob::dataType, 2);
    EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, 20);
    net().advance(10);
    step();
    EXPECT_EQ(coins(), before);
}

TEST_F(AdManager, AVideoClosedBeforeItsEndPaysNothingAndTheNextOneLoads) {
    setCoins(0);
    GoolgeAdmob::ShowVideo(hoop::reward_type::kCoins, 50);
    // Half the length is too short for the reward, but closing is already allowed.
    net().advance(net().config().videoSeconds / 2);
    ASSERT_TRUE(net().requestClose());
    net().advance(0);
    step();
    EXPECT_EQ(coins(), 0);
    EXPECT_FALSE(bridge().HasVideo());
    loadAds();
    EXPECT_TRUE(bridge().HasVideo()) << "closing asked for the next video";
}

}  // namespace
