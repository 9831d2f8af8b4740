// Pictures are made only when used: the lazy cache paints on first use or ahead on a
// worker (same pixels either way), and a headless game paints no look it never shows.
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/draw_ahead.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/ui_theme.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/scenes/paint_ahead.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::art::lazyCachedTexture;
using hoop::art::paintAhead;
using hoop::art::TextureShape;

// A small picture whose pixels depend on their position, made on whatever thread.
std::shared_ptr<eng::Texture> paintGradient(int w, int h) {
    auto t = eng::Texture::create(w, h);
    auto& px = t->mutablePixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y * w + x)] = {static_cast<std::uint8_t>(x * 7),
                                                  static_cast<std::uint8_t>(y * 5), 9, 255};
    return t;
}

TEST(LazyCachedTextures, PaintOnceOnFirstUseAndShareOneTexturePerKey) {
    int painted = 0;
    const TextureShape shape{16, 8, "gradient", eng::FilterMode::Point, eng::WrapMode::Repeat};
    auto paint = [&] {
        ++painted;
        return paintGradient(16, 8);
    };
    auto a = lazyCachedTexture("test/first-use", shape, paint);
    auto b = lazyCachedTexture("test/first-use", shape, paint);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->name, "gradient");
    EXPECT_EQ(a->filter, eng::FilterMode::Point);
    EXPECT_EQ(a->wrap, eng::WrapMode::Repeat);
    EXPECT_EQ(painted, 0);
    EXPECT_EQ(a->pixel(3, 2), (eng::Rgba8{21, 10, 9, 255}));
    EXPECT_EQ(painted, 1);
    EXPECT_FALSE(paintAhead(a.get())) << "already painted";
}

TEST(LazyCachedTextures, PaintedAheadOnAWorkerGivesTheSamePixels) {
    auto ahead = lazyCachedTexture("test/ahead", {32, 16}, [] { return paintGradient(32, 16); });
    ASSERT_TRUE(paintAhead(ahead.get()));
    EXPECT_FALSE(paintAhead(ahead.get())) << "a second ask starts nothing";
    EXPECT_EQ(ahead->pixels(), paintGradient(32, 16)->pixels());
    eng::Texture stranger(4, 4);
    EXPECT_FALSE(paintAhead(&stranger)) << "not a cached picture";
    EXPECT_FALSE(paintAhead(nullptr));
}

TEST(LazyCachedTextures, PaintedAheadWithMipmapsBringsTheLevelsOfItsPixels) {
    // A picture with mipmaps has its levels made on the worker too, for the renderer to
    // upload as they are; one without mipmaps brings none.
    auto trilinear = lazyCachedTexture("test/ahead-mipmaps", {32, 16, "mipmapped"},
                                       [] { return paintGradient(32, 16); });
    auto point =
        lazyCachedTexture("test/ahead-no-mipmaps", {32, 16, "point", eng::FilterMode::Point},
                          [] { return paintGradient(32, 16); });
    ASSERT_TRUE(paintAhead(trilinear.get()));
    ASSERT_TRUE(paintAhead(point.get()));
    const std::vector<eng::Rgba8> pixels = trilinear->pixels();
    EXPECT_EQ(pixels, paintGradient(32, 16)->pixels());
    const auto levels = trilinear->takeMipmaps();
    EXPECT_EQ(levels, eng::makeMipmaps(32, 16, pixels));
    ASSERT_EQ(levels.size(), 5u) << "16x8, 8x4, 4x2, 2x1, 1x1";
    EXPECT_TRUE(trilinear->takeMipmaps().empty()) << "taken once";
    point->pixels();
    EXPECT_TRUE(point->takeMipmaps().empty());
}

TEST(LazyCachedTextures, APainterOfTheWrongSizeLeavesAClearPictureAndAnError) {
    eng::LogCapture log;
    auto t = lazyCachedTexture("test/wrong-size", {8, 8}, [] { return paintGradient(4, 4); });
    EXPECT_EQ(t->pixels().size(), 64u);
    EXPECT_EQ(t->pixel(1, 1), eng::Rgba8{});
    EXPECT_EQ(log.count("another size than announced", eng::LogLevel::Error), 1);
}

class LazyLooks : public hr::test::GameSceneTest {};

TEST_F(LazyLooks, AHeadlessGamePaintsNoBallLookItNeverShows) {
    auto& config = *hoop::TalGameConfig::s_Instance;
    ASSERT_EQ(config.ballMaterials.size(), 20u);
    // Another test of this process may have shown some already: count only what this
    // game paints.
    std::vector<bool> before;
    for (const auto& m : config.ballMaterials)
        before.push_back(m->mainTexture->painted());
    startGame();
    waitForPlay();
    step(120);
    const int inUse = config.GetInUsingBall();
    for (size_t i = 0; i < config.ballMaterials.size(); ++i) {
        if (static_cast<int>(i) + 1 == inUse) continue;
        EXPECT_EQ(config.ballMaterials[i]->mainTexture->painted(), before[i])
            << "ball " << i + 1 << " was painted by a game that never shows it";
    }
}

TEST_F(LazyLooks, PaintingAheadLeavesNothingForTheFirstFrameToPaint) {
    auto& config = *hoop::TalGameConfig::s_Instance;
    hoop::paintAheadForDisplay(engine);
    // Every picture the first screens draw is now painted or on its way: none of them
    // is still a plain lazy texture waiting for a first draw.
    const eng::Texture* pictures[] = {hoop::art::uiAtlas().get(),
                                      config.GetBallMaterial()->mainTexture.get(),
                                      config.GetGroundMaterials()[0]->mainTexture.get(),
                                      config.GetGameBackground()->texture().get()};
    for (const eng::Texture* t : pictures) {
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(paintAhead(t)) << t->name << " was left for the first frame";
        EXPECT_GT(t->pixels().size(), 0u);
    }
    EXPECT_EQ(hoop::paintAheadForDisplay(engine), 0) << "asking again starts nothing";
}

TEST_F(LazyLooks, PicturesPaintedAheadAreListedForTheRendererOnceReady) {
    auto& config = *hoop::TalGameConfig::s_Instance;
    const eng::Texture* ball = config.GetBallMaterial()->mainTexture.get();
    hoop::paintAheadForDisplay(engine);
    eng::DrawAhead* list = engine.system<eng::DrawAhead>();
    ASSERT_NE(list, nullptr);
    const size_t listed = list->pending();
    EXPECT_GE(listed, 6u) << "the atlas, the ball, two grounds, the backdrop, the court's own";
    // Each comes off the list once its worker is done, never before (the renderer must
    // not wait for a worker on a frame); the workers finish within the bound.
    std::vector<const eng::Texture*> taken;
    for (int tries = 0; tries < 2000 && taken.size() < listed; ++tries) {
        if (auto t = list->takeReady()) {
            EXPECT_TRUE(hoop::art::pictureReady(t.get())) << t->name;
            taken.push_back(t.get());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(taken.size(), listed) << "pictures still not ready after 20 s";
    EXPECT_NE(std::find(taken.begin(), taken.end(), ball), taken.end());
    EXPECT_EQ(list->pending(), 0u);
}

// Before the window opens, workers take the start menu's pictures: the title, backdrop
// and icons, and the interface atlas. Neither is left for the first frame to paint.
TEST(LazyMenuArt, TheStartMenusPicturesGoToWorkersBeforeAnythingElse) {
    const eng::Texture* menu = hoop::art::menuArt().texture.get();
    const eng::Texture* backdrop = hoop::art::menuArt().backdrop->texture().get();
    const eng::Texture* atlas = hoop::art::uiAtlas().get();
    hoop::paintAheadForStart();
    for (const eng::Texture* t : {menu, backdrop, atlas}) {
        EXPECT_FALSE(paintAhead(t)) << t->name << " was left for the first frame";
        EXPECT_GT(t->pixels().size(), 0u);
    }
    EXPECT_EQ(hoop::paintAheadForStart(), 0) << "asking again starts nothing";
    // The menu art is really painted: its title lettering is not all see-through.
    int opaque = 0;
    for (const eng::Rgba8& p : menu->pixels())
        opaque += p.a > 200;
    EXPECT_GT(opaque, 10000);
}

// The parts of one picture run at the same time (each waits here until all have begun:
// run one after another, the first would wait in vain), each once, and all are done
// when the call returns.
TEST(PaintPartsAtOnce, RunsEveryPartOnceAllAtTheSameTime) {
    constexpr int kParts = 3;
    std::mutex mutex;
    std::condition_variable arrived;
    int begun = 0;
    std::array<int, kParts> runs{};
    std::array<bool, kParts> sawAll{};
    std::vector<std::function<void()>> parts;
    for (int i = 0; i < kParts; ++i)
        parts.push_back([&, i] {
            std::unique_lock<std::mutex> lock(mutex);
            ++begun;
            ++runs[static_cast<size_t>(i)];
            arrived.notify_all();
            // Generous: only a broken helper ever waits this out.
            sawAll[static_cast<size_t>(i)] =
                arrived.wait_for(lock, std::chrono::seconds(30), [&] { return begun == kParts; });
        });
    hoop::art::paintPartsAtOnce(parts);
    for (int i = 0; i < kParts; ++i) {
        EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << "part " << i;
        EXPECT_TRUE(sawAll[static_cast<size_t>(i)]) << "part " << i << " ran alone";
    }
    hoop::art::paintPartsAtOnce({});  // nothing to do is fine
}

}  // namespace
