// A phone kills the game whenever it likes. A writer killed in the middle of its writes
// must leave a sound file holding a value it had committed.
#include <optional>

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

}  // namespace
