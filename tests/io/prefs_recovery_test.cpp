// Start-up with a damaged file or a folder we cannot write: play always goes on, nothing
// readable is lost, the damaged bytes are kept aside, and one error line says so.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "tests/io/prefs_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using hr::test::readFile;
using hr::test::TempDir;
using hr::test::writeFile;
using Saved = std::map<std::string, int>;

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xff);
    return out;
}

// A real store file of `count` keys (several pages), closed so it is a single file.
Saved makeStore(const fs::path& dir, int count) {
    Saved saved;
    auto store = eng::openPrefStore(dir);
    eng::PrefStore::Batch batch(*store);
    for (int i = 0; i < count; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "key%04d", i);
        store->setInt(key, i * 7 - 1000);
        saved[key] = i * 7 - 1000;
    }
    EXPECT_TRUE(batch.commit());
    return saved;
}

unsigned pageSize(const std::string& db) {
    unsigned size = (static_cast<unsigned char>(db[16]) << 8) | static_cast<unsigned char>(db[17]);
    return size == 1 ? 65536 : size;
}

// The table's leaf pages (b-tree page type 13), in file order.
std::vector<size_t> tableLeafPages(const std::string& db) {
    const unsigned size = pageSize(db);
    std::vector<size_t> pages;
    for (size_t page = 0; (page + 1) * size <= db.size(); ++page) {
        const size_t header = page * size + (page == 0 ? 100 : 0);
        if (db[header] == 0x0d) pages.push_back(page);
    }
    return pages;
}

std::vector<fs::path> setAsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string errorLine(const eng::LogCapture& log) {
    for (const auto& line : log.lines())
        if (line.level >= eng::LogLevel::Error) return line.text;
    return {};
}

std::string quoted(const fs::path& path) {
    std::string out(1, '\'');
    out += path.string();
    out += '\'';
    return out;
}

struct DamageCase {
    const char* name;
    // Leaves a damaged prefs.sqlite3 (and maybe companions) in the folder; returns what
    // the file held before the damage, for checking what is kept.
    std::function<Saved(const fs::path& dir)> damage;
    std::vector<std::string> companions;  // left by the damage; must move with the file
    size_t minKept = 0;                   // values that must survive the salvage
};
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

const DamageCase kDamageCases[] = {
    {"RandomBytes",
     [](const fs::path& dir) {
         writeFile(dir / eng::kPrefsFileName, randomBytes(8192, 1));
         return Saved{};
     },
     {}},
    {"ValidHeaderGarbageBody",
     [](const fs::path& dir) {
         Saved saved = makeStore(dir, 50);
         std::string db = readFile(dir / eng::kPrefsFileName);
         db.replace(100, db.size() - 100, randomBytes(db.size() - 100, 2));
         writeFile(dir / eng::kPrefsFileName, db);
         return saved;
     },
     {}},
    {"TruncatedDatabase",
     [](const fs::path& dir) {
         Saved saved = makeStore(dir, 2000);
         fs::resize_file(dir / eng::kPrefsFileName, fs::file_size(dir / eng::kPrefsFileName) / 2);
         return saved;
     },
     {},
     500},  // the first half of the pages is intact
    {"GarbageWithLeftoverWalAndShm",
     [](const fs::path& dir) {
         const fs::path file = dir / eng::kPrefsFileName;
         writeFile(file, randomBytes(4096, 3));
         writeFile(file.string() + "-wal", randomBytes(4096, 4));
         writeFile(file.string() + "-shm", randomBytes(32768, 5));
         return Saved{};
     },
     {"-wal", "-shm"}},
    {"AnotherProgramsTable",
     [](const fs::path& dir) {
         hr::test::rawExec(dir / eng::kPrefsFileName,
                           "CREATE TABLE prefs(name TEXT, amount INTEGER);"
                           "INSERT INTO prefs VALUES ('Coin', 3)");
         return Saved{};
     },
     {}},
};

class DamagedPrefsTest : public ::testing::TestWithParam<DamageCase> {
protected:
    TempDir dir;
};

TEST_P(DamagedPrefsTest, IsSetAsideAndPlayGoesOn) {
    const fs::path file = dir.path() / eng::kPrefsFileName;
    const Saved before = GetParam().damage(dir.path());
    const std::string damagedBytes = readFile(file);
    std::vector<std::pair<std::string, std::string>> companionBytes;
    for (const std::string& suffix : GetParam().companions)
        companionBytes.emplace_back(suffix, readFile(file.string() + suffix));

    eng::LogCapture log;
    auto store = eng::openPrefStore(dir.path());
    ASSERT_TRUE(store->persistent()) << "fell back to " << store->location();
    EXPECT_EQ(store->location(), file.string());

    // Set aside under a dated name, byte for byte, with its companions (also the empty
    // ones opening a WAL file leaves), keeping their suffixes so they still pair up.
    const auto aside = setAsideFiles(dir.path());
    ASSERT_FALSE(aside.empty());
    const fs::path moved = aside.front();
    EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                 std::regex(R"(prefs\.sqlite3\.corrupt-\d{8}-\d{6})")))
        << moved;
    EXPECT_TRUE(readFile(moved) == damagedBytes) << "the damaged file changed";
    for (const fs::path& other : aside)
        EXPECT_TRUE(other == moved || other == moved.string() + "-wal" ||
                    other == moved.string() + "-shm")
            << other;
    // The -shm is SQLite's scratch index, rewritten from the -wal by any reader, so
    // only the main file and the -wal have to come through unchanged.
    for (const auto& [suffix, bytes] : companionBytes) {
        ASSERT_TRUE(fs::exists(moved.string() + suffix)) << suffix;
        if (suffix != "-shm") {
            EXPECT_TRUE(readFile(moved.string() + suffix) == bytes) << suffix << " changed";
        }
    }

    // Whatever was kept is exactly what was saved.
    const auto kept = store->entries();
    EXPECT_GE(kept.size(), GetParam().minKept);
    for (const auto& [key, value] : kept) {
        ASSERT_TRUE(before.count(key)) << "invented key " << key;
        EXPECT_EQ(value, before.at(key)) << key;
    }

    // One error line, naming both places and the number kept.
    ASSERT_EQ(log.countAtLeast(eng::LogLevel::Error), 1);
    const std::string line = errorLine(log);
    EXPECT_NE(line.find(file.string()), std::string::npos) << line;
    EXPECT_NE(line.find(moved.string()), std::string::npos) << line;
    EXPECT_NE(line.find("keeping the " + std::to_string(kept.size()) + " value(s)"),
              std::string::npos)
        << line;

    // The fresh file saves, and the next start finds it sound.
    EXPECT_TRUE(store->setInt("Coin", 42));
    store.reset();
    log.clear();
    auto next = eng::openPrefStore(dir.path());
    EXPECT_EQ(next->getInt("Coin"), 42);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 0);
    EXPECT_EQ(setAsideFiles(dir.path()).size(), aside.size());
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPrefsTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& param) { return std::string(param.param.name); });

// One bad page in the middle of the table: the rows before it and after it are kept.
TEST(DamagedPrefs, KeepsTheValuesOnReadablePages) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefsFileName;
    const Saved before = makeStore(dir.path(), 2000);
    std::string db = readFile(file);
    const auto leaves = tableLeafPages(db);
    ASSERT_GE(leaves.size(), 3u) << "the fixture should span several pages";
    const size_t bad = leaves[leaves.size() / 2];
    const unsigned size = pageSize(db);
    db.replace(bad * size, size, std::string(size, '\xaa'));
    writeFile(file, db);

    eng::LogCapture log;
    auto store = eng::openPrefStore(dir.path());
    ASSERT_TRUE(store->persistent());
    const auto kept = store->entries();
    EXPECT_GT(kept.size(), before.size() / 2);
    EXPECT_LT(kept.size(), before.size());
    EXPECT_TRUE(store->hasKey("key0000"));
    EXPECT_TRUE(store->hasKey("key1999"));
    for (const auto& [key, value] : kept)
        EXPECT_EQ(value, before.at(key)) << key;
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("keeping the " + std::to_string(kept.size()) + " value(s)"));
}

// SQLite takes an empty file for an empty database: nothing to set aside or report.
TEST(DamagedPrefs, ZeroLengthFileIsAnEmptyStore) {
    TempDir dir;
    writeFile(dir.path() / eng::kPrefsFileName, "");
    eng::LogCapture log;
    {
        auto store = eng::openPrefStore(dir.path());
        EXPECT_TRUE(store->persistent());
        EXPECT_TRUE(store->entries().empty());
        EXPECT_TRUE(store->setInt("Coin", 9));
    }
    EXPECT_EQ(eng::openPrefStore(dir.path())->getInt("Coin"), 9);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 0);
    EXPECT_TRUE(setAsideFiles(dir.path()).empty());
}

struct Arranged {
    fs::path dataDir;     // what the game opens
    fs::path named;       // what the error line must name
    fs::path restricted;  // what permission bits protect; empty when none are involved
};

struct UnwritableCase {
    const char* name;
    std::function<Arranged(const fs::path& dir)> arrange;
    int savedCoin;  // the Coin already in the file, readable though not writable; 0: none
};
void PrintTo(const UnwritableCase& c, std::ostream* os) {
    *os << c.name;
}

const auto kReadOnlyFolder = fs::perms::owner_read | fs::perms::owner_exec;

const UnwritableCase kUnwritableCases[] = {
    {"FolderUnderARegularFile",
     [](const fs::path& dir) {
         writeFile(dir / "file", "x");
         return Arranged{dir / "file" / "data", dir / "file" / "data", {}};
     },
     0},
    {"StoreFileIsAFolder",
     [](const fs::path& dir) {
         fs::create_directory(dir / eng::kPrefsFileName);
         return Arranged{dir, dir / eng::kPrefsFileName, {}};
     },
     0},
    {"ReadOnlyFolder",
     [](const fs::path& dir) {
         fs::permissions(dir, kReadOnlyFolder);
         return Arranged{dir, dir / eng::kPrefsFileName, dir};
     },
     0},
    {"ReadOnlyFile",
     [](const fs::path& dir) {
         eng::openPrefStore(dir)->setInt("Coin", 77);
         fs::permissions(dir / eng::kPrefsFileName, fs::perms::owner_read);
         return Arranged{dir, dir / eng::kPrefsFileName, dir / eng::kPrefsFileName};
     },
     77},
    {"ReadOnlyFolderWithSavedValues",
     [](const fs::path& dir) {
         eng::openPrefStore(dir)->setInt("Coin", 55);
         fs::permissions(dir, kReadOnlyFolder);
         return Arranged{dir, dir / eng::kPrefsFileName, dir};
     },
     55},
};

class UnwritablePrefsTest : public ::testing::TestWithParam<UnwritableCase> {
protected:
    TempDir dir;
};

TEST_P(UnwritablePrefsTest, FallsBackToMemoryWithOneClearLine) {
    const Arranged at = GetParam().arrange(dir.path());
    if (!at.restricted.empty() && hr::test::canWriteAnyway(at.restricted))
        GTEST_SKIP() << "permission bits are not enforced for this user (root?)";

    const std::string savedBytes = fs::is_regular_file(at.named) ? readFile(at.named) : "";

    eng::LogCapture log;
    auto store = eng::openPrefStore(at.dataDir);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->location(), (at.dataDir / eng::kPrefsFileName).string());
    ASSERT_EQ(log.countAtLeast(eng::LogLevel::Error), 1);
    const std::string line = errorLine(log);
    EXPECT_NE(line.find(quoted(at.named)), std::string::npos) << line;
    EXPECT_NE(line.find("without saving"), std::string::npos) << line;

    // What was saved can still be seen, and play goes on with values kept in memory;
    // a write is not reported as saved, and the start-up line was the only one.
    EXPECT_EQ(store->getInt("Coin"), GetParam().savedCoin);
    EXPECT_FALSE(store->setInt("Coin", 1000));
    EXPECT_EQ(store->getInt("Coin"), 1000);
    EXPECT_EQ(store->pendingWrites(), 1u);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 1);
    EXPECT_TRUE(setAsideFiles(dir.path()).empty()) << "a readable store was set aside";
    if (!savedBytes.empty()) {
        EXPECT_TRUE(readFile(at.named) == savedBytes) << "the saved file changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritablePrefsTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Damaged, and in a folder where it cannot even be renamed: it stays exactly where it is.
TEST(DamagedPrefs, InAReadOnlyFolderIsLeftInPlace) {
    TempDir dir;
    const fs::path file = dir.path() / eng::kPrefsFileName;
    const std::string bytes = randomBytes(4096, 6);
    writeFile(file, bytes);
    fs::permissions(dir.path(), kReadOnlyFolder);
    if (hr::test::canWriteAnyway(dir.path()))
        GTEST_SKIP() << "permission bits are not enforced for this user (root?)";

    eng::LogCapture log;
    auto store = eng::openPrefStore(dir.path());
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("could not be moved aside", eng::LogLevel::Error));
    EXPECT_TRUE(readFile(file) == bytes) << "the damaged file changed";
}

}  // namespace
