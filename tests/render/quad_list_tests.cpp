// The 2D layer's gathered quads: which quads share a draw call (CPU only), and on an
// offscreen context that a gathered list draws the very picture that drawing every quad
// in order gives, across textures, scissor boxes and the 16-bit index limit.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gl/gl_convention.hpp"
#include "engine/render/gl/gpu_cache.hpp"
#include "engine/render/gl/quad_batch.hpp"
#include "tests/render/gl_fixture.hpp"

namespace {

using namespace eng;
using eng::gl::QuadList;
using eng::gl::ScissorBox;

struct Quad {
    GLuint texture;
    Rect r;
    bool coverage = false;
    int scissor = -1;  // into the case's boxes
};

struct RunCase {
    const char* name;
    std::vector<Quad> quads;
    size_t runs;
};

const ScissorBox kBoxes[] = {{0, 0, 50, 50}, {10, 10, 50, 50}};

class Runs : public ::testing::TestWithParam<RunCase> {};

TEST_P(Runs, QuadsShareACallOnlyWhenNothingBetweenOverlapsThem) {
    QuadList list;
    for (const Quad& q : GetParam().quads) {
        list.setScissor(q.scissor < 0 ? nullptr : &kBoxes[q.scissor]);
        list.addRect(q.texture, q.r, {0, 0, 1, 1}, Color::white(), q.coverage);
    }
    EXPECT_EQ(list.runCount(), GetParam().runs);
    EXPECT_EQ(list.quadCount(), GetParam().quads.size());
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.runCount(), 0u);
}

std::vector<Quad> alternating(int n, float step) {
    std::vector<Quad> q;
    for (int i = 0; i < n; ++i)
        q.push_back({static_cast<GLuint>(1 + i % 2), {step * static_cast<float>(i), 0, 10, 10}});
    return q;
}

// `kinds` pictures side by side, then the first one's again beyond them.
std::vector<Quad> manyKindsThenTheFirst(int kinds) {
    std::vector<Quad> q;
    for (int i = 0; i <= kinds; ++i)
        q.push_back(
            {static_cast<GLuint>(1 + i % kinds), {20.0f * static_cast<float>(i), 0, 10, 10}});
    return q;
}

// Panels (texture 1) with a label (texture 2) on each, side by side.
const Rect kLeft{0, 0, 40, 20}, kRight{100, 0, 40, 20}, kLeftText{5, 5, 20, 10},
    kRightText{105, 5, 20, 10};

INSTANTIATE_TEST_SUITE_P(
    QuadList, Runs,
    ::testing::Values(
        RunCase{"LabelsOnPanelsSideBySide",
                {{1, kLeft}, {2, kLeftText}, {1, kRight}, {2, kRightText}},
                2},
        RunCase{"APanelOverTheFirstLabelComesAfterIt",
                {{1, kLeft}, {2, kLeftText}, {1, {10, 0, 40, 20}}, {2, kRightText}},
                3},
        RunCase{"WithinAPixelCountsAsOverlapping",
                {{1, {0, 0, 10, 10}}, {2, {10.5f, 0, 10, 10}}, {1, {21, 0, 10, 10}}},
                3},
        RunCase{"APixelAndMoreApartIsNot",
                {{1, {0, 0, 10, 10}}, {2, {12.5f, 0, 10, 10}}, {1, {25, 0, 10, 10}}},
                2},
        RunCase{"PlainColourIsAKindOfItsOwn",
                {{0, kLeft}, {1, kLeftText}, {0, kRight}, {1, kRightText}},
                2},
        RunCase{"CoverageIsAKindOfItsOwn",
                {{1, kLeft}, {1, kLeftText, true}, {1, kRight}, {1, kRightText, true}},
                2},
        RunCase{"CoverageOfThePlainColourIsIgnored", {{0, kLeft}, {0, kRight, true}}, 1},
        RunCase{"EachScissorBoxIsAKindOfItsOwn",
                {{1, kLeft, false, 0},
                 {1, kRight, false, 1},
                 {1, {200, 0, 10, 10}, false, 0},
                 {1, {300, 0, 10, 10}}},
                3},
        RunCase{"OverlappingKindsAlternating", alternating(6, 5), 6},
        RunCase{"ApartKindsAlternating", alternating(40, 20), 2},
        RunCase{"TheFirstKindWithinReach", manyKindsThenTheFirst(QuadList::kLookBack),
                QuadList::kLookBack},
        RunCase{"TheFirstKindOutOfReach", manyKindsThenTheFirst(QuadList::kLookBack + 1),
                QuadList::kLookBack + 2},
        RunCase{"AQuadThatIsNotANumberOverlapsEverything",
                {{1, kLeft}, {2, {NAN, 0, 10, 10}}, {1, kRight}},
                3}),
    [](const ::testing::TestParamInfo<RunCase>& c) { return std::string(c.param.name); });

// ---- on an offscreen context

constexpr int kSize = 96;

GLuint makeTexture(GLenum format, const std::vector<std::uint8_t>& texels, int n) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, n, n, 0, format,
                 GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// Which quads of a list hide what is under them (the 3D picture then goes unshaded
// there). A 64 x 64 picture (texture 7) wholly opaque but for one see-through texel at
// (40, 40); texture 8 is unknown (no blocks), texture 9 the same picture mipmapped.
struct HiddenCase {
    const char* name;
    GLuint texture;
    Rect r;
    Rect uv;
    float alpha = 1;
    bool coverage = false;
    int scissor = -1;  // into kBoxes
    std::vector<ScissorBox> boxes;
};

class Hidden : public ::testing::TestWithParam<HiddenCase> {
protected:
    static gl::OpaqueBlocks picture(bool mipmapped) {
        std::vector<Rgba8> px(64 * 64, Rgba8{10, 20, 30, 255});
        px[40 * 64 + 40].a = 254;
        gl::OpaqueBlocks b;
        b.make(64, 64, px.data(), mipmapped);
        return b;
    }
};

TEST_P(Hidden, OnlyWhollyOpaqueUprightQuadsHideWhatIsUnder) {
    const HiddenCase& c = GetParam();
    const gl::OpaqueBlocks plain = picture(false), mipmapped = picture(true);
    QuadList list;
    list.addRect(3, {0, 0, 500, 500}, {0, 0, 1, 1}, Color::white().withAlpha(0.5f));  // a dimmer
    list.setScissor(c.scissor < 0 ? nullptr : &kBoxes[c.scissor]);
    list.addRect(c.texture, c.r, c.uv, Color::white().withAlpha(c.alpha), c.coverage);
    std::vector<ScissorBox> boxes{{1, 2, 3, 4}};  // cleared first
    list.opaqueBoxes(
        [&](GLuint t) -> const gl::OpaqueBlocks* {
            return t == 7 ? &plain : t == 9 ? &mipmapped : nullptr;
        },
        100, boxes);
    EXPECT_EQ(boxes, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(
    QuadList, Hidden,
    ::testing::Values(
        // Plain colour: its whole pixels (a box with fractional edges keeps those inside).
        HiddenCase{"PlainColour",
                   0,
                   {10.5f, 20, 100, 60.25f},
                   {0, 0, 1, 1},
                   1,
                   false,
                   -1,
                   {{11, 20, 99, 60}}},
        HiddenCase{"SeeThroughColour", 0, {10, 20, 100, 60}, {0, 0, 1, 1}, 0.99f, false, -1, {}},
        HiddenCase{"Glyphs", 7, {10, 20, 100, 60}, {0.125f, 0.125f, 0.25f, 0.25f}, 1, true, -1, {}},
        HiddenCase{"TooSmall", 0, {10, 20, 9, 10}, {0, 0, 1, 1}, 1, false, -1, {}},
        HiddenCase{"CutToItsScissorBox",
                   0,
                   {-20, -20, 60, 60},
                   {0, 0, 1, 1},
                   1,
                   false,
                   0,
                   {{0, 0, 40, 40}}},
        // Texels 8..31 of the picture, magnified: opaque, and so is a texel either side.
        HiddenCase{"OpaqueTexels",
                   7,
                   {0, 0, 200, 200},
                   {0.125f, 0.125f, 0.375f, 0.375f},
                   1,
                   false,
                   -1,
                   {{0, 0, 200, 200}}},
        // Texels 8..39: the see-through texel at 40 is within the bilinear filter's reach.
        HiddenCase{"SeeThroughTexelWithinReach",
                   7,
                   {0, 0, 200, 200},
                   {0.125f, 0.125f, 0.5f, 0.5f},
                   1,
                   false,
                   -1,
                   {}},
        HiddenCase{"SeeThroughTexelInside",
                   7,
                   {0, 0, 200, 200},
                   {0.125f, 0.125f, 0.75f, 0.75f},
                   1,
                   false,
                   -1,
                   {}},
        HiddenCase{"UnknownPicture",
                   8,
                   {0, 0, 200, 200},
                   {0.125f, 0.125f, 0.375f, 0.375f},
                   1,
                   false,
                   -1,
                   {}},
        // Texels 16..31 drawn in 10 pixels: without mipmaps a texel either side is read;
        // with them the smaller levels, whose texels reach the see-through one. Drawn
        // magnified, the levels are not read.
        HiddenCase{"MinifiedWithoutMipmaps",
                   7,
                   {0, 0, 10, 10},
                   {0.25f, 0.25f, 0.25f, 0.25f},
                   1,
                   false,
                   -1,
                   {{0, 0, 10, 10}}},
        HiddenCase{"MinifiedMipmapsReachFurther",
                   9,
                   {0, 0, 10, 10},
                   {0.25f, 0.25f, 0.25f, 0.25f},
                   1,
                   false,
                   -1,
                   {}},
        HiddenCase{"MagnifiedMipmaps",
                   9,
                   {0, 0, 200, 200},
                   {0.125f, 0.125f, 0.375f, 0.375f},
                   1,
                   false,
                   -1,
                   {{0, 0, 200, 200}}},
        HiddenCase{
            "BeyondThePicture", 7, {0, 0, 200, 200}, {-0.2f, 0, 0.5f, 0.5f}, 1, false, -1, {}}),
    [](const ::testing::TestParamInfo<HiddenCase>& c) { return std::string(c.param.name); });

TEST(QuadListHidden, LeaningQuadsHideNothing) {
    const gl::OpaqueBlocks none;
    QuadList list;
    list.add(
        0,
        {{{0, 0, 0}, {100, 10, 0}, {-10, 100, 0}, {90, 110, 0}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        Color::white());
    std::vector<ScissorBox> boxes;
    list.opaqueBoxes([&](GLuint) { return &none; }, 1, boxes);
    EXPECT_TRUE(boxes.empty());
}

class GlQuadList : public hr::test::OffscreenGlTest<> {
protected:
    void SetUp() override {
        if (!openContext(kSize, kSize)) return;
        std::string error;
        ASSERT_TRUE(batch.init(error)) << error;
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        // Three pictures: two 4 x 4 RGBA patterns and a one-channel ramp (drawn as coverage).
        for (int k = 0; k < 2; ++k) {
            std::vector<std::uint8_t> rgba;
            for (int i = 0; i < 16; ++i)
                for (int c = 0; c < 4; ++c)
                    rgba.push_back(static_cast<std::uint8_t>((i * 37 + c * 91 + k * 53) % 256));
            textures.push_back(makeTexture(GL_RGBA, rgba, 4));
        }
        std::vector<std::uint8_t> ramp;
        for (int i = 0; i < 16; ++i)
            ramp.push_back(static_cast<std::uint8_t>(i * 17));
        textures.push_back(makeTexture(GL_RED, ramp, 4));
    }
    void TearDown() override {
        if (!context) return;
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    }

    struct Drawn {
        GLuint texture;
        bool coverage;
        int scissor;  // into boxes, -1 none
        gl::QuadCorners corners;
        Color color;
    };

    // A mix of overlapping and separate quads of every kind, some cut to a box, some
    // turned (corners off the axes), translucent, from a fixed sequence.
    std::vector<Drawn> mixed(int n, float maxSize) {
        std::vector<Drawn> out;
        std::uint32_t s = 12345;
        auto next = [&] {
            s = s * 1664525u + 1013904223u;
            return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(next() * 4);  // 0: plain, 1-3: the pictures
            const GLuint texture = kind == 0 ? 0 : textures[static_cast<size_t>(kind - 1)];
            float x = next() * (kSize - 4), y = next() * (kSize - 4);
            float w = 2 + next() * maxSize, h = 2 + next() * maxSize, lean = next() * 6 - 3;
            gl::QuadCorners q{{{x, y, 0},
                               {x + w, y + lean, 0},
                               {x - lean, y + h, 0},
                               {x + w - lean, y + h + lean, 0}},
                              {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
            Color c{next(), next(), next(), 0.3f + 0.7f * next()};
            int scissor = next() < 0.25f ? static_cast<int>(next() * 2) : -1;
            out.push_back({texture, kind == 3, scissor, q, c});
        }
        return out;
    }

    Bitmap read() {
        Bitmap b;
        b.width = b.height = kSize;
        b.pixels.resize(static_cast<size_t>(kSize * kSize));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, b.pixels.data());
        return b;
    }

    // Every quad drawn as it comes, a call whenever its kind changes.
    Bitmap inOrder(const std::vector<Drawn>& quads) {
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        batch.begin(gl::ortho(0, kSize, 0, kSize), nullptr);
        int scissor = -1;
        glDisable(GL_SCISSOR_TEST);
        for (const Drawn& d : quads) {
            if (d.scissor != scissor) {
                batch.flush();
                scissor = d.scissor;
                if (scissor < 0) {
                    glDisable(GL_SCISSOR_TEST);
                } else {
                    const ScissorBox& b = kBoxes[scissor];
                    glEnable(GL_SCISSOR_TEST);
                    glScissor(b.x, b.y, b.width, b.height);
                }
            }
            batch.add(d.texture, d.corners, d.color, d.coverage);
        }
        batch.flush();
        glDisable(GL_SCISSOR_TEST);
        return read();
    }

    // The same quads gathered into a list and drawn in one go.
    Bitmap gathered(const std::vector<Drawn>& quads, int* calls) {
        glClearColor(0.1f, 0.2f, 0.3f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        list.clear();
        for (const Drawn& d : quads) {
            list.setScissor(d.scissor < 0 ? nullptr : &kBoxes[d.scissor]);
            list.add(d.texture, d.corners, d.color, d.coverage);
        }
        *calls = 0;
        batch.draw(list, gl::ortho(0, kSize, 0, kSize), calls);
        return read();
    }

    static int differingPixels(const Bitmap& a, const Bitmap& b) {
        int n = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i)
            n += hr::test::colourDistance(a.pixels[i], b.pixels[i]) > 0;
        return n;
    }

    gl::QuadBatch batch;
    QuadList list;
    std::vector<GLuint> textures;
};

TEST_F(GlQuadList, AGatheredListDrawsThePictureDrawingInOrderGives) {
    const std::vector<Drawn> quads = mixed(400, 24);
    const Bitmap expected = inOrder(quads);
    int calls = 0;
    const Bitmap got = gathered(quads, &calls);
    EXPECT_EQ(differingPixels(expected, got), 0);
    EXPECT_EQ(static_cast<size_t>(calls), list.runCount());
    EXPECT_LT(list.runCount(), quads.size() * 3 / 4) << "quads apart share calls";
    // And a list drawn again after clear() holds only what came after.
    const std::vector<Drawn> few(quads.begin(), quads.begin() + 10);
    EXPECT_EQ(differingPixels(inOrder(few), gathered(few, &calls)), 0);
}

TEST_F(GlQuadList, AListBeyondTheIndexLimitDrawsFromEachUploadInTurn) {
    // Small quads, mostly apart, so that runs reach across the end of the first upload
    // of kMaxQuads quads; the last ones drawn are on top.
    const int n = static_cast<int>(gl::QuadBatch::kMaxQuads) + 700;
    std::vector<Drawn> quads = mixed(n, 3);
    const Bitmap expected = inOrder(quads);
    int calls = 0;
    const Bitmap got = gathered(quads, &calls);
    EXPECT_EQ(differingPixels(expected, got), 0);
    EXPECT_GT(static_cast<size_t>(calls), list.runCount()) << "a run split at the limit";
}

}  // namespace
