// Saved progress: every key, its default and its rules, read and written through the
// engine's preference store with no copy kept in the service.
#include <climits>

#include <gtest/gtest.h>

#include "engine/io/prefs.hpp"
#include "tests/config/config_fixture.hpp"

namespace {

using SavedProgress = hr::test::ConfigSceneTest;

// Runs the configuration service on a preference store that the tests can also read and write
// directly, and compares what the service returns with what is stored. startConfig() starts the
// service, so a test of start-up has to fill the store before calling it. The store's log of
// written keys shows when a value was written, not just what it is, and tests clear it to leave
// out their own preparation.
TEST_F(SavedProgress, FirstRunOnAnEmptyStore) {
    auto& config = startConfig();
    EXPECT_EQ(prefs->writes, std::vector<std::string>{"Ball_1"}) << "start-up writes only ball 1";
    EXPECT_EQ(config.GetCoin(), 0);
    EXPECT_TRUE(config.HasBall(1));
    EXPECT_FALSE(config.HasBall(2));
    EXPECT_EQ(config.GetInUsingBall(), 1);
    EXPECT_EQ(config.GetBestScore(), 0);
    // This has to come before IsAudioOn(), since that first read creates the key. The -1 passed to
    // getInt() below would show a key that is still missing.
    EXPECT_FALSE(prefs->hasKey("Audio"));
    EXPECT_TRUE(config.IsAudioOn());
    EXPECT_EQ(prefs->getInt("Audio", -1), 1) << "the default is written at the first read";
    EXPECT_FALSE(prefs->hasKey("Music"));
    EXPECT_TRUE(config.IsBMGOn());
    EXPECT_EQ(prefs->getInt("Music", -1), 1);
    EXPECT_TRUE(config.IsAudioOn());
    EXPECT_EQ(prefs->writesOf("Audio"), 1) << "only the first read writes";
}

TEST_F(SavedProgress, ServiceIsReachableWhileItLives) {
    auto& config = startConfig();
    EXPECT_EQ(hoop::TalGameConfig::s_Instance, &config);
    EXPECT_FLOAT_EQ(config.gameTimeScale, 1.4f);
    engine.destroy(persistent);
    step();
    EXPECT_EQ(hoop::TalGameConfig::s_Instance, nullptr);
}

TEST_F(SavedProgress, StartUpKeepsOwnedBallOneAsItIs) {
    prefs->setInt("Ball_1", 1);
    // Clears the log so that the write just made to prepare the store is not taken for one made by
    // start-up.
    prefs->writes.clear();
    startConfig();
    EXPECT_TRUE(prefs->writes.empty());
}

TEST_F(SavedProgress, CoinsStayWithinZeroAndTheLargestInt) {
    struct Case {
        int stored;
        int add;
        int expected;
    };
    // The sum is held between 0 and INT_MAX: 30 - 50 is -20 and becomes 0, while INT_MAX - 10 +
    // 100 would pass the top and becomes INT_MAX. The stored -5 plus 3 is still negative, so it
    // becomes 0.
    const Case cases[] = {
        {30, -50, 0},
        {30, -30, 0},
        {30, 20, 50},
        {INT_MAX - 10, 100, INT_MAX},  // saturates; wrapping would go negative and then 0
        {INT_MAX, INT_MAX, INT_MAX},
        {0, INT_MIN, 0},
        {-5, 3, 0},  // a damaged negative save heals on the next change
    };
    auto& config = startConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " + " << c.add);
        prefs->setInt("Coin", c.stored);
        config.AddCoin(c.add);
        EXPECT_EQ(prefs->getInt("Coin", -1), c.expected);
        EXPECT_EQ(config.GetCoin(), c.expected);
    }
}

TEST_F(SavedProgress, OwningABall) {
    auto& config = startConfig();
    prefs->writes.clear();
    config.AddBall(3);
    // The second call finds the ball owned and writes nothing, so the count below stays at 1.
    config.AddBall(3);
    EXPECT_EQ(prefs->writesOf("Ball_3"), 1);
    EXPECT_TRUE(config.HasBall(3));

    // Only 1 means owned.
    prefs->setInt("Ball_12", 2);
    EXPECT_FALSE(config.HasBall(12));
    config.AddBall(12);
    EXPECT_EQ(prefs->getInt("Ball_12"), 1);
    EXPECT_TRUE(config.HasBall(12));

    prefs->setInt("Ball_-3", 1);  // any id has a key, written in plain decimal
    EXPECT_TRUE(config.HasBall(-3));
    EXPECT_FALSE(prefs->hasKey("Ball_012"));
}

TEST_F(SavedProgress, BallInUseBestScoreAndSwitches) {
    auto& config = startConfig();
    config.UsingBall(7);
    EXPECT_EQ(prefs->getInt("Ball_Using"), 7);
    EXPECT_EQ(config.GetInUsingBall(), 7);
    config.UsingBall(99);  // not checked against the table or ownership
    EXPECT_EQ(config.GetInUsingBall(), 99);

    config.SetBestScore(120);
    EXPECT_EQ(config.GetBestScore(), 120);
    config.SetBestScore(80);  // comparing with the best is the caller's job
    EXPECT_EQ(config.GetBestScore(), 80);

    struct Case {
        int saved;
        bool on;
    };
    // The value 2 comes first to show that on means exactly 1, not just nonzero. Both switches are
    // given the same value, and the stored number has to survive being read even when it is
    // neither 0 nor 1.
    for (Case c : {Case{2, false}, Case{1, true}, Case{0, false}, Case{-1, false}, Case{1, true}}) {
        SCOPED_TRACE(c.saved);
        config.SaveAudioPrefs(c.saved);
        config.SaveBMGPrefs(c.saved);
        EXPECT_EQ(config.IsAudioOn(), c.on);
        EXPECT_EQ(config.IsBMGOn(), c.on);
        EXPECT_EQ(prefs->getInt("Audio"), c.saved) << "reading never rewrites a present key";
    }
}

TEST_F(SavedProgress, ValuesAreReadFromTheStoreEveryTime) {
    auto& config = startConfig();
    config.AddCoin(40);
    prefs->setInt("Coin", 7);  // someone else writes the store directly
    prefs->setInt("Best_Score", 300);
    prefs->setInt("Ball_Using", 4);
    EXPECT_EQ(config.GetCoin(), 7);
    EXPECT_EQ(config.GetBestScore(), 300);
    EXPECT_EQ(config.GetInUsingBall(), 4);
    // The result is 7 + 3 = 10. A service that remembered its own earlier total of 40 would store
    // 43 and overwrite the outside change.
    config.AddCoin(3);
    EXPECT_EQ(config.GetCoin(), 10);
}

TEST_F(SavedProgress, PurchaseWritesLandTogetherInABatch) {
    auto& config = startConfig();
    config.AddCoin(500);
    {
        // The braces matter: the batch rolls back when it is destroyed without commit(), so the
        // coins return to 500 and the ball is gone only after the block ends.
        eng::PrefStore::Batch batch(*prefs);
        config.AddCoin(-300);
        config.AddBall(8);
        EXPECT_EQ(config.GetCoin(), 200) << "visible inside the batch";
        // Left uncommitted: both writes roll back.
    }
    EXPECT_EQ(config.GetCoin(), 500);
    EXPECT_FALSE(config.HasBall(8));
    {
        eng::PrefStore::Batch batch(*prefs);
        config.AddCoin(-300);
        config.AddBall(8);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(config.GetCoin(), 200);
    EXPECT_TRUE(config.HasBall(8));
}

}  // namespace
