// Pictures kept on disk between runs: what is saved comes back, a file that is damaged,
// stamped by other code or of another size is never used (the picture is painted
// afresh), and lazy pictures are read back instead of painted once a folder is set.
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

std::vector<eng::Rgba8> pattern(int w, int h, int seed) {
    std::vector<eng::Rgba8> p(static_cast<size_t>(w * h));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(i * 3),
                static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(255 - i)};
    return p;
}

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/hooprush-pictures-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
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
    EXPECT_FALSE(store.load("ui/atlas", 3, 5)) << "another size";
    EXPECT_FALSE(store.load("ui/other", 5, 3)) << "another name";
    EXPECT_FALSE(PictureStore(dir / "pictures", "build-b").load("ui/atlas", 5, 3))
        << "painted by other code";
    EXPECT_FALSE(store.save("ui/short", 5, 3, pattern(2, 2, 1))) << "pixels of another size";
    EXPECT_FALSE(fs::exists(store.fileOf("ui/short")));
    // Only the finished file is left in the folder.
    int files = 0;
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
    ASSERT_TRUE(store.save("ball/classic", 16, 8, pattern(16, 8, 9)));
    std::string bytes;
    {
        std::ifstream in(store.fileOf("ball/classic"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    GetParam().apply(bytes);
    {
        std::ofstream out(store.fileOf("ball/classic"), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    EXPECT_FALSE(store.load("ball/classic", 16, 8));
}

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
    ASSERT_FALSE(stamp.empty()) << "linked without a build id: nothing would be kept";
    EXPECT_EQ(stamp.find_first_not_of("0123456789abcdef"), std::string::npos) << stamp;
    EXPECT_EQ(stamp, PictureStore::buildStamp());
}

TEST_F(PictureStoreTest, LazyPicturesAreKeptAndReadBackInsteadOfPainted) {
    if (PictureStore::buildStamp().empty()) GTEST_SKIP() << "no build id to stamp with";
    hoop::art::keepPicturesIn(dir);
    std::atomic<int> painted{0};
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

}  // namespace
