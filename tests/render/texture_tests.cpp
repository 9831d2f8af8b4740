// Lazy textures: the size is known at once, the pixels are painted on first use, once,
// whichever way they are first reached.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/texture.hpp"
#include "tests/support/case_name.hpp"

namespace {

using eng::Rgba8;
using eng::Texture;

struct FirstUse {
    const char* name;
    std::function<void(Texture&)> use;
};

class LazyTextureFirstUse : public ::testing::TestWithParam<FirstUse> {};

TEST_P(LazyTextureFirstUse, PaintsOnceWithTheAnnouncedSize) {
    int painted = 0;
    auto t = Texture::lazy(4, 2, [&](std::vector<Rgba8>& pixels, int w, int h) {
        ++painted;
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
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
    EXPECT_EQ(t->pixel(3, 1).r, 70) << "row 1, column 3 is pixel 7";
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

TEST(LazyTexture, APainterThatGetsTheSizeWrongStillLeavesTheAnnouncedSize) {
    auto shrunk = Texture::lazy(3, 3, [](std::vector<Rgba8>& p, int, int) { p.resize(2); });
    auto grown = Texture::lazy(3, 3, [](std::vector<Rgba8>& p, int, int) { p.resize(50); });
    EXPECT_EQ(shrunk->pixels().size(), 9u);
    EXPECT_EQ(grown->pixels().size(), 9u);
    EXPECT_EQ(shrunk->pixel(2, 2), Rgba8{}) << "the missing part is clear";
}

// Dropping pixels: only what can be painted again goes, and comes back the same.
TEST(TexturePixels, DropOnlyWhatCanBePaintedAgainAndPaintItTheSame) {
    int paints = 0;
    auto lazy = Texture::lazy(3, 2, [&](std::vector<Rgba8>& pixels, int, int) {
        ++paints;
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = {static_cast<std::uint8_t>(i), 9, 9, 255};
    });
    lazy->dropPixels();  // nothing painted yet: nothing to drop, nothing painted
    EXPECT_EQ(paints, 0);
    const std::vector<Rgba8> first = lazy->pixels();
    lazy->dropPixels();
    EXPECT_FALSE(lazy->holdsPixels());
    EXPECT_TRUE(lazy->painted()) << "painted once, even with the pixels gone";
    EXPECT_EQ(lazy->pixels(), first);
    EXPECT_EQ(paints, 2);

    // Written by hand: the pixels are now the only copy and stay.
    lazy->setPixel(0, 0, {1, 2, 3, 4});
    EXPECT_FALSE(lazy->canRepaint());
    lazy->dropPixels();
    EXPECT_TRUE(lazy->holdsPixels());
    EXPECT_EQ(lazy->pixel(0, 0), (Rgba8{1, 2, 3, 4}));

    // An ordinary texture given a way to paint itself again.
    auto plain = Texture::create(2, 2, eng::Color{0, 0, 1});
    plain->dropPixels();
    EXPECT_TRUE(plain->holdsPixels()) << "no painter: kept";
    plain->setRepaint([](std::vector<Rgba8>& pixels, int, int) {
        for (Rgba8& p : pixels)
            p = {0, 0, 255, 255};
    });
    plain->dropPixels();
    EXPECT_FALSE(plain->holdsPixels());
    EXPECT_EQ(plain->pixel(1, 1), (Rgba8{0, 0, 255, 255}));
}

}  // namespace
