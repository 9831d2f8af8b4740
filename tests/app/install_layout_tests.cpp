// Where the game looks for what was installed beside it: the baked pictures beside the
// binary (a build tree) and beside the installed assets, and the installed assets.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/install_layout.hpp"

namespace {

namespace fs = std::filesystem;
using hoop::app::bakedPictureFolders;
using hoop::app::installedAssets;

// One row of the table below: the folders to make and what both lookups must return for them, as
// paths relative to a root that is new for each test.
struct LayoutCase {
    const char* name;
    std::vector<const char*> folders;   // made under the root
    std::vector<const char*> pictures;  // what bakedPictureFolders finds, in its order
    const char* assets;                 // what installedAssets finds ("" none)
};

class InstallLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array. The
        // name it returns lies in that array and is copied into root before the array goes.
        char tmpl[] = "/tmp/hooprush-layout-XXXXXX";
        root = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

// The game at <root>/bin/hooprush.
TEST_P(InstallLayout, FindsWhatExistsInItsOrder) {
    const LayoutCase& c = GetParam();
    for (const char* f : c.folders)
        fs::create_directories(root / f);
    // Rows such as "Installed" make no bin folder, and without one the ofstream below would create
    // no file. Where "bin/pictures" has already made it, this call changes nothing.
    fs::create_directories(root / "bin");
    std::ofstream(root / "bin" / "hooprush") << "";
    const fs::path exe = root / "bin" / "hooprush";
    // Vectors compare element by element, so the order counts too: "BesideTheBinaryFirst" fails if
    // the share folder is returned ahead of bin/pictures.
    std::vector<fs::path> expected;
    for (const char* p : c.pictures)
        expected.push_back(root / p);
    EXPECT_EQ(bakedPictureFolders(exe), expected);
    // An empty name is mapped to an empty path by hand, because root / "" would give the root with
    // a trailing slash, which is not empty.
    EXPECT_EQ(installedAssets(exe), *c.assets ? root / c.assets : fs::path());
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, InstallLayout,
    ::testing::Values(
        LayoutCase{"Nothing", {}, {}, ""},
        LayoutCase{"BuildTree", {"bin/pictures"}, {"bin/pictures"}, ""},
        LayoutCase{"Installed",
                   {"share/hooprush/assets", "share/hooprush/pictures"},
                   {"share/hooprush/pictures"},
                   "share/hooprush/assets"},
        LayoutCase{"BesideTheBinaryFirst",
                   {"bin/pictures", "share/hooprush/pictures"},
                   {"bin/pictures", "share/hooprush/pictures"},
                   ""},
        LayoutCase{"AssetsWithoutPictures", {"share/hooprush/assets"}, {}, "share/hooprush/assets"},
        LayoutCase{"AnotherGamesShareFolder", {"share/other/pictures", "share/pictures"}, {}, ""}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// A plain TEST, so the fixture of the same name is not used and no temporary folder is made.
TEST(InstallLayout, NoExecutableFindsNothing) {
    EXPECT_TRUE(bakedPictureFolders({}).empty());
    EXPECT_TRUE(installedAssets({}).empty());
}

TEST(InstallLayout, TheRunningExecutableIsThisTestBinary) {
    const fs::path exe = hoop::app::runningExecutable();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(exe.is_absolute());
    // Compares the files themselves and not their spelling, so a path through a symlink would pass
    // as well. /proc/self/exe is the Linux kernel's link to the running binary.
    EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}

}  // namespace
