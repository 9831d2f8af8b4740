// A phone kills the game whenever it likes. A writer killed in the middle of its writes
// must leave a sound file holding a value it had committed.
#include <map>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

namespace fs = std::filesystem;

enum WriterExit { kNotPersistent = 3, kSetFailed = 4, kPipeFailed = 5 };

// In the child: counts up from the stored value forever, reporting each value on the
// pipe only once setInt has returned, so every reported value is one it committed.
[[noreturn]] void runWriter(const fs::path& dir, int reportFd) {
    auto store = eng::openPrefStore(dir);
    if (!store->persistent()) _exit(kNotPersistent);
    for (int i = store->getInt("k") + 1;; ++i) {
        if (!store->setInt("k", i)) _exit(kSetFailed);
        if (write(reportFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(kPipeFailed);
    }
}

// The next reported value, or nullopt at end of file or after 10 s of silence.
std::optional<int> readReport(int fd) {
    int value = 0;
    size_t got = 0;
    while (got < sizeof value) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return std::nullopt;
        ssize_t n = read(fd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
        if (n <= 0) return std::nullopt;
        got += static_cast<size_t>(n);
    }
    return value;
}

TEST(PrefsCrash, KilledWriterLeavesASoundFileWithACommittedValue) {
    hr::test::TempDir dir;
    const fs::path file = dir.path() / eng::kPrefsFileName;
    // Several kills, each after a different number of writes, so they land at different
    // points of a transaction; each writer carries on from what the last one left.
    for (int reportsBeforeKill : {1, 37, 150, 401, 64}) {
        SCOPED_TRACE("killed after " + std::to_string(reportsBeforeKill) + " reports");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        close(fds[1]);

        int lastReported = 0;
        bool silent = false;
        for (int n = 0; n < reportsBeforeKill && !silent; ++n) {
            auto value = readReport(fds[0]);
            silent = !value;
            if (value) lastReported = *value;
        }
        kill(child, SIGKILL);
        // Values reported before the kill but not read yet are still in the pipe.
        while (auto value = readReport(fds[0]))
            lastReported = *value;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_FALSE(silent) << "the writer stopped reporting; exit status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself, status " << status;

        // The writer was at most one value past what it reported when it died.
        EXPECT_EQ(hr::test::integrityCheck(file), "ok");
        eng::LogCapture log;
        auto reopened = eng::openPrefStore(dir.path());
        ASSERT_TRUE(reopened->persistent());
        EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 0);
        const int found = reopened->getInt("k", -1);
        EXPECT_GE(found, lastReported);
        EXPECT_LE(found, lastReported + 1);
    }
}

// The game's kinds of write, in a fixed cycle, so the state after any number of them
// is known: a reward (coins read and added inside the write), a best score, the two
// settings switches in one batch, and a purchase (coins down and a ball owned at once).
using State = std::map<std::string, int>;

void gameWrite(eng::PrefStore& store, int i) {
    switch (i % 4) {
        case 0:
            store.update([](eng::PrefTxn& t) { t.setInt("Coin", t.getInt("Coin") + 10); });
            break;
        case 1:
            store.setInt("Best_Score", i);
            break;
        case 2: {
            eng::PrefStore::Batch batch(store);
            store.setInt("Audio", (i / 4) % 2);
            store.setInt("Music", (i / 4) % 2);
            batch.commit();
            break;
        }
        default:
            store.update([ball = "Ball_" + std::to_string(i / 4)](eng::PrefTxn& t) {
                t.setInt("Coin", t.getInt("Coin") - 3);
                t.setInt(ball, 1);
            });
    }
}

State stateAfter(int writes) {
    eng::MemoryPrefStore store;
    for (int i = 0; i < writes; ++i)
        gameWrite(store, i);
    State out;
    for (const auto& [key, value] : store.entries())
        out[key] = value;
    return out;
}

TEST(PrefsCrash, GameWritesKilledAtRandomLeaveAnAcknowledgedState) {
    std::mt19937 random(20261224);
    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
        const int reportsBeforeKill = std::uniform_int_distribution<int>(0, 60)(random);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed after " +
                     std::to_string(reportsBeforeKill) + " writes");
        hr::test::TempDir dir(hr::test::killTestBase());
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto store = eng::openPrefStore(dir.path());
            if (!store->persistent()) _exit(kNotPersistent);
            for (int i = 0;; ++i) {
                gameWrite(*store, i);
                if (store->pendingWrites() > 0) _exit(kSetFailed);
                const int done = i + 1;
                if (write(fds[1], &done, sizeof done) != static_cast<ssize_t>(sizeof done))
                    _exit(kPipeFailed);
            }
        }
        close(fds[1]);
        int acknowledged = 0;
        for (int n = 0; n < reportsBeforeKill; ++n) {
            auto value = readReport(fds[0]);
            ASSERT_TRUE(value) << "the writer stopped reporting";
            acknowledged = *value;
        }
        kill(child, SIGKILL);
        while (auto value = readReport(fds[0]))
            acknowledged = *value;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        const fs::path file = dir.path() / eng::kPrefsFileName;
        if (acknowledged == 0 && !fs::exists(file)) continue;  // killed before it began
        EXPECT_EQ(hr::test::integrityCheck(file), "ok");
        eng::LogCapture log;
        auto reopened = eng::openPrefStore(dir.path());
        ASSERT_TRUE(reopened->persistent());
        EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 0);
        State found;
        for (const auto& [key, value] : reopened->entries())
            found[key] = value;
        // Every acknowledged write, and at most the one in flight, all of it or none.
        const bool exact = found == stateAfter(acknowledged);
        EXPECT_TRUE(exact || found == stateAfter(acknowledged + 1))
            << "the file holds a state no sequence of whole writes gives";
    }
}

}  // namespace
