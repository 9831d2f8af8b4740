// The SQLite store itself: what is written is what the next run reads, one write is one
// transaction, and a batch is all or nothing, in memory and on disk alike.
#include "engine/io/sqlite_prefs.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/log.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

using hr::test::rawValue;
using hr::test::TempDir;
using Entries = std::vector<std::pair<std::string, int>>;

class SqlitePrefsTest : public ::testing::Test {
protected:
    std::unique_ptr<eng::PrefStore> open() {
        auto store = eng::openPrefStore(dir.path());
        EXPECT_TRUE(store->persistent()) << "fell back to " << store->location();
        return store;
    }
    std::filesystem::path file() const { return dir.path() / eng::kPrefsFileName; }

    TempDir dir;
};

TEST_F(SqlitePrefsTest, ValuesSurviveReopening) {
    const Entries written = {
        {"Coin", 150}, {"Min", INT_MIN}, {"Max", INT_MAX},
        {"", 7},       {"ключ", 3},      {std::string("a\0b", 3), 4},
        {"Ball_7", 0},
    };
    {
        auto store = open();
        EXPECT_EQ(store->location(), file().string());
        store->setInt("Coin", 1);  // overwritten below: the update path, not only insert
        for (const auto& [key, value] : written)
            EXPECT_TRUE(store->setInt(key, value)) << key;
        // A second store on the same folder, while the first is still open.
        EXPECT_EQ(open()->entries(), store->entries());
    }
    auto reopened = open();
    Entries expected = written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reopened->entries(), expected);
}

TEST_F(SqlitePrefsTest, ResetIsKeptAfterReopening) {
    {
        auto store = open();
        store->setInt("Coin", 5);
        store->setInt("Stage", 2);
        EXPECT_TRUE(store->deleteAll());
    }
    EXPECT_TRUE(open()->entries().empty());
}

// Durability that depends on the store being closed cleanly is no durability: each
// write must be committed before setInt returns, where another connection can see it.
TEST_F(SqlitePrefsTest, WriteOutsideBatchIsCommittedWhenItReturns) {
    auto store = open();
    store->setInt("Coin", 10);
    EXPECT_EQ(rawValue(file(), "Coin"), 10);
    store->setInt("Coin", 11);
    EXPECT_EQ(rawValue(file(), "Coin"), 11);
}

TEST_F(SqlitePrefsTest, CommittedBatchLandsBothValuesAtOnce) {
    {
        auto store = open();
        store->setInt("Coin", 500);
        eng::PrefStore::Batch batch(*store);
        store->setInt("Coin", 200);
        store->setInt("Ball_7", 1);
        EXPECT_EQ(store->getInt("Coin"), 200);  // the copy shows the batch at once
        EXPECT_EQ(rawValue(file(), "Coin"), 500) << "written before the commit";
        EXPECT_EQ(rawValue(file(), "Ball_7"), std::nullopt) << "written before the commit";
        EXPECT_TRUE(batch.commit());
        EXPECT_EQ(rawValue(file(), "Coin"), 200);
        EXPECT_EQ(rawValue(file(), "Ball_7"), 1);
    }
    auto reopened = open();
    EXPECT_EQ(reopened->getInt("Coin"), 200);
    EXPECT_EQ(reopened->getInt("Ball_7"), 1);
}

// Both ways a batch can fail to commit; each must leave memory and disk as before it.
struct RollbackCase {
    const char* name;
    bool nested;  // an inner batch is dropped, then the outer one tries to commit
};
void PrintTo(const RollbackCase& c, std::ostream* os) {
    *os << c.name;
}

class SqlitePrefsRollbackTest : public SqlitePrefsTest,
                                public ::testing::WithParamInterface<RollbackCase> {};

TEST_P(SqlitePrefsRollbackTest, LeavesMemoryAndDiskAsBefore) {
    {
        auto store = open();
        store->setInt("Coin", 500);
        {
            eng::PrefStore::Batch outer(*store);
            store->setInt("Coin", 200);
            if (GetParam().nested) {
                {
                    eng::PrefStore::Batch inner(*store);
                    store->setInt("Ball_7", 1);
                }
                EXPECT_FALSE(outer.commit()) << "a dropped inner batch spoils the outer one";
            } else {
                store->setInt("Ball_7", 1);
            }
        }
        EXPECT_EQ(store->getInt("Coin"), 500);
        EXPECT_FALSE(store->hasKey("Ball_7"));
        EXPECT_EQ(rawValue(file(), "Coin"), 500);
        EXPECT_EQ(rawValue(file(), "Ball_7"), std::nullopt);
        // The connection is usable again after the rollback.
        EXPECT_TRUE(store->setInt("Stage", 3));
    }
    auto reopened = open();
    EXPECT_EQ(reopened->entries(), (Entries{{"Coin", 500}, {"Stage", 3}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, SqlitePrefsRollbackTest,
                         ::testing::Values(RollbackCase{"DroppedUncommitted", false},
                                           RollbackCase{"NestedDropSpoilsOuter", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A batch that could not get the write lock (another copy of the game held it) is not
// stored, but it is not forgotten either: the game keeps showing it, and once the lock
// is free it lands whole, never one write at a time.
TEST_F(SqlitePrefsTest, BatchThatCouldNotGetTheLockLandsWholeLater) {
    auto other = open();
    auto store = open();
    store->setInt("Coin", 500);
    eng::LogCapture log;
    {
        auto held = std::make_optional<eng::PrefStore::Batch>(*other);
        other->setInt("Stage", 4);
        eng::PrefStore::Batch batch(*store);
        store->setInt("Coin", 200);
        store->setInt("Ball_7", 1);
        // The other batch takes the lock at its commit and holds it meanwhile.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_FALSE(batch.commit());
        EXPECT_EQ(store->pendingWrites(), 1u);
        EXPECT_EQ(store->problem(), eng::PrefProblem::Locked);
        EXPECT_EQ(store->getInt("Coin"), 200) << "the game keeps what it was told";
        EXPECT_EQ(store->getInt("Ball_7"), 1);
        EXPECT_EQ(rawValue(file(), "Coin"), 500);
        EXPECT_EQ(rawValue(file(), "Ball_7"), std::nullopt);
        EXPECT_FALSE(store->flush()) << "still locked";
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        EXPECT_TRUE(held->commit());
    }
    EXPECT_EQ(log.count("another process holds the save file locked", eng::LogLevel::Error), 1)
        << "said once, however often it is retried";
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->pendingWrites(), 0u);
    EXPECT_EQ(store->problem(), eng::PrefProblem::None);
    EXPECT_EQ(rawValue(file(), "Coin"), 200);
    EXPECT_EQ(rawValue(file(), "Ball_7"), 1);
    EXPECT_EQ(rawValue(file(), "Stage"), 4);
    EXPECT_EQ(store->getInt("Stage"), 4) << "the other process's write shows too";
    EXPECT_TRUE(store->setInt("Coin", 300));
    EXPECT_EQ(rawValue(file(), "Coin"), 300);
}

// Rows that setInt cannot have written (another tool, or a damaged value) read as 0 and
// stay present, so no default is written over them; one warning for the lot; a key that
// is not text cannot be asked for and is skipped; rewriting such a key works normally.
TEST_F(SqlitePrefsTest, StoredValuesThatAreNot32BitIntegersReadAsZero) {
    open()->setInt("Ok", 5);
    hr::test::rawExec(file(),
                      "INSERT INTO prefs VALUES ('Big', 2147483648), ('Small', -2147483649),"
                      " ('Text', 'abc'), ('Real', 1.5), ('Blob', x'01'), (x'4b', 9)");
    eng::LogCapture log;
    {
        auto store = open();
        EXPECT_EQ(
            store->entries(),
            (Entries{{"Big", 0}, {"Blob", 0}, {"Ok", 5}, {"Real", 0}, {"Small", 0}, {"Text", 0}}));
        EXPECT_TRUE(store->hasKey("Text"));
        EXPECT_EQ(store->getInt("Text", 1), 0) << "present, so the default is not taken";
        EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 1);
        EXPECT_TRUE(log.contains("6 stored value(s)", eng::LogLevel::Warning));
        EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 0);
        EXPECT_TRUE(store->setInt("Big", 3));
    }
    EXPECT_EQ(open()->getInt("Big"), 3);
}

}  // namespace
