// Read-modify-write between processes: two copies of the game on one data folder, or a
// `hooprush prefs set` beside a running game, must never lose each other's updates.
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hr::test::rawValue;
using hr::test::TempDir;

void addCoins(eng::PrefStore& store, int num) {
    store.update([num](eng::PrefTxn& txn) { txn.setInt("Coin", txn.getInt("Coin") + num); });
}

// Another process holding the write lock, as a shell's sqlite3 or a second game would.
class LockHolder {
public:
    explicit LockHolder(const fs::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);
    }
    ~LockHolder() {
        release();
        sqlite3_close(db_);
    }
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    void release() {
        if (!sqlite3_get_autocommit(db_)) {
            EXPECT_EQ(exec("COMMIT"), SQLITE_OK);
        }
    }

private:
    sqlite3* db_ = nullptr;
};

class PrefsUpdateTest : public ::testing::Test {
protected:
    std::unique_ptr<eng::PrefStore> open() {
        auto store = eng::openPrefStore(dir.path());
        EXPECT_TRUE(store->persistent()) << "fell back to " << store->location();
        store->setRetryInterval(std::chrono::milliseconds(0));
        return store;
    }
    fs::path file() const { return dir.path() / eng::kPrefsFileName; }
    TempDir dir;
};

// Each store's copy is stale when it writes: the update still starts from the file.
TEST_F(PrefsUpdateTest, UpdatesFromTwoStoresOnOneFileAddUp) {
    auto a = open();
    auto b = open();
    a->setInt("Coin", 100);
    EXPECT_EQ(b->getInt("Coin"), 0) << "b has not looked yet";
    for (int reward : {10, 20, 30})
        addCoins(reward == 20 ? *b : *a, reward);
    EXPECT_EQ(rawValue(file(), "Coin"), 160);
    EXPECT_EQ(b->getInt("Coin"), 130) << "b started from the 110 in the file";
    a->poll();
    b->poll();
    EXPECT_EQ(a->getInt("Coin"), 160);
    EXPECT_EQ(b->getInt("Coin"), 160) << "poll takes in the other's commit";
}

TEST_F(PrefsUpdateTest, AbortedUpdateWritesNothing) {
    auto store = open();
    store->setInt("Coin", 50);
    auto buy = [](int price) {
        return [price](eng::PrefTxn& txn) {
            const int coins = txn.getInt("Coin");
            if (coins < price) return txn.abort();
            txn.setInt("Coin", coins - price);
            txn.setInt("Ball_3", 1);
        };
    };
    EXPECT_EQ(store->update(buy(80)), eng::PrefWrite::Aborted);
    EXPECT_EQ(rawValue(file(), "Ball_3"), std::nullopt);
    EXPECT_FALSE(store->hasKey("Ball_3"));
    EXPECT_EQ(store->update(buy(30)), eng::PrefWrite::Stored);
    EXPECT_EQ(rawValue(file(), "Coin"), 20);
    EXPECT_EQ(rawValue(file(), "Ball_3"), 1);
    EXPECT_EQ(store->getInt("Coin"), 20);
}

// While another process holds the lock, updates wait in order and show at once; once it
// lets go they are replayed on what that process wrote, not on our old copy.
TEST_F(PrefsUpdateTest, QueuedUpdatesReplayInOrderOnTheCurrentValue) {
    auto store = open();
    store->setInt("Coin", 100);
    eng::LogCapture log;
    {
        LockHolder other(file());
        addCoins(*store, 10);
        store->update([](eng::PrefTxn& txn) {
            txn.setInt("Doubled", txn.getInt("Coin") * 2);  // sees the +10 before it
        });
        addCoins(*store, 20);
        EXPECT_EQ(store->pendingWrites(), 3u);
        EXPECT_EQ(store->getInt("Coin"), 130);
        EXPECT_EQ(store->getInt("Doubled"), 220);
        EXPECT_EQ(other.exec("UPDATE prefs SET value = 1000 WHERE key = 'Coin'"), SQLITE_OK);
        store->poll();  // may not wait for the lock
        EXPECT_EQ(store->pendingWrites(), 3u);
    }
    store->poll();
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_EQ(rawValue(file(), "Coin"), 1030);
    EXPECT_EQ(rawValue(file(), "Doubled"), 2020);
    EXPECT_EQ(store->getInt("Coin"), 1030);
    EXPECT_EQ(log.count("not being saved", eng::LogLevel::Error), 1);
    EXPECT_EQ(log.count("saving to", eng::LogLevel::Info), 1);
}

// A commit by someone else while we have writes waiting: the copy shows their value with
// ours applied on top, before anything of ours is stored.
TEST_F(PrefsUpdateTest, PollShowsOtherCommitsUnderQueuedWrites) {
    auto store = open();
    store->setInt("Coin", 5);
    {
        LockHolder other(file());
        addCoins(*store, 1);
        EXPECT_EQ(other.exec("UPDATE prefs SET value = 40 WHERE key = 'Coin'"), SQLITE_OK);
        EXPECT_EQ(other.exec("INSERT INTO prefs VALUES ('Best_Score', 77)"), SQLITE_OK);
        other.release();
        LockHolder again(file());  // committed, but locked once more
        store->poll();
        EXPECT_EQ(store->pendingWrites(), 1u);
        EXPECT_EQ(store->getInt("Coin"), 41);
        EXPECT_EQ(store->getInt("Best_Score"), 77);
    }
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(rawValue(file(), "Coin"), 41);
}

// The real thing: two processes adding one coin at a time, as fast as they can.
TEST_F(PrefsUpdateTest, TwoProcessesAddingCoinsGetTheExactSum) {
    constexpr int kAddsEach = 1500;
    open()->setInt("Coin", 0);
    pid_t children[2];
    for (pid_t& child : children) {
        child = fork();
        ASSERT_GE(child, 0);
        if (child != 0) continue;
        int code = 0;
        {
            auto store = eng::openPrefStore(dir.path());
            if (!store->persistent()) _exit(3);
            store->setRetryInterval(std::chrono::milliseconds(0));
            for (int i = 0; i < kAddsEach; ++i) {
                addCoins(*store, 1);
                store->poll();
            }
            store->setLockWait(std::chrono::seconds(30));
            if (!store->flush()) code = 4;
        }
        _exit(code);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_EQ(rawValue(file(), "Coin"), 2 * kAddsEach);
    EXPECT_EQ(hr::test::integrityCheck(file()), "ok");
}

}  // namespace
