#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/sqlite_prefs.hpp"
#include "engine/platform/web/file_watch.hpp"

namespace {

namespace fs = std::filesystem;
using eng::web::FileWatch;

struct TempDir {
    fs::path path;
    TempDir() {
        path =
            fs::temp_directory_path() /
            ("hr-file-watch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::trunc) << text;
}

TEST(WebFileWatch, SeesCreationGrowthReplacementAndRemovalButNotALook) {
    TempDir dir;
    const fs::path file = dir.path / "prefs.sqlite3";
    FileWatch watch({file});
    EXPECT_FALSE(watch.changed());  // still absent
    write(file, "a");
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());  // looked at, not written
    write(file, "abc");
    EXPECT_TRUE(watch.changed());
    write(dir.path / "fresh", "xyz");
    fs::rename(dir.path / "fresh", file);  // same size, another file
    EXPECT_TRUE(watch.changed());
    fs::remove(file);
    EXPECT_TRUE(watch.changed());
    EXPECT_FALSE(watch.changed());
}

// What the browser build relies on: a value the preference store acknowledged has
// changed its files (the database, or its write-ahead log where it keeps one), and
// reading values does not.
TEST(WebFileWatch, SeesEachAcknowledgedPreferenceWrite) {
    TempDir dir;
    auto prefs = eng::openPrefStore(dir.path);
    ASSERT_TRUE(prefs->persistent());
    const fs::path db = dir.path / eng::kPrefsFileName;
    FileWatch watch({db, fs::path(db) += "-wal", fs::path(db) += "-journal"});
    ASSERT_TRUE(prefs->setInt("Coin", 25));
    EXPECT_TRUE(watch.changed());
    EXPECT_EQ(prefs->getInt("Coin"), 25);
    EXPECT_FALSE(watch.changed());
}

}  // namespace
