#pragma once
// A hidden offscreen window with a GL context and an engine drawing into it. Tests that
// use it skip (with the reason) only when no GL context can be made at all.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/screenshot.hpp"
#include "tests/render/sdl_video.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::test {

// A hidden GL context of this many pixels on SDL's offscreen driver; null with the reason.
inline std::unique_ptr<eng::GlContext> offscreenContext(int width, int height, std::string& error) {
    eng::GlContextOptions o;
    o.hidden = true;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.videoDriver = "offscreen";
    return eng::GlContext::create(o, error);
}

// A fixture (over `Base`, e.g. a parameterised test) holding a hidden GL context. Its
// SetUp begins with `if (!openContext(width, height)) return;`: when no context can be
// made at all, the test is marked skipped with the reason and its body does not run.
// Members of the fixture built on it go before `context`, their GL objects with them.
template <typename Base = ::testing::Test>
class OffscreenGlTest : public Base {
protected:
    static void SetUpTestSuite() {
        // No X server needed: SDL makes the context through EGL.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        keepVideoLoaded();
    }
    bool openContext(int width, int height) {
        std::string error;
        context = offscreenContext(width, height, error);
        if (!context) [&] { GTEST_SKIP() << "no OpenGL context can be made here: " << error; }();
        return context != nullptr;
    }

    std::unique_ptr<eng::GlContext> context;
};

class GlSceneTest : public OffscreenGlTest<> {
protected:
    // Small pictures keep software rendering fast; portrait like the game.
    static constexpr int kWidth = 108, kHeight = 192;

    void SetUp() override {
        if (!openContext(kWidth, kHeight)) return;
        engine = std::make_unique<eng::Engine>(headlessConfig());
        engine->setScreenSize(context->drawableSize());
        renderer = &engine->addSystem<eng::GlRenderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }
    void TearDown() override {
        engine.reset();  // the renderer's GL objects go while the context lives
        context.reset();
    }

    eng::Camera& addCamera(eng::Vec3 position, eng::Vec3 target) {
        eng::Object& o = engine->createObject("Main Camera");
        o.setTag("MainCamera");
        o.transform().setPosition(position);
        o.transform().lookAt(target);
        return o.addComponent<eng::Camera>();
    }

    // Runs `frames` frames and returns the last one's picture.
    eng::Bitmap render(int frames = 1) {
        for (int i = 0; i < frames - 1; ++i)
            frame();
        renderer->requestCapture();
        frame();
        return renderer->takeCapture();
    }
    void frame() {
        engine->frame();
        context->swapBuffers();
    }

    std::unique_ptr<eng::Engine> engine;
    eng::GlRenderer* renderer = nullptr;
};

inline int colourDistance(eng::Rgba8 a, eng::Rgba8 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

}  // namespace hr::test
