// Lazy textures: the size is known at once, the pixels are painted on first use, once,
// whichever way they are first reached.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/texture.hpp"
#include "tests/support/case_name.hpp"

namespace {

using eng::Color;
using eng::makeMipmaps;
using eng::mipSize;
using eng::Rgba8;
using eng::Texture;

// One way of reaching a lazy texture's pixels. The action takes a texture it may change, so plain
// reads and writes fit the same signature and run through the same test body.
struct FirstUse {
    const char* name;
    std::function<void(Texture&)> use;
};

class LazyTextureFirstUse : public ::testing::TestWithParam<FirstUse> {};

// The painter counts its own calls and gives pixel i a red of i * 10, so the test can tell both
// how often it ran and where each pixel landed. Asking for the size must leave the count at 0, and
// the action under test must bring it to 1.
TEST_P(LazyTextureFirstUse, PaintsOnceWithTheAnnouncedSize) {
    int painted = 0;
    auto t = Texture::lazy(4, 2, [&](std::vector<Rgba8>& pixels, int w, int h) {
        ++painted;
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
        // ASSERT_EQ returns from the painter only, not from the test, and compiles here because
        // the lambda returns nothing. On a wrong size the loop is skipped and the later checks
        // still run.
        ASSERT_EQ(pixels.size(), 8u);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {static_cast<std::uint8_t>(i * 10), 0, 0, 255};
    });
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(t->height(), 2);
    EXPECT_FALSE(t->painted());
    EXPECT_EQ(painted, 0);
    GetParam().use(*t);
    EXPECT_TRUE(t->painted());
    // Rows are stored one after another: 1 * 4 + 3 = 7, and 7 * 10 = 70. No action writes to this
    // pixel, so the value holds for every case.
    EXPECT_EQ(t->pixel(3, 1).r, 70) << "row 1, column 3 is pixel 7";
    // Both kinds of access must find the pixels already there, whichever action came first; a
    // second painting would raise the count to 2.
    t->pixels();
    t->mutablePixels();
    EXPECT_EQ(painted, 1);
}

void readPixels(Texture& texture) {
    (void)texture.pixels();
}
void writePixels(Texture& texture) {
    (void)texture.mutablePixels();
}
void readOnePixel(Texture& texture) {
    (void)texture.pixel(0, 0);
}
void sampleIt(Texture& texture) {
    (void)texture.sample(0.5f, 0.5f);
}
// The neighbour's red of 1 * 10 = 10 can only come from the painter. A painter run after the write
// would instead overwrite pixel (0, 0), which the first check catches.
void setOnePixel(Texture& texture) {
    texture.setPixel(0, 0, {1, 2, 3, 4});
    EXPECT_EQ(texture.pixel(0, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(texture.pixel(1, 0).r, 10) << "painted before the write";
}

INSTANTIATE_TEST_SUITE_P(Reads, LazyTextureFirstUse,
                         ::testing::Values(FirstUse{"Pixels", readPixels},
                                           FirstUse{"MutablePixels", writePixels},
                                           FirstUse{"Pixel", readOnePixel},
                                           FirstUse{"Sample", sampleIt},
                                           FirstUse{"SetPixelKeepsTheRest", setOnePixel}),
                         hr::test::CaseName{});

// The painters leave 2 and 50 pixels where 3 * 3 = 9 are due. Pixel (2, 2) is index 8, well past
// the two that the first painter kept, so it must have been filled in afterwards.
TEST(LazyTexture, APainterThatGetsTheSizeWrongStillLeavesTheAnnouncedSize) {
    auto shrunk = Texture::lazy(3, 3, [](std::vector<Rgba8>& p, int, int) { p.resize(2); });
    auto grown = Texture::lazy(3, 3, [](std::vector<Rgba8>& p, int, int) { p.resize(50); });
    EXPECT_EQ(shrunk->pixels().size(), 9u);
    EXPECT_EQ(grown->pixels().size(), 9u);
    EXPECT_EQ(shrunk->pixel(2, 2), Rgba8{}) << "the missing part is clear";
}

// Dropping pixels: only what can be painted again goes, and comes back the same.
TEST(LazyTexture, AWholePainterStartsFromNothingAndStillLeavesTheAnnouncedSize) {
    // Notes the size of the buffer at each call, so its length is also the number of paintings.
    std::vector<size_t> handed;
    auto whole = Texture::lazyWhole(4, 2, [&](std::vector<Rgba8>& p, int w, int h) {
        handed.push_back(p.size());
        // The buffer arrives empty, so the painter has to give it its size before any pixel can be
        // written; indexing into it straight away would be out of range.
        p.assign(static_cast<size_t>(w * h), Rgba8{1, 2, 3, 4});
    });
    auto shrunk = Texture::lazyWhole(3, 3, [](std::vector<Rgba8>& p, int, int) { p.resize(2); });
    // This read does the first painting. Without it dropPixels would have nothing to drop, and the
    // list below would hold one entry instead of two.
    EXPECT_EQ(whole->pixel(3, 1), (Rgba8{1, 2, 3, 4}));
    whole->dropPixels();
    EXPECT_FALSE(whole->holdsPixels());
    EXPECT_EQ(whole->pixels().size(), 8u);
    EXPECT_EQ(handed, (std::vector<size_t>{0, 0})) << "no cleared buffer, first time or again";
    EXPECT_EQ(shrunk->pixels().size(), 9u);
    EXPECT_EQ(shrunk->pixel(2, 2), Rgba8{}) << "the missing part is clear";
}

// A size for level 0 and the chain expected from it. Level 0 itself is not listed, so a picture of
// one texel has an empty list.
struct MipCase {
    const char* name;
    int w, h;
    std::vector<std::pair<int, int>> levels;  // sizes of levels 1, 2, ...
};

class Mipmaps : public ::testing::TestWithParam<MipCase> {};

// A flat colour is its own mean, so a wrong divisor or a texel read from elsewhere shows as a
// changed channel. The four channels differ, which also reveals any that are swapped.
TEST_P(Mipmaps, HalveToOneTexelAndKeepAFlatPictureFlat) {
    const MipCase& c = GetParam();
    const Rgba8 flat{200, 100, 50, 25};
    std::vector<Rgba8> level0(static_cast<size_t>(c.w * c.h), flat);
    const auto levels = makeMipmaps(c.w, c.h, level0);
    // The loop indexes the expected list by the same i, so a different count has to end the test
    // here.
    ASSERT_EQ(levels.size(), c.levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto [w, h] = c.levels[i];
        // Entry i of the result is level i + 1. Halving rounds down but stops at 1: 5x3 gives 2x1,
        // then 1x1, the height staying at 1 while the width goes on.
        EXPECT_EQ(mipSize(c.w, static_cast<int>(i) + 1), w);
        EXPECT_EQ(mipSize(c.h, static_cast<int>(i) + 1), h);
        ASSERT_EQ(levels[i].size(), static_cast<size_t>(w * h)) << "level " << i + 1;
        for (const Rgba8& p : levels[i])
            ASSERT_EQ(p, flat) << "level " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Mipmaps,
                         ::testing::Values(MipCase{"Square", 4, 4, {{2, 2}, {1, 1}}},
                                           MipCase{"Wide", 8, 2, {{4, 1}, {2, 1}, {1, 1}}},
                                           MipCase{"OddBothWays", 5, 3, {{2, 1}, {1, 1}}},
                                           MipCase{"OneTexel", 1, 1, {}}),
                         hr::test::CaseName{});

TEST(MipmapLevels, EachTexelIsTheRoundedMeanOfTheBlockUnderIt) {
    // Bottom row first: (0,0)=0 (1,0)=10 (2,0)=90, (0,1)=20 (1,1)=31 (2,1)=90.
    auto grey = [](std::uint8_t v) { return Rgba8{v, v, v, 255}; };
    // The 90s stand in the column that must be left out. Averaging all six texels would give about
    // 40 instead of 15.
    std::vector<Rgba8> level0 = {grey(0), grey(10), grey(90), grey(20), grey(31), grey(90)};
    const auto levels = makeMipmaps(3, 2, level0);
    ASSERT_EQ(levels.size(), 1u) << "3x2 halves to 1x1 at once";
    // The odd third column is left out of the first block: (0 + 10 + 20 + 31 + 2) / 4.
    EXPECT_EQ(levels[0][0], grey(15));
    EXPECT_TRUE(makeMipmaps(3, 2, {grey(1)}).empty()) << "pixels of another size: no levels";
}

TEST(MipmapLevels, MadeLevelsGoWhenThePixelsChange) {
    auto t = Texture::create(4, 4, Color::white());
    t->setMipmaps(makeMipmaps(4, 4, t->pixels()));
    // The write goes through the returned reference, where the texture is not told of it, so
    // asking for writable pixels has to be enough to discard the levels.
    t->mutablePixels()[0] = Rgba8{};
    EXPECT_TRUE(t->takeMipmaps().empty()) << "levels of the old pixels are stale";
    t->setMipmaps(makeMipmaps(4, 4, t->pixels()));
    // A 4x4 picture has two levels under it, 2x2 and 1x1. Taking them hands them over, which
    // leaves none for the next call.
    EXPECT_EQ(t->takeMipmaps().size(), 2u);
    EXPECT_TRUE(t->takeMipmaps().empty()) << "taken once";
}

TEST(TexturePixels, DropOnlyWhatCanBePaintedAgainAndPaintItTheSame) {
    int paints = 0;
    auto lazy = Texture::lazy(3, 2, [&](std::vector<Rgba8>& pixels, int, int) {
        ++paints;
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {static_cast<std::uint8_t>(i), 9, 9, 255};
    });
    lazy->dropPixels();  // nothing painted yet: nothing to drop, nothing painted
    EXPECT_EQ(paints, 0);
    // A copy, so that the first painting is still there to compare with after the texture has let
    // go of its own pixels.
    const std::vector<Rgba8> first = lazy->pixels();
    lazy->dropPixels();
    EXPECT_FALSE(lazy->holdsPixels());
    EXPECT_TRUE(lazy->painted()) << "painted once, even with the pixels gone";
    EXPECT_EQ(lazy->pixels(), first);
    // One painting for the first read and one for the read after the drop. Asking holdsPixels and
    // painted in between must not cause another.
    EXPECT_EQ(paints, 2);

    // Written by hand: the pixels are now the only copy and stay.
    lazy->setPixel(0, 0, {1, 2, 3, 4});
    // Painting again would lose the written pixel, so the write takes away the right to repaint,
    // and dropPixels then does nothing.
    EXPECT_FALSE(lazy->canRepaint());
    lazy->dropPixels();
    EXPECT_TRUE(lazy->holdsPixels());
    EXPECT_EQ(lazy->pixel(0, 0), (Rgba8{1, 2, 3, 4}));

    // An ordinary texture given a way to paint itself again.
    auto plain = Texture::create(2, 2, eng::Color{0, 0, 1});
    plain->dropPixels();
    EXPECT_TRUE(plain->holdsPixels()) << "no painter: kept";
    // The painter gives the same blue the texture was created with. Once it is set, the pixels can
    // be dropped, and the read of (1, 1) brings them back through it.
    plain->setRepaint([](std::vector<Rgba8>& pixels, int, int) {
        for (Rgba8& p : pixels)
            p = {0, 0, 255, 255};
    });
    plain->dropPixels();
    EXPECT_FALSE(plain->holdsPixels());
    EXPECT_EQ(plain->pixel(1, 1), (Rgba8{0, 0, 255, 255}));
}

}  // namespace
