// The 3D picture's target on an offscreen context: its copy into the window's
// framebuffer is exact, pixel for pixel, single-sampled (drawn) or multisampled (blit),
// lands where the window's picture starts and touches nothing beyond it.
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/render/gl/render_target.hpp"
#include "tests/render/gl_fixture.hpp"

namespace {

using namespace eng;

constexpr int kWindow = 64;
// Odd sizes smaller than the window: a copy off by a pixel or flipped shows.
constexpr ScreenSize kPicture{37, 53};

struct Patch {
    int x, y, width, height;
    Rgba8 color;
};

// A background with patches at the picture's corners and edges, one pixel wide where
// that tells most.
const Rgba8 kBackground{20, 40, 60, 255};
const std::vector<Patch> kPatches = {
    {0, 0, 1, 1, {255, 0, 0, 255}},
    {kPicture.width - 1, 0, 1, 5, {0, 255, 0, 255}},
    {0, kPicture.height - 1, 7, 1, {0, 0, 255, 255}},
    {kPicture.width - 1, kPicture.height - 1, 1, 1, {255, 255, 0, 255}},
    {10, 20, 3, 9, {130, 70, 200, 255}},
    {11, 0, 1, kPicture.height, {250, 128, 1, 255}},
};

Rgba8 expectedAt(int x, int y) {
    Rgba8 c = kBackground;
    for (const Patch& p : kPatches)
        if (x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height) c = p.color;
    return c;
}

class Resolve : public hr::test::OffscreenGlTest<::testing::TestWithParam<int>> {
protected:
    void SetUp() override { openContext(kWindow, kWindow); }
};

TEST_P(Resolve, TheCopyIsExactAndStaysWithinThePicture) {
    const int samples = GetParam();
    GLint driverMax = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &driverMax);
    if (samples > driverMax) GTEST_SKIP() << "the driver has " << driverMax << " samples at most";
    // The window's picture: white, so that what the copy misses or overruns shows.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    gl::RenderTarget target;
    ASSERT_TRUE(target.ensure(kPicture, samples));
    target.bind();
    auto clearTo = [](Rgba8 c) {
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    clearTo(kBackground);
    glEnable(GL_SCISSOR_TEST);
    for (const Patch& p : kPatches) {
        glScissor(p.x, p.y, p.width, p.height);
        clearTo(p.color);
    }
    // States a frame leaves on, which the copy must not apply to itself.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glEnable(GL_CULL_FACE);
    glScissor(0, 0, 1, 1);
    glViewport(0, 0, kWindow, kWindow);

    target.resolveTo(0);
    EXPECT_EQ(target.copiedByDrawing(), samples < 2) << "single-sampled pictures are drawn";
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "the framebuffer copied into is left bound";

    std::vector<Rgba8> window(static_cast<size_t>(kWindow * kWindow));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWindow, kWindow, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
    int wrong = 0, overrun = 0;
    for (int y = 0; y < kWindow; ++y)
        for (int x = 0; x < kWindow; ++x) {
            const Rgba8 got = window[static_cast<size_t>(y * kWindow + x)];
            const bool inside = x < kPicture.width && y < kPicture.height;
            const Rgba8 want = inside ? expectedAt(x, y) : Rgba8{255, 255, 255, 255};
            if (got.r != want.r || got.g != want.g || got.b != want.b) {
                ++(inside ? wrong : overrun);
                if (wrong + overrun <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got.r) << " "
                                  << int(got.g) << " " << int(got.b) << ", wanted " << int(want.r)
                                  << " " << int(want.g) << " " << int(want.b);
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels of the picture copied otherwise";
    EXPECT_EQ(overrun, 0) << "pixels beyond the picture touched";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(RenderTarget, Resolve, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& c) {
                             return c.param < 2 ? std::string("SingleSampled")
                                                : "Multisampled" + std::to_string(c.param);
                         });

}  // namespace
