// The repair of a damaged store, killed at each of its system calls in turn (strace's
// fault injection): after every kill the next start finds a sound store holding every
// value the repair would have kept, never an empty one; and a command that only looks
// never changes the file at all.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hr::test::readFile;
using hr::test::TempDir;
using hr::test::writeFile;
using Values = std::map<std::string, int>;

// The calls that change files or their names, and the opens and locks around them.
const char* const kKillable[] = {"openat", "pwrite64", "write",     "fsync", "fdatasync",
                                 "rename", "renameat", "renameat2", "link",  "linkat",
                                 "unlink", "unlinkat", "ftruncate", "fcntl"};
constexpr size_t kMaxRunsPerCommand = 160;

bool straceWorks() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

std::string killableList() {
    std::string s;
    for (const char* name : kKillable)
        s += (s.empty() ? "" : ",") + std::string(name);
    return s;
}

// Runs the probe under strace; returns the trace.
std::string traced(const fs::path& dir, const std::string& words, const std::string& inject,
                   const fs::path& scratch) {
    const fs::path trace = scratch / "trace.txt";
    std::string cmd = "strace -qq -o '" + trace.string() + "' -e trace=" + killableList();
    if (!inject.empty()) cmd += " -e inject=" + inject;
    cmd += " '" PREFS_PROBE "' '" + dir.string() + "' " + words + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    (void)status;  // killed or not, the trace says what happened
    return readFile(trace);
}

struct Call {
    std::string name;
    int occurrence;  // 1-based among calls of that name
};

// The calls after the first one that touches `dir`: the dynamic loader's own opens are
// not worth killing.
std::vector<Call> callsOf(const std::string& trace, const fs::path& dir) {
    std::vector<Call> calls;
    std::map<std::string, int> seen;
    bool started = false;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const size_t paren = line.find('(');
        if (paren == std::string::npos || line.starts_with("+++") || line.starts_with("---"))
            continue;
        const std::string name = line.substr(0, paren);
        const int n = ++seen[name];
        started = started || line.find(dir.string()) != std::string::npos;
        if (started) calls.push_back({name, n});
    }
    return calls;
}

Values valuesOf(const eng::PrefStore& store) {
    Values out;
    for (const auto& [key, value] : store.entries())
        out[key] = value;
    return out;
}

// A store of kValues values with one bad page in the middle of its table.
constexpr int kValues = 1000;
void makeDamaged(const fs::path& dir) {
    {
        auto store = eng::openPrefStore(dir);
        eng::PrefStore::Batch batch(*store);
        for (int i = 0; i < kValues; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "key%04d", i);
            store->setInt(key, i * 7 - 1000);
        }
        ASSERT_TRUE(batch.commit());
    }
    const fs::path file = dir / eng::kPrefsFileName;
    std::string db = readFile(file);
    const unsigned size =
        (static_cast<unsigned char>(db[16]) << 8) | static_cast<unsigned char>(db[17]);
    std::vector<size_t> leaves;
    for (size_t page = 1; (page + 1) * size <= db.size(); ++page)
        if (db[page * size] == 0x0d) leaves.push_back(page);
    ASSERT_GE(leaves.size(), 3u);
    const size_t bad = leaves[leaves.size() / 2];
    db.replace(bad * size, size, std::string(size, '\xaa'));
    writeFile(file, db);
}

void copyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from))
        fs::copy_file(entry.path(), to / entry.path().filename());
}

class PrefsKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!straceWorks())
            GTEST_SKIP() << "strace is missing or may not trace here (scripts/setup installs it)";
        makeDamaged(damaged());
        if (HasFatalFailure()) return;
        // What an uninterrupted repair keeps: every later start must show at least this.
        const fs::path clean = scratch.path() / "clean";
        copyFolder(damaged(), clean);
        eng::LogCapture quiet;
        kept_ = valuesOf(*eng::openPrefStore(clean));
        ASSERT_GT(kept_.size(), size_t{kValues} / 2);
        ASSERT_LT(kept_.size(), size_t{kValues}) << "the damage should have cost some values";
    }
    fs::path damaged() const { return scratch.path() / "damaged"; }

    // Every call of the command in turn (spread evenly when there are many), each in a
    // fresh copy of the damaged folder; `check` looks at what the kill left.
    template <typename Check>
    void killAtEachCall(const std::string& words, Check check) {
        const fs::path dry = scratch.path() / "dry";
        copyFolder(damaged(), dry);
        const std::vector<Call> calls = callsOf(traced(dry, words, "", scratch.path()), dry);
        ASSERT_GE(calls.size(), 5u) << "the trace saw no work on the folder";
        const size_t step = (calls.size() + kMaxRunsPerCommand - 1) / kMaxRunsPerCommand;
        int runs = 0;
        for (size_t i = 0; i < calls.size(); i += step) {
            const Call& call = calls[i];
            const std::string at = call.name + " #" + std::to_string(call.occurrence);
            SCOPED_TRACE("killed at " + at);
            const fs::path dir = scratch.path() / ("run" + std::to_string(i));
            copyFolder(damaged(), dir);
            const std::string trace = traced(
                dir, words, call.name + ":signal=KILL:when=" + std::to_string(call.occurrence),
                scratch.path());
            ASSERT_NE(trace.find("+++ killed by SIGKILL +++"), std::string::npos)
                << "the kill did not happen";
            check(dir);
            ++runs;
            fs::remove_all(dir);
            if (HasFatalFailure()) return;
        }
        RecordProperty("kills", runs);
        EXPECT_GE(runs, 5);
    }

    TempDir scratch{hr::test::killTestBase()};
    Values kept_;
};

TEST_F(PrefsKillTest, RepairKilledAnywhereNeverLosesTheReadableValues) {
    killAtEachCall("set Probe 1", [&](const fs::path& dir) {
        const fs::path file = dir / eng::kPrefsFileName;
        // Whatever sits in the store's place is the damaged original or a complete fresh
        // file: a sound file there holds every kept value.
        if (hr::test::integrityCheck(file) == "ok") {
            for (const auto& [key, value] : kept_)
                ASSERT_EQ(hr::test::rawValue(file, key), value) << key;
        }
        eng::LogCapture log;
        auto next = eng::openPrefStore(dir);
        ASSERT_TRUE(next->persistent());
        Values found = valuesOf(*next);
        const auto probe = found.find("Probe");
        if (probe != found.end()) {
            EXPECT_EQ(probe->second, 1);
            found.erase(probe);
        }
        EXPECT_EQ(found, kept_);
        EXPECT_EQ(hr::test::integrityCheck(file), "ok");
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.ready"));
        EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.building"));
    });
}

TEST_F(PrefsKillTest, LookingNeverChangesTheStoreWhereverItIsKilled) {
    const std::string before = readFile(damaged() / eng::kPrefsFileName);
    killAtEachCall("list", [&](const fs::path& dir) {
        EXPECT_TRUE(readFile(dir / eng::kPrefsFileName) == before) << "the file changed";
        for (const auto& entry : fs::directory_iterator(dir))
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
                << entry.path();
    });
}

}  // namespace
