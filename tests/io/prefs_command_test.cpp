// `hooprush prefs`: what a tester types, what they see, and what ends up stored.
#include "app/prefs_command.hpp"

#include <climits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

using Entries = std::vector<std::pair<std::string, int>>;

// One row: the store is filled from `before`, the command runs once with `args`, then exit code,
// both streams and stored entries are compared. In the rows, 1 means the asked-for key is not set
// and 2 means the words themselves were refused. `before` and `after` are ordered vectors, so
// pairs in `after` must stand in the order `entries()` returns them.
struct CommandCase {
    std::vector<std::string> args;
    Entries before;
    int exitCode;
    std::string out;          // exactly
    std::string errContains;  // empty: nothing on err
    Entries after;
};

// Refused commands use this as both `before` and `after`, which is how a row shows that nothing
// was touched. It must stay above `kCases`, whose rows copy it during initialisation.
const Entries kTwo = {{"Ball_7", 1}, {"Coin", 150}};

// The number rows sit on the edges of int: 2147483647 is stored, 2147483648 is refused rather than
// wrapped or clamped. A leading plus or zeros are accepted but not echoed, so "007" prints as 7.
// Successful `set` and `reset` also expect "not being saved" because these rows run on a memory
// store; `list` and `get` change nothing and must stay silent on err.
const CommandCase kCases[] = {
    {{"list"}, {}, 0, "(no saved values)\n", "", {}},
    {{"list"}, kTwo, 0, "Ball_7=1\nCoin=150\n", "", kTwo},
    {{"get", "Coin"}, kTwo, 0, "150\n", "", kTwo},
    {{"get", "Stage"}, kTwo, 1, "", "Stage is not set", kTwo},
    {{"set", "Stage", "3"}, {}, 0, "Stage=3 (new)\n", "not being saved", {{"Stage", 3}}},
    {{"set", "Coin", "-20"},
     kTwo,
     0,
     "Coin=-20 (was 150)\n",
     "not being saved",
     {{"Ball_7", 1}, {"Coin", -20}}},
    {{"set", "Min", "-2147483648"},
     {},
     0,
     "Min=-2147483648 (new)\n",
     "not being saved",
     {{"Min", INT_MIN}}},
    {{"set", "Max", "+2147483647"},
     {},
     0,
     "Max=2147483647 (new)\n",
     "not being saved",
     {{"Max", INT_MAX}}},
    {{"set", "Zero", "007"}, {}, 0, "Zero=7 (new)\n", "not being saved", {{"Zero", 7}}},
    {{"set", "Coin", "12a"}, kTwo, 2, "", "'12a' is not a whole number", kTwo},
    {{"set", "Coin", "2147483648"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", "-2147483649"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", "99999999999999999999999"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", ""}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", " 5"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", "0x10"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", "-"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "Coin", "1.0"}, kTwo, 2, "", "is not a whole number", kTwo},
    {{"set", "", "5"}, kTwo, 2, "", "key must not be empty", kTwo},
    {{"reset"}, kTwo, 0, "removed 2 saved values\n", "not being saved", {}},
    {{"reset"}, {{"Coin", 1}}, 0, "removed 1 saved value\n", "not being saved", {}},
    {{"reset"}, {}, 0, "removed 0 saved values\n", "not being saved", {}},
    {{}, kTwo, 2, "", "usage:", kTwo},
    {{"frobnicate"}, kTwo, 2, "", "usage:", kTwo},
    {{"get"}, kTwo, 2, "", "usage:", kTwo},
    {{"set", "Coin"}, kTwo, 2, "", "usage:", kTwo},
    {{"list", "extra"}, kTwo, 2, "", "usage:", kTwo},
    {{"reset", "now"}, kTwo, 2, "", "usage:", kTwo},
};

// Quotes each word so that empty and blank arguments show up in a failure trace: {"set", "Coin", "
// 5"} becomes prefs 'set' 'Coin' ' 5'.
std::string joined(const std::vector<std::string>& args) {
    std::string s = "prefs";
    for (const auto& a : args)
        s += " '" + a + "'";
    return s;
}

TEST(PrefsCommand, DoesWhatItSaysAndRefusesBadInput) {
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE(joined(c.args));
        eng::MemoryPrefStore store;
        for (const auto& [key, value] : c.before)
            store.setInt(key, value);
        std::ostringstream out, err;
        EXPECT_EQ(hr::runPrefsCommand(store, c.args, out, err), c.exitCode);
        EXPECT_EQ(out.str(), c.out);
        // Searching for an empty string succeeds in any text, so a row that expects silence needs
        // the exact comparison instead.
        if (c.errContains.empty())
            EXPECT_EQ(err.str(), "");
        else
            EXPECT_NE(err.str().find(c.errContains), std::string::npos) << err.str();
        EXPECT_EQ(store.entries(), c.after);
    }
}

// On the real store a change lasts beyond the command, and nothing warns about it.
TEST(PrefsCommand, SetAndResetLastOnTheSavedStore) {
    hr::test::TempDir dir;
    // Each call opens its own store and closes it on return, so a value seen by the next call must
    // have come from the file and not from memory.
    auto run = [&](std::vector<std::string> args, std::string& outText) {
        auto store = eng::openPrefStore(dir.path());
        std::ostringstream out, err;
        int code = hr::runPrefsCommand(*store, args, out, err);
        EXPECT_EQ(err.str(), "");
        outText = out.str();
        return code;
    };
    std::string out;
    EXPECT_EQ(run({"set", "Coin", "250"}, out), 0);
    EXPECT_EQ(run({"get", "Coin"}, out), 0);
    EXPECT_EQ(out, "250\n");
    EXPECT_EQ(run({"reset"}, out), 0);
    EXPECT_EQ(run({"list"}, out), 0);
    EXPECT_EQ(out, "(no saved values)\n");
}

// A running game holding the file's write lock for longer than the command waits: the
// command says it changed nothing, exits 1, and indeed changes nothing, not even later
// when its store closes and the lock is free.
TEST(PrefsCommand, SetWhileTheFileStaysLockedChangesNothing) {
    hr::test::TempDir dir;
    const auto file = dir.path() / eng::kPrefsFileName;
    // The temporary store is destroyed at the end of this statement, so 70 is on file and the
    // store is closed before the second connection takes its lock.
    eng::openPrefStore(dir.path())->setInt("Coin", 70);
    sqlite3* game = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &game), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without writing anything; a plain BEGIN would wait
    // for the first statement and leave the command free to write.
    ASSERT_EQ(sqlite3_exec(game, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::ostringstream out, err;
    {
        eng::LogCapture quiet;
        auto store = eng::openPrefStore(dir.path());
        EXPECT_EQ(hr::runPrefsCommand(*store, {"set", "Coin", "5"}, out, err), 1);
        EXPECT_EQ(store->getInt("Coin"), 70);
        // Frees the lock while the store is still open, so a write it had held back could still go
        // through when the block ends. The raw read at the end of the test would then find 5
        // instead of 70.
        sqlite3_exec(game, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(game);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("locked"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing was changed"), std::string::npos) << err.str();
    EXPECT_EQ(hr::test::rawValue(file, "Coin"), 70);
}

// Looking at a damaged store shows what can be read and leaves the file as it is; the
// repair is the next start's business.
TEST(PrefsCommand, ListOnADamagedStoreChangesNothing) {
    hr::test::TempDir dir;
    const auto file = dir.path() / eng::kPrefsFileName;
    {
        auto store = eng::openPrefStore(dir.path());
        store->setInt("Coin", 70);
    }
    std::string bytes = hr::test::readFile(file);
    bytes.resize(bytes.size() - 1);  // shorter than its header says
    hr::test::writeFile(file, bytes);
    eng::LogCapture log;
    std::ostringstream out, err;
    auto store = eng::openPrefStoreToRead(dir.path());
    EXPECT_EQ(hr::runPrefsCommand(*store, {"list"}, out, err), 0);
    EXPECT_EQ(out.str(), "Coin=70\n");
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(hr::test::readFile(file) == bytes);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
    std::ostringstream setOut, setErr;
    EXPECT_EQ(hr::runPrefsCommand(*store, {"set", "Coin", "1"}, setOut, setErr), 1)
        << "a store opened to look refuses writes";
}

// A store whose backend refuses every write, as a full disk would.
class RefusingStore final : public eng::PrefStore {
public:
    // Claims to be persistent, so the command cannot put the failure down to a memory-only store
    // and has to notice the refused write itself.
    bool persistent() const override { return true; }
    std::string location() const override { return "/full/disk/prefs.sqlite3"; }

protected:
    bool storeValue(std::string_view, int) override { return false; }
    bool storeClear() override { return false; }
    // The one hook that reports a reason, through `writeFailed`, before it returns false.
    bool storeBegin() override {
        writeFailed(eng::PrefProblem::DiskFull, "no space left on device");
        return false;
    }

    bool storeCommit() override { return false; }
    void storeRollback() override {}
};

TEST(PrefsCommand, SaysSoWhenTheStoreCannotSave) {
    // The vector type is spelled out because a range-for cannot deduce an element type from nested
    // braces.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"set", "Coin", "5"}, std::vector<std::string>{"reset"}}) {
        SCOPED_TRACE(joined(args));
        RefusingStore store;
        std::ostringstream out, err;
        EXPECT_EQ(hr::runPrefsCommand(store, args, out, err), 1);
        // Nothing may appear on out, or a script reading it could take the failed write for a
        // success.
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("could not"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(store.location()), std::string::npos) << err.str();
    }
}

}  // namespace
