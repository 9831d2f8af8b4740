// Pictures kept on disk between runs: what is saved comes back, a file that is damaged,
// stamped by other code or of another size is never used (the picture is painted
// afresh), and lazy pictures are read back instead of painted once a folder is set:
// the data folder's first, then the folders of pictures baked at build time.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/art/paint_cache.hpp"
#include "game/art/picture_store.hpp"

namespace {

namespace fs = std::filesystem;
using hoop::art::PictureStore;

// Saves small generated pictures into a temporary folder and checks when they come back unchanged
// and when they are refused. The seed given to pattern() goes into red and blue, so the pixels
// alone tell a test whether a file or a painter supplied them. The first tests call PictureStore
// directly; later ones set the shared folders with keepPicturesIn(), ask lazyCachedTexture() for a
// picture and count the painter's runs. The fixture supplies the folder and resets that shared
// setting after each test.
std::vector<eng::Rgba8> pattern(int w, int h, int seed) {
    std::vector<eng::Rgba8> p(static_cast<size_t>(w * h));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(i * 3),
                static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(255 - i)};
    return p;
}

class PictureStoreTest : public ::testing::Test {
protected:
    // mkdtemp() writes the unique suffix over the X's in the array it is given, so the template
    // has to be a writable array. The name is copied into dir, which outlives the array.
    void SetUp() override {
        char tmpl[] = "/tmp/hooprush-pictures-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        // The folder setting is not part of the fixture and would outlast the test, so it is
        // cleared before the folder it points to is deleted.
        hoop::art::keepPicturesIn({});
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(PictureStoreTest, WhatIsSavedComesBackAndNothingElse) {
    PictureStore store(dir / "pictures", "build-a");
    const auto pixels = pattern(5, 3, 1);
    EXPECT_FALSE(store.load("ui/atlas", 5, 3)) << "nothing saved yet";
    ASSERT_TRUE(store.save("ui/atlas", 5, 3, pixels));
    auto back = store.load("ui/atlas", 5, 3);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, pixels);
    // 3 x 5 is also 15 pixels, so comparing the pixel count alone would accept this file; width
    // and height have to match separately.
    EXPECT_FALSE(store.load("ui/atlas", 3, 5)) << "another size";
    EXPECT_FALSE(store.load("ui/other", 5, 3)) << "another name";
    EXPECT_FALSE(PictureStore(dir / "pictures", "build-b").load("ui/atlas", 5, 3))
        << "painted by other code";
    EXPECT_FALSE(store.save("ui/short", 5, 3, pattern(2, 2, 1))) << "pixels of another size";
    EXPECT_FALSE(fs::exists(store.fileOf("ui/short")));
    // Only the finished file is left in the folder.
    int files = 0;
    // directory_iterator does not descend, so this counts entries directly in the folder. One
    // entry after a good save and a refused one means no temporary file stays beside the picture.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "pictures"))
        ++files;
    EXPECT_EQ(files, 1);
}

// Each way a kept file can be damaged, applied to a good file's bytes.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

class DamagedPicture : public PictureStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPicture, IsNeverUsed) {
    PictureStore store(dir, "build-a");
    // The save has to succeed first: load() also returns nothing for a missing file, so the test
    // could otherwise pass without damaging anything.
    ASSERT_TRUE(store.save("ball/classic", 16, 8, pattern(16, 8, 9)));
    std::string bytes;
    {
        std::ifstream in(store.fileOf("ball/classic"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    GetParam().apply(bytes);
    {
        // trunc drops the old contents, so a shortened copy does not keep the good file's tail.
        // The block closes the stream, which puts the bytes on disk before load() reads them.
        std::ofstream out(store.fileOf("ball/classic"), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    EXPECT_FALSE(store.load("ball/classic", 16, 8));
}

// OnePixelChanged keeps the length and flips a single bit in the middle, so a size check alone
// would miss it; BytesAfterTheEnd leaves the good bytes whole and adds five. GoogleTest needs the
// names returned by the last argument to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    PictureStore, DamagedPicture,
    ::testing::Values(Damage{"Empty", [](std::string& b) { b.clear(); }},
                      Damage{"CutInTheHeader", [](std::string& b) { b.resize(10); }},
                      Damage{"CutInThePixels", [](std::string& b) { b.resize(b.size() / 2); }},
                      Damage{"NoChecksum", [](std::string& b) { b.resize(b.size() - 8); }},
                      Damage{"OnePixelChanged", [](std::string& b) { b[b.size() / 2] ^= 0x10; }},
                      Damage{"OtherMagic", [](std::string& b) { b[0] = 'X'; }},
                      Damage{"HugeStampLength", [](std::string& b) { b[8] = '\x7f'; }},
                      Damage{"BytesAfterTheEnd", [](std::string& b) { b += "extra"; }}),
    [](const ::testing::TestParamInfo<Damage>& p) { return std::string(p.param.name); });

TEST(PictureStore, TheBuildStampIsThisExecutablesBuildId) {
    const std::string stamp = PictureStore::buildStamp();
    // Asserted first because find_first_not_of() also returns npos for an empty string, which
    // would let the digit check below pass with no stamp at all.
    ASSERT_FALSE(stamp.empty()) << "linked without a build id: nothing would be kept";
    EXPECT_EQ(stamp.find_first_not_of("0123456789abcdef"), std::string::npos) << stamp;
    EXPECT_EQ(stamp, PictureStore::buildStamp());
}

TEST_F(PictureStoreTest, LazyPicturesAreKeptAndReadBackInsteadOfPainted) {
    if (PictureStore::buildStamp().empty()) GTEST_SKIP() << "no build id to stamp with";
    hoop::art::keepPicturesIn(dir);
    std::atomic<int> painted{0};
    // Makes a painter for one seed. The seed is captured by value because the inner lambda
    // outlives this call; the counter is captured by reference, so these painters share one count.
    auto painter = [&painted](int seed) {
        return [&painted, seed] {
            ++painted;
            auto t = eng::Texture::create(6, 4);
            t->mutablePixels() = pattern(6, 4, seed);
            return t;
        };
    };
    // Painted once, then found on disk.
    auto fresh = hoop::art::lazyCachedTexture("test/kept-fresh", {6, 4}, painter(3));
    EXPECT_EQ(fresh->pixels(), pattern(6, 4, 3));
    EXPECT_EQ(painted, 1);
    PictureStore store(dir, PictureStore::buildStamp());
    EXPECT_EQ(store.load("test/kept-fresh", 6, 4), pattern(6, 4, 3));
    // Kept by an earlier run: read back, its painter never called.
    ASSERT_TRUE(store.save("test/kept-earlier", 6, 4, pattern(6, 4, 42)));
    // The file holds seed 42 and the painter would give seed 5, so the pixels show which was used;
    // the count staying at 1 confirms that the painter did not run.
    auto earlier = hoop::art::lazyCachedTexture("test/kept-earlier", {6, 4}, painter(5));
    EXPECT_EQ(earlier->pixels(), pattern(6, 4, 42));
    EXPECT_EQ(painted, 1);
    // Painted ahead on a worker: the same.
    ASSERT_TRUE(store.save("test/kept-ahead", 6, 4, pattern(6, 4, 77)));
    auto ahead = hoop::art::lazyCachedTexture("test/kept-ahead", {6, 4}, painter(6));
    ASSERT_TRUE(hoop::art::paintAhead(ahead.get()));
    EXPECT_EQ(ahead->pixels(), pattern(6, 4, 77));
    EXPECT_EQ(painted, 1);
}

// What one folder holds for the picture a case asks for.
enum class Held { Nothing, Good, Damaged, OtherBuild, OtherSize };

struct FolderCase {
    const char* name;
    Held kept;                // the data folder
    std::vector<Held> baked;  // the baked folders, in the order they are looked in
    int from;  // whose pixels come back: 0 the data folder, 1.. a baked one, -1 painted
};

class PictureFolders : public PictureStoreTest, public ::testing::WithParamInterface<FolderCase> {};

// Each folder's good pixels differ (seed 10 + its index), and the painter's (seed 99).
TEST_P(PictureFolders, TheFirstGoodFileWinsElseThePainter) {
    const std::string stamp = PictureStore::buildStamp();
    if (stamp.empty()) GTEST_SKIP() << "no build id to stamp with";
    const FolderCase& c = GetParam();
    const std::string key = std::string("test/folders-") + c.name;
    constexpr int kW = 6, kH = 4;
    // Index 0 is the data folder and 1 onwards are the baked ones, in lookup order. The folders,
    // the seed 10 + i and FolderCase::from share this index and have to change together.
    std::vector<Held> held{c.kept};
    held.insert(held.end(), c.baked.begin(), c.baked.end());
    std::vector<fs::path> folders;
    for (size_t i = 0; i < held.size(); ++i) {
        folders.push_back(dir / ("folder-" + std::to_string(i)));
        const auto pixels = pattern(kW, kH, 10 + static_cast<int>(i));
        const PictureStore good(folders[i], stamp);
        switch (held[i]) {
            case Held::Nothing:
                break;
            case Held::Good:
                ASSERT_TRUE(good.save(key, kW, kH, pixels));
                break;
            case Held::Damaged: {
                ASSERT_TRUE(good.save(key, kW, kH, pixels));
                fs::resize_file(good.fileOf(key), fs::file_size(good.fileOf(key)) - 3);
                break;
            }
            case Held::OtherBuild:
                // A complete file whose stamp is one character longer, so the stamp is the one
                // thing wrong with it.
                ASSERT_TRUE(PictureStore(folders[i], stamp + "0").save(key, kW, kH, pixels));
                break;
            case Held::OtherSize:
                // Saved as 4 x 6 under the same key: 24 pixels, as many as 6 x 4, so the sides
                // decide and not the count.
                ASSERT_TRUE(good.save(key, kH, kW, pattern(kH, kW, 10 + static_cast<int>(i))));
                break;
        }
    }
    const std::vector<fs::path> baked(folders.begin() + 1, folders.end());
    hoop::art::keepPicturesIn(folders[0], baked);
    int painted = 0;
    auto t = hoop::art::lazyCachedTexture(key, {kW, kH}, [&painted] {
        ++painted;
        auto made = eng::Texture::create(kW, kH);
        made->mutablePixels() = pattern(kW, kH, 99);
        return made;
    });
    // For example, PastTheBadOnesToAGoodOne has from 3, so it expects seed 13 and no painting; a
    // from of -1 expects seed 99 and one painting.
    const int seed = c.from < 0 ? 99 : 10 + c.from;
    EXPECT_EQ(t->pixels(), pattern(kW, kH, seed));
    EXPECT_EQ(painted, c.from < 0 ? 1 : 0);
    // Only the data folder is written, and only with what was painted: a picture found
    // in a baked folder is not copied into it, and a baked folder is never written.
    const PictureStore kept(folders[0], stamp);
    if (c.from < 0) {
        EXPECT_EQ(kept.load(key, kW, kH), pattern(kW, kH, 99)) << "painted and kept";
    } else if (c.kept == Held::Nothing) {
        // Checked just when the data folder began empty: a damaged file or one of another build is
        // there from the start, so its presence would say nothing.
        EXPECT_FALSE(fs::exists(kept.fileOf(key))) << "a baked picture was copied";
    }
    for (size_t i = 1; i < held.size(); ++i) {
        // With the right stamp and size, load() succeeds just for a folder set up as Good. A
        // picture written into one of the other folders would make its load succeed and fail this
        // comparison.
        EXPECT_EQ(PictureStore(folders[i], stamp).load(key, kW, kH).has_value(),
                  held[i] == Held::Good)
            << "baked folder " << i << " was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PictureStore, PictureFolders,
    ::testing::Values(
        FolderCase{"NowhereIsPainted", Held::Nothing, {Held::Nothing}, -1},
        FolderCase{"NoBakedFolderIsPainted", Held::Nothing, {}, -1},
        FolderCase{"KeptComesFirst", Held::Good, {Held::Good}, 0},
        FolderCase{"BakedWhenNoneKept", Held::Nothing, {Held::Good}, 1},
        FolderCase{"BakedWhenKeptIsDamaged", Held::Damaged, {Held::Good}, 1},
        FolderCase{"BakedWhenKeptIsFromAnotherBuild", Held::OtherBuild, {Held::Good}, 1},
        FolderCase{
            "TheSecondBakedWhenTheFirstHasNone", Held::Nothing, {Held::Nothing, Held::Good}, 2},
        FolderCase{"TheFirstBakedOfTwo", Held::Nothing, {Held::Good, Held::Good}, 1},
        FolderCase{"DamagedBakedIsPainted", Held::Nothing, {Held::Damaged}, -1},
        FolderCase{"BakedByAnotherBuildIsPainted", Held::Nothing, {Held::OtherBuild}, -1},
        FolderCase{"BakedOfAnotherSizeIsPainted", Held::Nothing, {Held::OtherSize}, -1},
        FolderCase{"EveryBadFileIsPainted", Held::OtherSize, {Held::Damaged, Held::OtherBuild}, -1},
        FolderCase{"PastTheBadOnesToAGoodOne",
                   Held::Damaged,
                   {Held::OtherBuild, Held::OtherSize, Held::Good},
                   3}),
    [](const ::testing::TestParamInfo<FolderCase>& p) { return std::string(p.param.name); });

TEST_F(PictureStoreTest, BakedFoldersAloneKeepNothing) {
    if (PictureStore::buildStamp().empty()) GTEST_SKIP() << "no build id to stamp with";
    const PictureStore baked(dir / "baked", PictureStore::buildStamp());
    ASSERT_TRUE(baked.save("test/baked-only", 6, 4, pattern(6, 4, 21)));
    // The empty first path means there is no data folder: pictures can be read from the baked one,
    // but a newly painted one has nowhere to be kept.
    hoop::art::keepPicturesIn({}, {dir / "baked"});
    int painted = 0;
    auto paint = [&painted] {
        ++painted;
        auto made = eng::Texture::create(6, 4);
        made->mutablePixels() = pattern(6, 4, 22);
        return made;
    };
    EXPECT_EQ(hoop::art::lazyCachedTexture("test/baked-only", {6, 4}, paint)->pixels(),
              pattern(6, 4, 21));
    EXPECT_EQ(hoop::art::lazyCachedTexture("test/baked-none", {6, 4}, paint)->pixels(),
              pattern(6, 4, 22));
    EXPECT_EQ(painted, 1);
    EXPECT_FALSE(baked.load("test/baked-none", 6, 4)) << "a baked folder is never written";
}

}  // namespace
