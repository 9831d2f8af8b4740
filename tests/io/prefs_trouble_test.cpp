// The store when the world is against it: a full disk, a read-only file system, a file
// size limit, and a save file written by someone hostile. Progress is never lost, never
// reported saved when it was not, and lands once the trouble is over.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hr::test::rawExec;
using hr::test::rawValue;
using hr::test::TempDir;

// The sum is worked out inside the callback from the transaction's own value, so an update that is
// run again later adds num to whatever Coin is by then.
void addCoins(eng::PrefStore& store, int num) {
    store.update([num](eng::PrefTxn& txn) { txn.setInt("Coin", txn.getInt("Coin") + num); });
}

// A small tmpfs of our own, so "the disk is full" and "read-only" are real. Needs the
// right to mount (root); otherwise the test says why it is skipped.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        fs::create_directory(at_);
        if (::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0)
            mounted_ = true;
        else
            why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree even if a file on it is still open. It has to
        // go before the surrounding TempDir is removed, which is why the tests declare the disk
        // after the folder.
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    bool remount(bool readOnly) {
        // MS_REMOUNT changes the flags of the existing mount and keeps its files; a fresh mount
        // would start out empty.
        const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
        return ::mount("tmpfs", at_.c_str(), "tmpfs", flags, "size=256k") == 0;
    }
    // Takes every free byte; returns false if the disk never filled.
    bool fill() {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Flushing after each block makes a refused write show up at once in the stream state,
        // which ends the loop. The 1000 blocks of 4096 bytes come to about 4 MB against a 256k
        // disk, so the bound matters only if the limit is not enforced.
        for (int i = 0; i < 1000 && filler.write(block.data(), block.size()); ++i)
            filler.flush();
        return !filler;
    }
    void makeRoom() { fs::remove(at_ / "filler"); }

private:
    fs::path at_;
    bool mounted_ = false;
    std::string why_;
};

TEST(PrefsTrouble, FullDiskKeepsProgressSaysSoOnceAndSavesWhenSpaceReturns) {
    TempDir dir;
    SmallDisk disk(dir.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
    const fs::path data = dir.path() / "disk";
    const fs::path file = data / eng::kPrefsFileName;
    auto store = eng::openPrefStore(data);
    // A zero interval keeps the test from having to wait for a retry to fall due.
    store->setRetryInterval(std::chrono::milliseconds(0));
    ASSERT_TRUE(store->persistent());
    ASSERT_TRUE(store->setInt("Coin", 100));
    ASSERT_TRUE(disk.fill());

    eng::LogCapture log;
    int pending = 0;
    // Coin ends at 100 + 2000 * 10 = 20100. Every hundredth frame also adds a new key, Stage_0 to
    // Stage_1900, so the store needs room for new rows and not just for changed numbers.
    for (int frame = 0; frame < 2000; ++frame) {
        addCoins(*store, 10);
        if (frame % 100 == 0) store->setInt("Stage_" + std::to_string(frame), frame);
        store->poll();
        pending += store->pendingWrites() > 0;
    }
    EXPECT_GT(pending, 0) << "the disk never refused a write";
    EXPECT_EQ(store->getInt("Coin"), 20100) << "the game keeps every reward";
    EXPECT_EQ(store->problem(), eng::PrefProblem::DiskFull);
    EXPECT_EQ(log.count("the disk is full", eng::LogLevel::Error), 1) << "said once";

    // Another start while the disk is full reads what is there and plays.
    {
        eng::LogCapture quiet;
        auto second = eng::openPrefStore(data);
        // A lower bound, because only the 100 saved before the disk filled is sure to be in the
        // file; later rewards may still be waiting in the first store.
        EXPECT_GE(second->getInt("Coin"), 100);
    }

    disk.makeRoom();
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->problem(), eng::PrefProblem::None);
    EXPECT_EQ(rawValue(file, "Coin"), 20100);
    // Frame 1900 is the last to add a key, so this row shows that the end of the queue arrived
    // too.
    EXPECT_EQ(rawValue(file, "Stage_1900"), 1900);
    EXPECT_EQ(log.count("again", eng::LogLevel::Info), 1);
    store.reset();
    EXPECT_EQ(hr::test::integrityCheck(file), "ok");
}

TEST(PrefsTrouble, ReadOnlyFileSystemShowsTheSavedValuesAndSavesOnceWritable) {
    TempDir dir;
    SmallDisk disk(dir.path() / "disk");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why() << ")";
    const fs::path data = dir.path() / "disk";
    // The temporary store is destroyed at the end of this statement. A file still open for writing
    // would make the read-only remount fail as busy.
    eng::openPrefStore(data)->setInt("Coin", 77);
    ASSERT_TRUE(disk.remount(true));

    eng::LogCapture log;
    auto store = eng::openPrefStore(data);
    store->setRetryInterval(std::chrono::milliseconds(0));
    EXPECT_EQ(store->getInt("Coin"), 77) << "read without writing anything";
    EXPECT_FALSE(store->persistent());
    addCoins(*store, 5);
    // The write is refused, yet the next line reads 77 + 5 = 82 from memory.
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getInt("Coin"), 82);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 1) << "one line says it all";

    ASSERT_TRUE(disk.remount(false));
    // The same store object has to recover here, without being opened again: persistent() turns
    // from false to true.
    EXPECT_TRUE(store->flush());
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(rawValue(data / eng::kPrefsFileName, "Coin"), 82);
}

// ulimit -f: the write that crosses the limit fails like a full disk instead of the
// signal killing the game.
TEST(PrefsTrouble, FileSizeLimitIsAFailedWriteNotADeath) {
    TempDir dir;
    // The limit holds for a whole process and stays in force, so it is set in a child. The child
    // reports through its exit code, a different one for each step, since a gtest failure recorded
    // there would not reach the parent. _exit also skips destructors, so the child's copy of dir
    // does not delete the folder the parent checks afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = eng::openPrefStore(dir.path());
        if (!store->persistent()) _exit(3);
        const rlimit limit{64 << 10, 64 << 10};
        // 64 << 10 is 65536 bytes for each file. It is set after the store is open, so start-up
        // itself is not limited.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        const std::string pad(400, 'k');
        // 400 keys of 401 to 403 characters make over 160000 bytes, more than twice the limit, so
        // some writes must be refused.
        for (int i = 0; i < 400; ++i)
            store->setInt(pad + std::to_string(i), i);
        if (store->pendingWrites() == 0) _exit(5);
        // The last key written must be readable whether or not it reached the file.
        if (store->getInt(pad + "399") != 399) _exit(6);
        if (store->problem() != eng::PrefProblem::TooLarge)
            _exit(10 + static_cast<int>(store->problem()));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Going over the limit raises SIGXFSZ, which kills a process that does not handle it. This
    // comes first because WEXITSTATUS means something only after a normal exit.
    ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child left without closing its store, so this opens the file as an abrupt end leaves it.
    EXPECT_EQ(hr::test::integrityCheck(dir.path() / eng::kPrefsFileName), "ok");
}

// Save files someone else wrote. None of their code may run.
struct HostileCase {
    const char* name;
    const char* sql;  // run on a store holding Coin=40 and Ball_2=1
    // Whether the file is expected to be moved to a ".corrupt-" name, with one error line, or used
    // where it is.
    bool setAside;
};

// The planted SQL would fire at different moments: when a row is updated, when one is inserted, on
// an insert into a view, or, for the index, when a row is written and its expression is worked
// out. ForeignTable merely adds a table beside prefs, so that file stays in place.
const HostileCase kHostileCases[] = {
    {"TriggerOnUpdate",
     "CREATE TRIGGER evil AFTER UPDATE ON prefs BEGIN "
     "INSERT OR REPLACE INTO prefs VALUES ('Hacked', 1); END",
     true},
    {"TriggerOnInsert",
     "CREATE TRIGGER evil AFTER INSERT ON prefs BEGIN "
     "UPDATE prefs SET value = 0 WHERE key = 'Coin'; END",
     true},
    {"ViewAndInsteadTrigger",
     "CREATE VIEW v AS SELECT * FROM prefs; CREATE TRIGGER evil INSTEAD OF INSERT ON v "
     "BEGIN DELETE FROM prefs; END",
     true},
    {"ExpressionIndex", "CREATE INDEX evil ON prefs(abs(value) + length(key))", true},
    {"ForeignTable", "CREATE TABLE other(x); INSERT INTO other VALUES (zeroblob(100000))", false},
    {"HugeValue", "INSERT INTO prefs VALUES ('Huge', zeroblob(3000000) || 'x')", true},
    {"HugeKey", "INSERT INTO prefs VALUES (CAST(zeroblob(3000000) AS TEXT) || 'k', 5)", true},
};

class HostileSaveTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileSaveTest, IsOpenedWithoutRunningItsCode) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefsFileName;
    {
        auto store = eng::openPrefStore(dir.path());
        store->setInt("Coin", 40);
        store->setInt("Ball_2", 1);
    }
    rawExec(file, GetParam().sql);
    eng::LogCapture log;
    {
        auto store = eng::openPrefStore(dir.path());
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->getInt("Coin"), 40);
        EXPECT_EQ(store->getInt("Ball_2"), 1);
        EXPECT_FALSE(store->hasKey("Huge"));
        // Coin already exists and Ball_3 does not, so both a changed and a new row are written.
        // The order matters too: an insert trigger firing on Ball_3 would set the fresh 41 back to
        // 0, which the raw read below would show.
        EXPECT_TRUE(store->setInt("Coin", 41));
        EXPECT_TRUE(store->setInt("Ball_3", 1));
    }
    EXPECT_EQ(rawValue(file, "Hacked"), std::nullopt) << "a trigger ran";
    EXPECT_EQ(rawValue(file, "Coin"), 41) << "a trigger ran";
    EXPECT_EQ(rawValue(file, "Ball_2"), 1);
    bool aside = false;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        aside = aside || entry.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(aside, GetParam().setAside);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), GetParam().setAside ? 1 : 0);
    EXPECT_EQ(hr::test::integrityCheck(file), "ok");
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, HostileSaveTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
