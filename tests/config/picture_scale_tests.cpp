// The interface's pictures painted at the scale they are shown at: which scale a window
// gets, and that a picture painted at half size is the full one shrunk (what the GPU's
// mipmaps showed before), with its sprites where they were.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "game/art/looks.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/palette.hpp"
#include "game/art/picture_scale.hpp"
#include "game/art/pixel_painter.hpp"
#include "game/art/ui_theme.hpp"
#include "tests/support/case_name.hpp"

namespace {

using hoop::art::interfacePictureScale;
using hoop::art::setInterfaceDrawScale;

struct ScaleCase {
    const char* name;
    float drawn;
    float paint;
    bool exact;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class PaintScale : public testing::TestWithParam<ScaleCase> {
protected:
    ~PaintScale() override { setInterfaceDrawScale(0); }
};

TEST_P(PaintScale, IsThePowerOfTwoShownAtOrTheNextLarger) {
    setInterfaceDrawScale(GetParam().drawn);
    const auto s = interfacePictureScale();
    EXPECT_EQ(s.paint, GetParam().paint);
    EXPECT_EQ(s.exact, GetParam().exact);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PaintScale,
    testing::Values(ScaleCase{"NotSetPaintsFullSizeWithMipmaps", 0.0f, 1.0f, false},
                    ScaleCase{"NotANumberForgetsIt", std::nanf(""), 1.0f, false},
                    ScaleCase{"FullHd", 1.0f, 1.0f, true},
                    ScaleCase{"LargerThanTheReference", 1.5f, 1.0f, true},
                    ScaleCase{"BetweenHalfAndFull", 0.7f, 1.0f, false},
                    ScaleCase{"Half", 0.5f, 0.5f, true},
                    ScaleCase{"AHairUnderHalf", 0.495f, 0.5f, true},
                    ScaleCase{"BetweenAQuarterAndHalf", 0.4f, 0.5f, false},
                    ScaleCase{"Quarter", 0.25f, 0.25f, true},
                    ScaleCase{"SmallerStill", 0.1f, 0.25f, false}),
    hr::test::CaseName{});

TEST(PaintScale, OfAScreenIsTheCanvasScaleFactor) {
    EXPECT_FLOAT_EQ(hoop::art::interfaceDrawScaleFor(540, 960), 0.5f);
    EXPECT_FLOAT_EQ(hoop::art::interfaceDrawScaleFor(1080, 1920), 1.0f);
    EXPECT_FLOAT_EQ(hoop::art::interfaceDrawScaleFor(1080, 960), std::sqrt(0.5f));
    EXPECT_EQ(hoop::art::interfaceDrawScaleFor(0, 960), 0.0f);
}

// How far a picture painted at half size is from the full one shrunk by 2 x 2 means,
// compared as what shows: alpha, and colour weighted by it (0..255 per channel).
struct Difference {
    double mean = 0;
    int worst = 0;
};

Difference halfAgainstShrunk(const eng::Texture& half, const eng::Texture& full, eng::Rect cell) {
    const std::vector<std::vector<eng::Rgba8>> levels =
        eng::makeMipmaps(full.width(), full.height(), full.pixels());
    const std::vector<eng::Rgba8>& shrunk = levels.at(0);
    const int sw = eng::mipSize(full.width(), 1);
    Difference d;
    long count = 0;
    const int x0 = static_cast<int>(cell.x / 2), y0 = static_cast<int>(cell.y / 2);
    const int x1 = static_cast<int>((cell.x + cell.width) / 2);
    const int y1 = static_cast<int>((cell.y + cell.height) / 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            eng::Rgba8 a = half.pixel(x, y);
            eng::Rgba8 b = shrunk[static_cast<size_t>(y * sw + x)];
            auto shown = [](eng::Rgba8 p, int c) {
                int v = c == 0 ? p.r : c == 1 ? p.g : p.b;
                return v * p.a / 255;
            };
            for (int c = 0; c < 4; ++c) {
                int diff = c == 3 ? std::abs(a.a - b.a) : std::abs(shown(a, c) - shown(b, c));
                d.mean += diff;
                d.worst = std::max(d.worst, diff);
                ++count;
            }
        }
    d.mean /= static_cast<double>(std::max(1L, count));
    return d;
}

TEST(PixelPainter, AtHalfScaleIsTheFullPaintingShrunk) {
    using eng::Vec2;
    auto paint = [](eng::Texture& t, float scale) {
        hoop::art::PixelPainter p(t, {8, 8, 112, 80}, scale);
        p.clear(hoop::art::palette::kUiNavy);
        auto box = [](Vec2 q) { return hoop::art::sdf::roundedBox(q, {56, 40}, {40, 24}, 14); };
        p.shadow(
            [&](Vec2 q) {
                return box(q + Vec2{0, 3});
            },
            eng::Color::black().withAlpha(0.5f), 5);
        p.fill(box, [](Vec2 q) {
            return hoop::art::verticalGradient(q.y, 16, 64, eng::Color::hex(0x2050C0),
                                               eng::Color::hex(0xF0C040));
        });
        p.fill(
            [](Vec2 q) {
                return hoop::art::sdf::circle(q, {56, 40}, 9.5f);
            },
            eng::Color::white(), {40, 24, 32, 32});
    };
    eng::Texture full(128, 96), half(64, 48);
    paint(full, 1.0f);
    paint(half, 0.5f);
    const Difference d = halfAgainstShrunk(half, full, {0, 0, 128, 96});
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LE(d.worst, 40) << "edges fade across one texel either way";
    // Nothing outside the cell.
    EXPECT_EQ(half.pixel(2, 2).a, 0);
    EXPECT_EQ(half.pixel(62, 46).a, 0);
}

class InterfacePictures : public testing::Test {
protected:
    ~InterfacePictures() override { setInterfaceDrawScale(0); }
};

struct Picture {
    std::shared_ptr<eng::Texture> texture;
    std::vector<std::shared_ptr<eng::Sprite>> sprites;
};

Picture atlas() {
    // An engine's theme is built from the atlas in force when it is first asked for.
    static std::vector<std::unique_ptr<eng::Engine>> engines;
    engines.push_back(std::make_unique<eng::Engine>());
    const hoop::art::UiTheme& t = hoop::art::uiTheme(*engines.back());
    return {
        t.atlas,
        {t.panel,     t.button,      t.buttonSecondary, t.hudFrame,  t.barBackground, t.barFill,
         t.knob,      t.pill,        t.ready,           t.go,        t.iconPause,     t.iconPlay,
         t.iconMusic, t.iconEffects, t.iconCoin,        t.iconVideo, t.iconHome,      t.iconReplay,
         t.iconClose, t.iconRecord}};
}

Picture menu() {
    const hoop::art::MenuArt& m = hoop::art::menuArt();
    return {m.texture,
            {m.titleHoop, m.titleRush, m.backdrop, m.iconSettings, m.iconGoogle, m.iconFacebook,
             m.iconShare, m.iconLike, m.iconSpin, m.iconMore}};
}

Picture storePicture() {
    // A fresh store per scale: each makes the picture of the scale in force.
    static std::vector<std::unique_ptr<eng::Resources>> stores;
    stores.push_back(std::make_unique<eng::Resources>());
    hoop::art::registerLooks(*stores.back());
    auto sprite = stores.back()->findShared<eng::Sprite>("Ball/ball_neon");
    return {sprite ? sprite->texture() : nullptr, {sprite}};
}

TEST_F(InterfacePictures, AtHalfScaleAreTheFullOnesShrunkWithTheirSpritesInPlace) {
    // The store's picture is a composite (a ball rendered on a court) made again at the
    // smaller size rather than shrunk: a little further from the shrunk one.
    const struct {
        Picture (*pick)();
        double tolerance;
    } pictures[] = {{&atlas, 1.0}, {&menu, 1.0}, {&storePicture, 3.0}};
    for (const auto& [pick, tolerance] : pictures) {
        const Picture full = pick();
        setInterfaceDrawScale(0.5f);
        const Picture half = pick();
        setInterfaceDrawScale(0);
        ASSERT_TRUE(full.texture && half.texture);
        const std::string name = full.texture->name;
        ASSERT_NE(full.texture, half.texture) << name;
        EXPECT_EQ(half.texture->width(), full.texture->width() / 2) << name;
        EXPECT_EQ(half.texture->height(), full.texture->height() / 2) << name;
        EXPECT_EQ(half.texture->texelScale, 0.5f) << name;
        EXPECT_EQ(half.texture->layoutWidth(), full.texture->layoutWidth()) << name;
        EXPECT_EQ(half.texture->layoutHeight(), full.texture->layoutHeight()) << name;
        EXPECT_EQ(half.texture->filter, eng::FilterMode::Bilinear) << "shown 1:1, no mipmaps";
        EXPECT_EQ(full.texture->filter, eng::FilterMode::Trilinear);
        EXPECT_EQ(pick().texture, full.texture) << "each scale's picture is kept apart";
        EXPECT_EQ(half.sprites.size() > 0 ? half.sprites[0]->border().x : 0,
                  full.sprites.size() > 0 ? full.sprites[0]->border().x : 0)
            << "borders stay in layout pixels";

        const Difference whole = halfAgainstShrunk(*half.texture, *full.texture,
                                                   {0, 0, static_cast<float>(full.texture->width()),
                                                    static_cast<float>(full.texture->height())});
        EXPECT_LT(whole.mean, tolerance) << name;
        // Each sprite samples the same part of the picture as before: its rectangle is
        // the same in layout pixels, and what lies there is the same picture.
        ASSERT_EQ(half.sprites.size(), full.sprites.size());
        for (size_t i = 0; i < full.sprites.size(); ++i) {
            if (full.sprites[i]->texture() != full.texture) {
                // A picture apart (the menu's backdrop, shown larger than it is painted):
                // the same at every scale.
                EXPECT_EQ(half.sprites[i]->texture(), full.sprites[i]->texture());
                EXPECT_EQ(half.sprites[i]->texture()->texelScale, 1.0f);
                continue;
            }
            const eng::Rect r = full.sprites[i]->rect();
            EXPECT_EQ(half.sprites[i]->rect().x, r.x);
            EXPECT_EQ(half.sprites[i]->rect().width, r.width);
            EXPECT_EQ(half.sprites[i]->texture(), half.texture);
            const Difference d = halfAgainstShrunk(*half.texture, *full.texture, r);
            EXPECT_LT(d.mean, 2 * tolerance) << name << ": " << full.sprites[i]->name;
        }
    }
}

}  // namespace
