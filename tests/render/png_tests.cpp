// Screenshots on disk: upright PNGs, and clear errors for bad input.
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/render/gl/png_writer.hpp"

namespace {

using namespace eng;

TEST(WritePng, WritesTheBottomRowFirstPictureUpright) {
    // 3 x 2, bottom row first: the bottom row red, the top row blue, one green marker
    // at the top-right.
    Bitmap img{3,
               2,
               {{255, 0, 0, 255},
                {255, 0, 0, 255},
                {255, 0, 0, 255},
                {0, 0, 255, 255},
                {0, 0, 255, 255},
                {0, 255, 0, 128}}};
    auto path = std::filesystem::path(::testing::TempDir()) / "png_roundtrip.png";
    std::string error;
    ASSERT_TRUE(render::writePng(path, img, &error)) << error;
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image return RGBA whatever the file holds, so a pixel is 4 bytes and a
    // row of three is 12; n only reports the file's own channel count.
    unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // PNG rows run top-down: the file's first row is the picture's top (blue).
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[0], 0);
    // Third pixel of the first row: offset 4 * 2 = 8, and 1 more for green.
    EXPECT_EQ(px[4 * 2 + 1], 255) << "top-right marker";
    EXPECT_EQ(px[4 * 2 + 3], 128) << "alpha kept";
    // Offset 12 is the red of the second row's first pixel.
    EXPECT_EQ(px[4 * 3 + 0], 255) << "second row red";
    stbi_image_free(px);
}

// One refused call. The pixel count is separate from the size so that the two can disagree, and
// the size is signed so that a negative one can be passed.
struct BadPng {
    const char* name;
    int width, height;
    size_t pixels;
    const char* path;
    // A part of the message that must appear, such as the size or the pixel counts.
    const char* reason;
};

class WritePngErrors : public ::testing::TestWithParam<BadPng> {};

TEST_P(WritePngErrors, AreReportedNotCrashed) {
    const BadPng& c = GetParam();
    std::vector<Rgba8> px(c.pixels);
    std::string error;
    // Relative names go into the test's temporary folder; an absolute one is used as it is, which
    // the unwritable case needs.
    std::filesystem::path p = c.path[0] == '/'
                                  ? std::filesystem::path(c.path)
                                  : std::filesystem::path(::testing::TempDir()) / c.path;
    EXPECT_FALSE(render::writePng(p, c.width, c.height, px, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // The same call without an error pointer, which must not be written through when it is absent.
    EXPECT_FALSE(render::writePng(p, c.width, c.height, px))
        << "no error string wanted: still false";
}

INSTANTIATE_TEST_SUITE_P(
    Screenshots, WritePngErrors,
    ::testing::Values(BadPng{"ZeroSize", 0, 5, 0, "x.png", "0x5"},
                      BadPng{"NegativeSize", -3, 5, 10, "x.png", "-3x5"},
                      BadPng{"TooFewPixels", 4, 4, 15, "x.png", "needs 16 pixels, got 15"},
                      BadPng{"Unwritable", 2, 2, 4, "/nonexistent-dir/shot.png", "cannot write"}),
    [](const ::testing::TestParamInfo<BadPng>& c) { return std::string(c.param.name); });

}  // namespace
