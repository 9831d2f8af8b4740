// The real game scene drawn by the GL renderer on an offscreen context: the court, the
// balls and the hoop show up over the backdrop, and every panel the scene can raise
// stays within the frame's draw-call budget.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_context.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/gl/png_writer.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/renderers.hpp"
#include "engine/ui/canvas.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/game_ui_controller.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"
#include "tests/render/gl_fixture.hpp"
#include "tests/render/sdl_video.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hr::test::colourDistance;

constexpr int kDrawCallBudget = 100;

class GameSceneRender : public hr::test::OffscreenGlTest<> {
protected:
    // Half the window's default size: the same layout, a quarter of the pixels to shade.
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override {
        if (!openContext(kWidth, kHeight)) return;
        engine = std::make_unique<eng::Engine>(hr::test::headlessConfig());
        engine->setScreenSize(context->drawableSize());
        engine->addSystem<eng::PhysicsWorld>();
        engine->addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        hoop::registerScenes(*engine);
        {
            eng::Engine::BuildScope scope(*engine);
            hoop::buildPersistentServices(*engine);
        }
        engine->time().setTimeScale(hoop::TalGameConfig::s_Instance->gameTimeScale);
        ASSERT_TRUE(engine->loadSceneNow(hoop::kGameScene));
        ASSERT_TRUE(engine->runUntil(
            [] {
                auto* g = hoop::TalGameController::data;
                return g && g->gameStatus == hoop::GameStatus::Status_Normal;
            },
            600))
            << "the countdown never handed over to play";
        engine->runFrames(30);  // the balls settle in their rack
        // Only now the renderer: the countdown's 170 frames drawn by llvmpipe (under the
        // sanitizers too) would be most of the suite's time, and nothing here looks at them.
        renderer = &engine->addSystem<eng::GlRenderer>();
        ASSERT_TRUE(renderer->ok()) << renderer->error();
    }
    void TearDown() override {
        engine.reset();
        context.reset();
    }

    // The scene as it stands, drawn again (no frame runs) and read back.
    eng::Bitmap picture() {
        renderer->requestCapture();
        EXPECT_TRUE(renderer->redrawWith({}));
        return renderer->takeCapture();
    }
    eng::Vec2 onScreen(eng::Vec3 world) {
        eng::Vec3 s = eng::Camera::main(*engine)->worldToScreenPoint(world);
        return {s.x, s.y};
    }
    static eng::Rgba8 at(const eng::Bitmap& b, eng::Vec2 p) {
        int x = std::clamp(static_cast<int>(p.x), 0, b.width - 1);
        int y = std::clamp(static_cast<int>(p.y), 0, b.height - 1);
        return b
            .pixels[static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)];
    }
    // The largest colour difference of the two pictures within `radius` pixels of `p`.
    static int differenceNear(const eng::Bitmap& a, const eng::Bitmap& b, eng::Vec2 p, int radius) {
        int most = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                eng::Vec2 q{p.x + static_cast<float>(dx), p.y + static_cast<float>(dy)};
                most = std::max(most, colourDistance(at(a, q), at(b, q)));
            }
        return most;
    }
    // Everything but the backdrop sprite goes dark: meshes and the interface are switched
    // off. Returns what was switched off, to switch it back on.
    std::vector<eng::Component*> hideAllButTheBackdrop() {
        std::vector<eng::Component*> off;
        for (const auto& o : engine->objects()) {
            if (!o) continue;
            for (const auto& c : o->components()) {
                auto* comp = c.get();
                bool hide =
                    dynamic_cast<eng::MeshRenderer*>(comp) || dynamic_cast<eng::Canvas*>(comp);
                if (hide && comp->enabled()) {
                    comp->setEnabled(false);
                    off.push_back(comp);
                }
            }
        }
        return off;
    }

    std::unique_ptr<eng::Engine> engine;
    eng::GlRenderer* renderer = nullptr;
};

TEST_F(GameSceneRender, BallsAndHoopStandOutFromTheBackdrop) {
    eng::Bitmap full = picture();
    ASSERT_EQ(full.width, kWidth);
    ASSERT_EQ(full.height, kHeight);
    // Not blank: a painted scene has many colours, not a cleared screen's one.
    std::set<std::uint32_t> colours;
    for (size_t i = 0; i < full.pixels.size(); i += 7) {
        const eng::Rgba8 p = full.pixels[i];
        colours.insert(static_cast<std::uint32_t>(p.r) << 16 |
                       static_cast<std::uint32_t>(p.g) << 8 | p.b);
    }
    EXPECT_GT(colours.size(), 500u);

    std::vector<eng::Component*> hidden = hideAllButTheBackdrop();
    ASSERT_FALSE(hidden.empty());
    eng::Bitmap backdrop = picture();
    for (eng::Component* c : hidden)
        c->setEnabled(true);

    std::vector<eng::Object*> balls;
    engine->findAllWithTag("Basketball", balls);
    ASSERT_EQ(balls.size(), 6u);
    for (eng::Object* ball : balls) {
        eng::Vec2 p = onScreen(ball->transform().position());
        ASSERT_TRUE(p.x >= 0 && p.x < kWidth && p.y >= 0 && p.y < kHeight)
            << "a ball in the rack is off screen at " << p.x << ", " << p.y;
        // Near its centre (a seam may cross the centre itself).
        EXPECT_GT(differenceNear(full, backdrop, p, 3), 60)
            << "the ball at " << p.x << ", " << p.y << " looks like the backdrop";
    }
    eng::Object* basket = engine->find(hoop::names::kBasket);
    ASSERT_NE(basket, nullptr);
    eng::Vec2 ring = onScreen(basket->transform().position());
    EXPECT_GT(differenceNear(full, backdrop, ring, 3), 60)
        << "no hoop drawn at " << ring.x << ", " << ring.y;

    // And drawing the same scene again gives the same picture.
    eng::Bitmap again = picture();
    EXPECT_EQ(again.pixels, full.pixels);
}

TEST_F(GameSceneRender, RedrawingPaintsOverTheSceneWithoutRunningAFrame) {
    int overlayCalls = 0;
    eng::overlayDrawers(*engine).add([&](eng::Painter2D&) { ++overlayCalls; });
    const auto frameBefore = engine->time().frameCount();
    renderer->requestCapture();
    ASSERT_TRUE(renderer->redrawWith([](eng::Painter2D& p) {
        p.fillRect(
            {0, 0, static_cast<float>(p.size().width) / 2, static_cast<float>(p.size().height)},
            eng::Color::hex(0xff00ff));
    }));
    eng::Bitmap shot = renderer->takeCapture();
    EXPECT_EQ(engine->time().frameCount(), frameBefore);
    EXPECT_EQ(overlayCalls, 0) << "what holds the game is painted in place of the overlays";
    EXPECT_EQ(at(shot, {10, 10}), (eng::Rgba8{255, 0, 255, 255})) << "the painted half";
    EXPECT_NE(at(shot, {kWidth - 10, kHeight / 2}), (eng::Rgba8{255, 0, 255, 255}))
        << "the scene's half";
    engine->frame();
    EXPECT_EQ(overlayCalls, 1) << "a frame paints the overlays again";
}

struct PanelCase {
    const char* name;
    eng::Object* (*panel)(eng::Engine&);  // null: the plain game
    int frames;                           // until the panel has slid or faded in
};

eng::Object* pausePanel(eng::Engine& e) {
    eng::Object* ui = e.find(hoop::names::kInterface);
    auto* c = ui ? ui->getComponent<hoop::GameUIController>() : nullptr;
    return c ? c->pauseLayer.get() : nullptr;
}
eng::Object* relivePanel(eng::Engine&) {
    return hoop::TalGameController::data->reliveLayer.get();
}
eng::Object* overPanel(eng::Engine&) {
    return hoop::TalGameController::data->overLayer.get();
}
eng::Object* passPanel(eng::Engine&) {
    return hoop::TalGameController::data->passLayer.get();
}

class PanelDrawCalls : public GameSceneRender, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelDrawCalls, StayWithinTheBudget) {
    picture();
    const eng::RenderStats plain = renderer->stats();
    EXPECT_LE(plain.drawCalls, kDrawCallBudget);
    if (!GetParam().panel) return;
    eng::Object* panel = GetParam().panel(*engine);
    ASSERT_NE(panel, nullptr) << GetParam().name;
    panel->setActive(true);
    engine->runFrames(GetParam().frames);
    ASSERT_TRUE(panel->activeSelf());
    eng::Bitmap shot = picture();
    const eng::RenderStats up = renderer->stats();
    // HR_RENDER_SHOTS=dir keeps each panel's picture for a look.
    if (const char* dir = std::getenv("HR_RENDER_SHOTS"))
        eng::render::writePng(std::string(dir) + "/" + GetParam().name + ".png", shot);
    EXPECT_GT(up.uiGraphics, plain.uiGraphics) << "the panel was not drawn";
    EXPECT_LE(up.drawCalls, kDrawCallBudget);
    std::printf("%s: %d draw calls (%d without the panel), %d interface graphics\n",
                GetParam().name, up.drawCalls, plain.drawCalls, up.uiGraphics);
}

INSTANTIATE_TEST_SUITE_P(GameScene, PanelDrawCalls,
                         ::testing::Values(PanelCase{"Playing", nullptr, 0},
                                           PanelCase{"Pause", pausePanel, 40},
                                           PanelCase{"Relive", relivePanel, 40},
                                           PanelCase{"GameOver", overPanel, 40},
                                           PanelCase{"StageClear", passPanel, 40}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
