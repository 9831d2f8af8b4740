// The mipmap levels the renderer uploads: their sizes follow OpenGL's rounding down to
// 1 x 1, and each texel is the rounded average of the 2 x 2 block (or the pair, along a
// side already 1 wide) under it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/gl/mip_levels.hpp"

namespace {

using eng::Rgba8;
using eng::gl::MipLevels;

struct Chain {
    int width, height;
    std::vector<std::pair<int, int>> sizes;  // every level, the base one first
};

class MipChain : public ::testing::TestWithParam<Chain> {};

TEST_P(MipChain, SizesHalveRoundingDownToOneByOne) {
    const Chain& c = GetParam();
    std::vector<Rgba8> base(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    MipLevels levels;
    levels.build(base, c.width, c.height);
    ASSERT_EQ(levels.count(), static_cast<int>(c.sizes.size()));
    EXPECT_EQ(eng::gl::mipLevelCount(c.width, c.height), levels.count());
    for (int i = 0; i < levels.count(); ++i) {
        EXPECT_EQ(levels.level(i).width, c.sizes[static_cast<size_t>(i)].first) << "level " << i;
        EXPECT_EQ(levels.level(i).height, c.sizes[static_cast<size_t>(i)].second) << "level " << i;
    }
    EXPECT_EQ(levels.level(0).pixels, base.data()) << "the base level is the texture itself";
}

INSTANTIATE_TEST_SUITE_P(MipLevels, MipChain,
                         ::testing::Values(Chain{1, 1, {{1, 1}}}, Chain{2, 2, {{2, 2}, {1, 1}}},
                                           Chain{5, 3, {{5, 3}, {2, 1}, {1, 1}}},
                                           Chain{8, 2, {{8, 2}, {4, 1}, {2, 1}, {1, 1}}},
                                           Chain{1, 4, {{1, 4}, {1, 2}, {1, 1}}},
                                           Chain{1024,
                                                 704,
                                                 {{1024, 704},
                                                  {512, 352},
                                                  {256, 176},
                                                  {128, 88},
                                                  {64, 44},
                                                  {32, 22},
                                                  {16, 11},
                                                  {8, 5},
                                                  {4, 2},
                                                  {2, 1},
                                                  {1, 1}}}),
                         [](const ::testing::TestParamInfo<Chain>& p) {
                             return std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height);
                         });

TEST(MipLevels, EachTexelIsTheRoundedAverageOfTheBlockUnderIt) {
    // 4 x 2, bottom row first: the left block averages to (25, 50, 75, 255) exactly, the
    // right one to 127.5 in red, which rounds up.
    const std::vector<Rgba8> base{{10, 20, 30, 255}, {40, 80, 120, 255}, {0, 0, 0, 0},
                                  {255, 0, 0, 0},    {10, 20, 30, 255},  {40, 80, 120, 255},
                                  {255, 0, 0, 255},  {0, 0, 0, 255}};
    MipLevels levels;
    levels.build(base, 4, 2);
    ASSERT_EQ(levels.count(), 3);
    const MipLevels::Level one = levels.level(1);
    ASSERT_EQ(one.width, 2);
    ASSERT_EQ(one.height, 1);
    EXPECT_EQ(one.pixels[0], (Rgba8{25, 50, 75, 255}));
    EXPECT_EQ(one.pixels[1], (Rgba8{128, 0, 0, 128}));
    // Level 2 is 1 x 1: the pair of level 1 (the row is already one high).
    EXPECT_EQ(levels.level(2).pixels[0], (Rgba8{77, 25, 38, 192}));
}

TEST(MipLevels, ABuilderReusedForASmallerTextureForgetsTheLargerOne) {
    MipLevels levels;
    std::vector<Rgba8> big(64 * 64, Rgba8{200, 200, 200, 255});
    levels.build(big, 64, 64);
    std::vector<Rgba8> small(2 * 2, Rgba8{0, 100, 0, 255});
    levels.build(small, 2, 2);
    ASSERT_EQ(levels.count(), 2);
    EXPECT_EQ(levels.level(1).pixels[0], (Rgba8{0, 100, 0, 255}));
}

}  // namespace
