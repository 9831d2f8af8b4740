// Text layout through stb_truetype, on the CPU: sizes, lines, alignment, UTF-8, and a
// missing font.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/gl/font.hpp"
#include "engine/render/gl/ui_drawer.hpp"
#include "engine/ui/text.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using namespace eng;
using gl::FontLibrary;
using gl::GlyphQuad;

// Lays out and measures text with real font faces, then checks the glyph quads, atlas texels and
// sizes that come back. In the tests built on this fixture, layout fills the glyph list and
// returns the atlas its quads sample, and extent reduces that list to one rectangle to hold
// against the box. Packing ahead on a worker is compared with packing at the first draw, and paths
// that do not exist exercise the missing-font route. The remaining tests cover size steps, UTF-8
// decoding and the search for the largest label size that fits.
class Fonts : public ::testing::Test {
protected:
    // A skip raised here keeps the test body from running, so a machine without the font reports
    // skips instead of failures. Only the Regular face is asked about; getting past this says
    // nothing about Bold.
    void SetUp() override {
        if (!fonts.available(FontWeight::Regular)) GTEST_SKIP() << fonts.error();
    }
    // Union of the quads' rectangles. The bounds start inverted at 1e9 and -1e9 so the first quad
    // replaces all four; an empty list therefore gives a width and height of about -2e9, so check
    // that layout produced glyphs before trusting the result.
    Rect extent(const std::vector<GlyphQuad>& g) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const GlyphQuad& q : g) {
            x0 = std::min(x0, q.rect.x);
            y0 = std::min(y0, q.rect.y);
            x1 = std::max(x1, q.rect.x + q.rect.width);
            y1 = std::max(y1, q.rect.y + q.rect.height);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // GoogleTest builds a new fixture object for each test, so the library starts with no atlases
    // and the exact atlas counts below do not depend on which tests ran earlier.
    FontLibrary fonts;
    std::vector<GlyphQuad> glyphs;
};

TEST_F(Fonts, WidthGrowsWithSizeAndLinesAddHeight) {
    Vec2 small = fonts.measure("Score 042", 20, FontWeight::Regular);
    Vec2 big = fonts.measure("Score 042", 40, FontWeight::Regular);
    EXPECT_GT(small.x, 40);
    EXPECT_NEAR(big.x / small.x, 2.0f, 0.1f);
    // The measured height is that of the line, not of the ink: 20 for size 20, whichever letters
    // are in it.
    EXPECT_NEAR(small.y, 20, 0.5f);
    Vec2 two = fonts.measure("Score\n042", 20, FontWeight::Regular);
    EXPECT_GT(two.y, small.y * 1.8f);
    // Width is that of the widest line, so breaking the text leaves "Score" alone to decide it,
    // narrower than the unbroken string.
    EXPECT_LT(two.x, small.x);
    EXPECT_GT(fonts.measure("Score", 20, FontWeight::Bold).x,
              fonts.measure("Score", 20, FontWeight::Regular).x);
}

struct AlignCase {
    const char* name;
    HAlign h;
    VAlign v;
};

// Takes WithParamInterface rather than TestWithParam because Fonts already derives from
// ::testing::Test, and TestWithParam would bring in a second Test base.
class FontAlign : public Fonts, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(FontAlign, PlacesTheTextInItsBox) {
    const AlignCase& c = GetParam();
    Rect box{100, 200, 300, 100};
    TextStyle st;
    st.size = 24;
    st.hAlign = c.h;
    st.vAlign = c.v;
    ASSERT_TRUE(fonts.layout("Hoop", box, st, glyphs));
    ASSERT_EQ(glyphs.size(), 4u);
    Rect e = extent(glyphs);
    EXPECT_GE(e.x, box.x - 2);
    EXPECT_LE(e.x + e.width, box.x + box.width + 2);
    EXPECT_GE(e.y, box.y - 2);
    EXPECT_LE(e.y + e.height, box.y + box.height + 2);
    float cx = e.x + e.width / 2, cy = e.y + e.height / 2;
    if (c.h == HAlign::Left) {
        EXPECT_LT(cx, box.x + box.width / 3);
    }
    if (c.h == HAlign::Center) {
        EXPECT_NEAR(cx, box.x + box.width / 2, 4);
    }
    if (c.h == HAlign::Right) {
        EXPECT_GT(cx, box.x + box.width * 2 / 3);
    }
    // Heights grow upward, so the top of the box is its large y: with the box spanning 200 to 300,
    // top-aligned text must centre above 260 and bottom-aligned text below 240.
    if (c.v == VAlign::Top) {
        EXPECT_GT(cy, box.y + box.height * 0.6f);
    }
    if (c.v == VAlign::Middle) {
        EXPECT_NEAR(cy, box.y + box.height / 2, 6);
    }
    if (c.v == VAlign::Bottom) {
        EXPECT_LT(cy, box.y + box.height * 0.4f);
    }
    // Drawn at the atlas's own size: whole-pixel positions keep it crisp.
    for (const GlyphQuad& g : glyphs)
        EXPECT_FLOAT_EQ(g.rect.width, std::round(g.rect.width));
}

INSTANTIATE_TEST_SUITE_P(
    Text, FontAlign,
    ::testing::Values(AlignCase{"UpperLeft", HAlign::Left, VAlign::Top},
                      AlignCase{"MiddleCenter", HAlign::Center, VAlign::Middle},
                      AlignCase{"LowerRight", HAlign::Right, VAlign::Bottom}),
    [](const ::testing::TestParamInfo<AlignCase>& c) { return std::string(c.param.name); });

TEST_F(Fonts, WrapsAtSpacesToFitTheBox) {
    TextStyle st;
    st.size = 20;
    st.wrap = true;
    Rect box{0, 0, 120, 400};
    ASSERT_TRUE(fonts.layout("Videos not available right now", box, st, glyphs));
    Rect e = extent(glyphs);
    EXPECT_LE(e.width, 122);
    EXPECT_GT(e.height, 40) << "expected several lines";
    // Spaces advance the pen but leave no quad, so the 28 characters or so of a sentence cannot be
    // counted directly; comparing with the letters alone also shows that wrapping neither drops
    // nor repeats one.
    EXPECT_EQ(glyphs.size(), std::string("Videosnotavailablerightnow").size());
}

TEST_F(Fonts, AtlasesAreCachedPerSizeStep) {
    TextStyle st;
    st.size = 24;
    const auto* a = fonts.layout("a", {}, st, glyphs);
    const auto* b = fonts.layout("b", {}, st, glyphs);
    EXPECT_EQ(a->get(), b->get());
    st.size = 48;
    const auto* c = fonts.layout("a", {}, st, glyphs);
    // The first handle is read again after a second atlas has joined the library, so the pointers
    // layout returns must stay valid while the cache grows.
    EXPECT_NE(a->get(), c->get());
    EXPECT_EQ(fonts.atlasCount(), 2u);
}

TEST_F(Fonts, AnAtlasPackedAheadLaysOutAsOnePackedAtItsFirstDraw) {
    // A second library that never packs ahead serves as the reference, since the first would
    // answer from its own cached atlas.
    FontLibrary here;
    ASSERT_TRUE(here.available(FontWeight::Bold));
    ASSERT_TRUE(fonts.packAhead(FontWeight::Bold, 36));
    // 35.5 rounds up to the 36 step, so this asks for the atlas already requested. False means no
    // new work was started, not that packing failed.
    EXPECT_FALSE(fonts.packAhead(FontWeight::Bold, 35.5f)) << "the same size step is on its way";
    EXPECT_TRUE(fonts.packAhead(FontWeight::Regular, 36)) << "another face is another atlas";
    EXPECT_EQ(fonts.atlasesPackingAhead(), 2u);
    TextStyle st;
    st.size = 36;
    st.weight = FontWeight::Bold;
    std::vector<GlyphQuad> theirs;
    const auto* ahead = fonts.layout("PLAY Ré", {0, 0, 300, 60}, st, glyphs);
    const auto* inPlace = here.layout("PLAY Ré", {0, 0, 300, 60}, st, theirs);
    ASSERT_TRUE(ahead && inPlace);
    EXPECT_EQ(fonts.atlasesPackingAhead(), 1u) << "the bold one was taken by the layout";
    ASSERT_EQ(glyphs.size(), theirs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_FLOAT_EQ(glyphs[i].rect.x, theirs[i].rect.x) << i;
        EXPECT_FLOAT_EQ(glyphs[i].rect.y, theirs[i].rect.y) << i;
        EXPECT_FLOAT_EQ(glyphs[i].uv.x, theirs[i].uv.x) << i;
        EXPECT_FLOAT_EQ(glyphs[i].uv.y, theirs[i].uv.y) << i;
    }
    EXPECT_EQ((*ahead)->pixels(), (*inPlace)->pixels());
    EXPECT_EQ((*ahead)->filter, FilterMode::Bilinear);
    // Once the GPU has its pixels they may go, and come back packed again the same.
    const std::vector<Rgba8> first = (*ahead)->pixels();
    (*ahead)->dropPixels();
    // This has to come before the next call to pixels(), which packs them again and would hide
    // whether they had really gone.
    EXPECT_FALSE((*ahead)->holdsPixels());
    EXPECT_EQ((*ahead)->pixels(), first);
    EXPECT_FALSE(fonts.packAhead(FontWeight::Bold, 36)) << "packed already";
}

TEST_F(Fonts, AtlasesPackedAheadThatNothingDrewCanBeLetGo) {
    ASSERT_TRUE(fonts.packAhead(FontWeight::Regular, 20));
    // Only a finished one goes: wait (bounded, generously) for the worker.
    int dropped = 0;
    // Until the worker finishes, dropUnusedAhead returns 0, so it is polled: 3000 tries at 10 ms
    // bound the wait to about 30 seconds.
    for (int i = 0; i < 3000 && dropped == 0; ++i) {
        dropped = fonts.dropUnusedAhead();
        if (dropped == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(fonts.atlasesPackingAhead(), 0u);
    EXPECT_EQ(fonts.atlasCount(), 0u);
    TextStyle st;
    st.size = 20;
    EXPECT_NE(fonts.layout("a", {}, st, glyphs), nullptr) << "packed at its draw instead";
}

TEST(FontsMissing, NothingIsPackedAheadForAMissingFace) {
    FontLibrary fonts("/nonexistent/regular.ttf", "/nonexistent/bold.ttf");
    eng::LogCapture log;
    EXPECT_FALSE(fonts.packAhead(FontWeight::Regular, 24));
    EXPECT_EQ(fonts.atlasesPackingAhead(), 0u);
}

// Every glyph of the atlas (ASCII and Latin-1), laid out at one size.
std::string everyGlyph() {
    std::string s;
    // Runs from 33 to 126, leaving out the space, which has no ink. With the 95 Latin-1 codes
    // below, the string holds 189 characters.
    for (int c = 33; c < 127; ++c)
        s += static_cast<char>(c);
    for (int c = 161; c < 256; ++c) {  // two bytes of UTF-8 each
        // The lead byte carries the top two bits and the next byte the low six: 233 (é) becomes
        // 0xc3 0xa9.
        s += static_cast<char>(0xc0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3f));
    }
    return s;
}

class AtlasSizes : public Fonts, public ::testing::WithParamInterface<int> {};
TEST_P(AtlasSizes, HoldEveryGlyphInLittleMoreThanTheirOwnArea) {
    TextStyle st;
    st.size = static_cast<float>(GetParam());
    st.wrap = false;
    const auto* atlas = fonts.layout(everyGlyph(), {0, 0, 1e6f, 1e6f}, st, glyphs);
    ASSERT_TRUE(atlas);
    const Texture& t = **atlas;
    EXPECT_EQ(t.format, TexelFormat::Coverage) << "glyphs go to the GPU as one channel";
    ASSERT_GT(glyphs.size(), 180u);
    double glyphArea = 0;
    for (const GlyphQuad& g : glyphs) {
        // Inside the atlas, and drawn from texels that hold ink: a glyph cut off by the
        // atlas's trimmed height, or placed by the wrong height, reads empty rows.
        int x0 = static_cast<int>(std::lround(g.uv.x * static_cast<float>(t.width())));
        // The uv values are fractions of the atlas, so multiplying by its size gives texels back;
        // rounding rather than truncating keeps a float just under a whole number from landing one
        // texel short.
        int y0 = static_cast<int>(std::lround(g.uv.y * static_cast<float>(t.height())));
        int w = static_cast<int>(std::lround(g.uv.width * static_cast<float>(t.width())));
        int h = static_cast<int>(std::lround(g.uv.height * static_cast<float>(t.height())));
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LE(x0 + w, t.width());
        ASSERT_LE(y0 + h, t.height());
        int ink = 0, firstRow = 0, lastRow = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                Rgba8 p = t.pixel(x, y);
                EXPECT_EQ(p.r, 255);  // white: the colour comes from the text's tint
                ink += p.a;
                if (y == y0) firstRow += p.a;
                if (y == y0 + h - 1) lastRow += p.a;
            }
        EXPECT_GT(ink, 0) << "glyph at " << x0 << "," << y0;
        // Only the sum is tested, so one blank edge row passes; both blank means the box is
        // shifted or too tall for its glyph.
        EXPECT_GT(firstRow + lastRow, 0) << "a glyph's box reaches its ink at the top or bottom";
        glyphArea += static_cast<double>(w + 1) * static_cast<double>(h + 1);  // and padding
    }
    double atlasArea = static_cast<double>(t.width()) * static_cast<double>(t.height());
    // The square power-of-two rule this replaced gave 5 to 10 x (at 19 px: 512 x 512 for
    // about 41 000 px² of glyphs); packed and trimmed it is 1.04 to 1.11 x.
    EXPECT_LE(atlasArea, 1.3 * glyphArea) << t.width() << " x " << t.height();
}
INSTANTIATE_TEST_SUITE_P(Text, AtlasSizes, ::testing::Values(12, 19, 27, 42, 64, 100, 160),
                         [](const ::testing::TestParamInfo<int>& c) {
                             return "Px" + std::to_string(c.param);
                         });

struct SizeCase {
    float in;
    int out;
};
// Sizes round up to steps that widen as they grow: 12.4 gives 13, 33 gives 34, 65 gives 68. The
// result stays within 1 to 160, and zero, negative and NaN sizes all give 1, so a bad size still
// names a usable step.
class SizeSteps : public ::testing::TestWithParam<SizeCase> {};
TEST_P(SizeSteps, Quantise) {
    EXPECT_EQ(FontLibrary::quantiseSize(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Text, SizeSteps,
                         ::testing::Values(SizeCase{12, 12}, SizeCase{12.4f, 13}, SizeCase{33, 34},
                                           SizeCase{65, 68}, SizeCase{900, 160}, SizeCase{0, 1},
                                           SizeCase{-4, 1}, SizeCase{NAN, 1}),
                         [](const ::testing::TestParamInfo<SizeCase>& c) {
                             // Named by index because GoogleTest allows only letters, digits and
                             // underscores in these names, which rules out 12.4 and -4.
                             return "Case" + std::to_string(c.index);
                         });

struct Utf8Case {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> codes;
};
class Utf8 : public ::testing::TestWithParam<Utf8Case> {};
TEST_P(Utf8, Decodes) {
    const Utf8Case& c = GetParam();
    std::vector<std::uint32_t> got;
    // decodeUtf8 moves i past what it read, and the loop has no other step, so it must consume at
    // least one byte even on bad input. A broken sequence costs one '?' per bad byte: the lone
    // 0xc3 before '(' gives '?', and '(' is then decoded as itself.
    for (size_t i = 0; i < c.text.size();)
        got.push_back(gl::decodeUtf8(c.text, i));
    EXPECT_EQ(got, c.codes);
}
INSTANTIATE_TEST_SUITE_P(Text, Utf8,
                         ::testing::Values(Utf8Case{"Ascii", "ab", {'a', 'b'}},
                                           Utf8Case{"TwoBytes", "\xc3\xa9!", {0xe9, '!'}},
                                           Utf8Case{"ThreeBytes", "\xe2\x82\xac", {0x20ac}},
                                           Utf8Case{"Truncated", "a\xe2\x82", {'a', '?', '?'}},
                                           Utf8Case{"BadContinuation", "\xc3(", {'?', '('}},
                                           Utf8Case{"StrayContinuation", "\x80", {'?'}}),
                         [](const ::testing::TestParamInfo<Utf8Case>& c) {
                             return std::string(c.param.name);
                         });

TEST(FontsMissing, NameThePackageAndDrawNothing) {
    // Capturing starts before the library is built, so a message logged as early as its
    // constructor is counted too.
    LogCapture log;
    FontLibrary fonts("/nonexistent/NoSuch.ttf", "/nonexistent/NoSuchBold.ttf");
    std::vector<GlyphQuad> glyphs;
    TextStyle st;
    EXPECT_EQ(fonts.layout("Hello", {0, 0, 100, 100}, st, glyphs), nullptr);
    EXPECT_TRUE(glyphs.empty());
    EXPECT_EQ(fonts.measure("Hello", 20, FontWeight::Regular).x, 0);
    EXPECT_NE(fonts.error().find("fonts-dejavu-core"), std::string::npos);
    // Both layout and measure ran into the missing face, yet the log may hold a single error, or a
    // label drawn every frame would flood it.
    EXPECT_EQ(log.count("fonts-dejavu-core", LogLevel::Error), 1) << "reported once";
}

}  // namespace

namespace {

using eng::FontWeight;
using eng::Rect;
using eng::TextStyle;
using eng::Vec2;

// The label is a component and needs an engine to live in, so this uses the scene fixture and
// repeats the font check in the test itself.
class BestFit : public hr::test::SceneTest {};

TEST_F(BestFit, PicksTheLargestSizeThatFitsTheBox) {
    eng::gl::FontLibrary fonts;
    if (!fonts.available(FontWeight::Regular)) GTEST_SKIP() << fonts.error();
    eng::Text& t = engine.createObject("label").addComponent<eng::Text>();
    t.text = "Videos not available!";
    t.bestFit = true;
    t.minSize = 10;
    t.maxSize = 120;
    Rect box{0, 0, 300, 200};
    float size = eng::gl::UiDrawer::screenFontSize(t, 1, box, fonts);
    EXPECT_GE(size, 10);
    // Strictly below maxSize, so it is the box that limits the size and the one-size-up check
    // further down has something to overflow.
    EXPECT_LT(size, 120);
    TextStyle st;
    st.wrap = true;
    st.size = size;
    Vec2 fits = fonts.measureBox(t.text, box.width, st);
    EXPECT_LE(fits.x, box.width + 0.5f);
    EXPECT_LE(fits.y, box.height + 0.5f);
    // Fitting alone would also hold for a size far too small; one pixel more must overflow in
    // width or height, which pins the answer as the largest.
    st.size = size + 1;
    Vec2 over = fonts.measureBox(t.text, box.width, st);
    EXPECT_TRUE(over.x > box.width + 0.5f || over.y > box.height + 0.5f)
        << "one size up still fits";
    // On a canvas at half scale the same label covers half the pixels.
    EXPECT_NEAR(eng::gl::UiDrawer::screenFontSize(t, 0.5f, {0, 0, 150, 100}, fonts), size * 0.5f,
                0.51f);
    // Without bestFit the box plays no part: the size is fontSize times the canvas scale, 40 x 0.5
    // = 20.
    t.bestFit = false;
    t.fontSize = 40;
    EXPECT_FLOAT_EQ(eng::gl::UiDrawer::screenFontSize(t, 0.5f, box, fonts), 20);
}

}  // namespace
