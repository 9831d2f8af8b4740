/*
 * Checks a preference store that wraps another one and runs a callback after writes the inner
 * store has accepted. FlakyStore plays the inner store, whose writes fail while a shared flag is
 * set. Fixture joins the two and counts the callbacks, so the tests can compare that count with
 * the values held by the inner and the outer store.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/web/synced_prefs.hpp"

namespace {

using eng::PrefStore;
using eng::web::SyncedPrefStore;

// An inner store that can be told to fail its writes.
class FlakyStore final : public PrefStore {
public:
    explicit FlakyStore(bool* failing) : failing_(failing) { setLoaded({{"Coin", 40}}); }
    bool persistent() const override { return true; }
    std::string location() const override { return "flaky"; }

protected:
    // The flag is read at the time of the write, so a test can switch failure on halfway through.
    bool storeValue(std::string_view, int) override { return !*failing_; }
    bool storeClear() override { return !*failing_; }
    bool storeBegin() override { return true; }
    bool storeCommit() override { return !*failing_; }
    void storeRollback() override {}

private:
    bool* failing_;
};

struct Fixture {
    bool failing = false;
    int syncs = 0;
    FlakyStore* inner = nullptr;
    std::unique_ptr<SyncedPrefStore> store;
    Fixture() {
        auto flaky = std::make_unique<FlakyStore>(&failing);
        // The raw pointer is taken before the move, since flaky is empty afterwards.
        inner = flaky.get();
        // The callback holds this, so a Fixture must stay where it was built.
        store = std::make_unique<SyncedPrefStore>(std::move(flaky), [this] { ++syncs; });
    }
};

TEST(WebSyncedPrefs, StartsWithTheInnerStoresValuesAndSyncsAfterEachAcknowledgedWrite) {
    Fixture f;
    EXPECT_EQ(f.store->getInt("Coin"), 40);
    EXPECT_EQ(f.store->location(), "flaky");
    EXPECT_TRUE(f.store->setInt("Coin", 90));
    EXPECT_TRUE(f.store->setInt("Best_Score", 12));
    EXPECT_EQ(f.syncs, 2);
    EXPECT_EQ(f.inner->getInt("Coin"), 90);
    EXPECT_EQ(f.inner->getInt("Best_Score"), 12);
}

TEST(WebSyncedPrefs, AFailedWriteIsNotSynced) {
    Fixture f;
    f.failing = true;
    EXPECT_FALSE(f.store->setInt("Coin", 5));
    EXPECT_FALSE(f.store->deleteAll());
    EXPECT_EQ(f.syncs, 0);
}

TEST(WebSyncedPrefs, ABatchSyncsOnceWhenCommittedAndNotAtAllWhenRolledBack) {
    Fixture f;
    {
        PrefStore::Batch batch(*f.store);
        f.store->setInt("Coin", 10);
        f.store->setInt("Ball_3", 1);
        EXPECT_EQ(f.syncs, 0);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_EQ(f.syncs, 1);
    EXPECT_EQ(f.inner->getInt("Ball_3"), 1);
    {
        PrefStore::Batch batch(*f.store);
        f.store->setInt("Coin", 0);
        // Leaving the scope without commit() drops both values: Coin stays at 10.
        f.store->setInt("Ball_4", 1);
    }  // not committed
    EXPECT_EQ(f.syncs, 1);
    EXPECT_EQ(f.store->getInt("Coin"), 10);
    EXPECT_EQ(f.inner->getInt("Coin"), 10);
    EXPECT_FALSE(f.inner->hasKey("Ball_4"));
}

TEST(WebSyncedPrefs, AFailedCommitIsNotSyncedAndKeepsNeitherValue) {
    Fixture f;
    {
        PrefStore::Batch batch(*f.store);
        f.store->setInt("Coin", 1);
        // Set after the batch has taken the value, so it is the commit that fails and Coin returns
        // to 40.
        f.failing = true;
        EXPECT_FALSE(batch.commit());
    }
    EXPECT_EQ(f.syncs, 0);
    EXPECT_EQ(f.store->getInt("Coin"), 40);
}

TEST(WebSyncedPrefs, DeleteAllSyncs) {
    Fixture f;
    EXPECT_TRUE(f.store->deleteAll());
    EXPECT_EQ(f.syncs, 1);
    EXPECT_FALSE(f.inner->hasKey("Coin"));
}

}  // namespace
