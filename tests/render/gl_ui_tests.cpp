// The UI canvases through the GL renderer: filled, sliced and overridden images, text,
// canvas order and masks. The canvases use the test screen as their reference
// resolution, so UI sizes are screen pixels here.
#include <functional>

#include <gtest/gtest.h>

#include "engine/render/gl/ui_drawer.hpp"
#include "engine/ui/ui.hpp"
#include "tests/render/gl_fixture.hpp"

namespace {

using namespace eng;
using hr::test::colourDistance;

class GlUi : public hr::test::GlSceneTest {
protected:
    Canvas& canvas(int order = 0) {
        Canvas& c = ui::createCanvas(*engine, "Canvas", order);
        c.setReferenceResolution({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        return c;
    }
    static std::shared_ptr<Sprite> solid(Color c) {
        return Sprite::fromTexture(Texture::create(4, 4, c));
    }
    static bool near(Rgba8 p, Color c) { return colourDistance(p, toRgba8(c)) < 30; }
};

TEST_F(GlUi, ImagesFillSliceAndOverride) {
    Canvas& c = canvas();
    // Half of a red bar, from the left.
    Image& bar = ui::createImage(c, "bar", {.position = {0, 60}, .size = {100, 20}}, nullptr,
                                 Color{1, 0, 0});
    bar.type = ImageType::Filled;
    bar.setFillAmount(0.5f);
    // A 32 x 32 panel picture: an 8-pixel green frame round a blue middle, nine-sliced
    // over 80 x 50.
    auto panelTex = Texture::create(32, 32, Color{0, 1, 0});
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            panelTex->setPixel(x, y, {0, 0, 255, 255});
    panelTex->filter = FilterMode::Point;
    auto panel = Sprite::fromTexture(panelTex);
    panel->setBorder({8, 8, 8, 8});
    Image& sliced = ui::createImage(c, "panel", {.position = {0, -20}, .size = {80, 50}}, panel);
    sliced.type = ImageType::Sliced;
    // A red picture overridden by a white one, tinted cyan.
    Image& over = ui::createImage(c, "locked", {.position = {-30, -70}, .size = {30, 30}},
                                  solid(Color{1, 0, 0}), Color{0, 1, 1});
    over.overrideSprite = solid(Color::white());

    Bitmap img = render(2);
    int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(near(img.at(cx - 30, cy + 60), Color{1, 0, 0})) << "filled part";
    EXPECT_TRUE(near(img.at(cx + 30, cy + 60), Color::black())) << "unfilled part";
    // The panel spans x cx-40..cx+40, y cy-45..cy+5. Its frame keeps 8 pixels at any
    // size; stretched whole it would be 20 wide.
    EXPECT_TRUE(near(img.at(cx - 38, cy - 20), Color{0, 1, 0})) << "frame";
    EXPECT_TRUE(near(img.at(cx - 28, cy - 20), Color{0, 0, 1}))
        << "middle, 12 px in: sliced, not stretched";
    EXPECT_TRUE(near(img.at(cx, cy - 43), Color{0, 1, 0})) << "bottom edge";
    EXPECT_TRUE(near(img.at(cx - 30, cy - 70), Color{0, 1, 1})) << "override sprite, tinted";
    EXPECT_EQ(renderer->stats().uiGraphics, 3);
}

// Glyph atlases go to the GPU as one channel. A coverage picture (white, coverage in
// alpha) draws exactly as the same picture kept as RGBA, tinted and blended over what is
// below, and a coloured picture drawn right after it in the same pass keeps its colour.
TEST_F(GlUi, CoveragePicturesDrawAsTheirRgbaCopyWould) {
    auto ramp = [](TexelFormat format) {
        auto t = Texture::create(16, 16);
        std::uint32_t state = 99;  // a fixed noise of coverage: every texel its own
        for (auto& p : t->mutablePixels()) {
            state = state * 1664525u + 1013904223u;
            p = {255, 255, 255, static_cast<std::uint8_t>(state >> 24)};
        }
        t->filter = FilterMode::Point;
        t->format = format;
        return Sprite::fromTexture(t);
    };
    Canvas& c = canvas();
    ui::createImage(c, "below", ui::fill(), nullptr, Color{0.1f, 0.2f, 0.9f});
    const Color tint{1, 0.6f, 0.2f};
    // 32 x 32 each, on whole pixels, so both sample their texels alike.
    ui::createImage(c, "coverage", {.position = {-30, 40}, .size = {32, 32}},
                    ramp(TexelFormat::Coverage), tint);
    ui::createImage(c, "red", {.position = {0, -50}, .size = {32, 32}}, solid(Color{1, 0, 0}));
    ui::createImage(c, "rgba", {.position = {30, 40}, .size = {32, 32}}, ramp(TexelFormat::Rgba8),
                    tint);

    Bitmap img = render(2);
    int cx = kWidth / 2, cy = kHeight / 2, differing = 0, inked = 0;
    for (int y = -16; y < 16; ++y)
        for (int x = -16; x < 16; ++x) {
            Rgba8 a = img.at(cx - 30 + x, cy + 40 + y), b = img.at(cx + 30 + x, cy + 40 + y);
            if (colourDistance(a, b) > 0) ++differing;
            if (colourDistance(a, {26, 51, 230, 255}) > 30) ++inked;
        }
    EXPECT_EQ(differing, 0) << "the one-channel copy draws otherwise than the RGBA one";
    EXPECT_GT(inked, 500) << "the tinted coverage shows over the blue below";
    EXPECT_TRUE(near(img.at(cx, cy - 50), Color{1, 0, 0})) << "the next picture lost its colour";
}

TEST_F(GlUi, CanvasOrderMasksAndText) {
    Canvas& top = canvas(1);
    Canvas& below = canvas(0);  // created later, but a lower sorting order
    ui::createImage(below, "green", ui::fill(), nullptr, Color{0, 1, 0});
    ui::createImage(top, "red", ui::fill(), nullptr, Color{1, 0, 0});
    RectTransform& viewport =
        ui::createRect(top, "viewport", {.anchors = {{0, 0}, {0.5f, 1}}, .size = {0, 0}});
    viewport.object().addComponent<RectMask>();
    ui::createImage(viewport, "blue",
                    {.size = {static_cast<float>(kWidth) * 3, static_cast<float>(kHeight) * 3}},
                    nullptr, Color{0, 0, 1});
    Text& label =
        ui::createText(top, "label", {.position = {0, -60}, .size = {100, 50}}, "Hoop", 30);
    label.color = Color::white();
    label.fontStyle = FontStyle::Bold;

    Bitmap img = render(2);
    EXPECT_TRUE(near(img.at(kWidth / 4, kHeight - 10), Color{0, 0, 1})) << "inside the mask";
    EXPECT_TRUE(near(img.at(kWidth * 3 / 4, kHeight - 10), Color{1, 0, 0}))
        << "outside the mask: the top canvas";
    int white = 0;
    for (int y = kHeight / 2 - 85; y < kHeight / 2 - 35; ++y)
        for (int x = 0; x < kWidth; ++x)
            white += img.at(x, y).g > 160 && img.at(x, y).b > 160;
    EXPECT_GT(white, 60) << "no text (fonts: " << renderer->fonts().error() << ")";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_FALSE(near(img.at(x, y), Color{0, 1, 0})) << "the lower canvas shows";
}

TEST_F(GlUi, ANewScenesTextAtlasesArePackedAheadAndTakenByItsFirstFrame) {
    // What a scene's first frame will draw: two sizes (one twice), one in bold; a hidden
    // text, an empty one and a best-fit one start nothing.
    engine->registerScene("Menu", [](Engine& e) {
        Canvas& c = ui::createCanvas(e, "Canvas", 0);
        c.setReferenceResolution({static_cast<float>(kWidth), static_cast<float>(kHeight)});
        ui::createText(c, "title", {.position = {0, 60}, .size = {200, 50}}, "HOOP", 30);
        ui::createText(c, "again", {.position = {0, 0}, .size = {200, 50}}, "RUSH", 30);
        Text& bold = ui::createText(c, "bold", {.position = {0, -60}, .size = {200, 50}}, "GO", 30);
        bold.fontStyle = FontStyle::Bold;
        ui::createText(c, "small", {.position = {0, -100}, .size = {200, 30}}, "best 12", 14);
        ui::createText(c, "hidden", {.size = {200, 50}}, "later", 50).object().setActive(false);
        ui::createText(c, "empty", {.size = {200, 50}}, "", 60);
        Text& fit = ui::createText(c, "fit", {.size = {200, 50}}, "fits", 70);
        fit.bestFit = true;
    });
    ASSERT_TRUE(engine->loadSceneNow("Menu"));
    gl::UiDrawer drawer;
    // The first frame's own pass (sceneLoaded) has not run yet: a pass now starts them all.
    EXPECT_EQ(drawer.packTextAhead(*engine, renderer->fonts()), 3);
    EXPECT_EQ(renderer->fonts().atlasesPackingAhead(), 3u);
    EXPECT_EQ(drawer.packTextAhead(*engine, renderer->fonts()), 0) << "asked once";
    Bitmap img = render();
    EXPECT_EQ(renderer->fonts().atlasesPackingAhead(), 0u) << "every one was drawn from";
    EXPECT_EQ(renderer->fonts().atlasCount(), 5u)
        << "the three packed ahead, and the best-fit text's measuring atlas and its own";
    int white = 0;
    for (const Rgba8& p : img.pixels)
        white += p.r > 160 && p.g > 160 && p.b > 160;
    EXPECT_GT(white, 100) << "the texts are drawn";
}

TEST_F(GlUi, ALongListDrawsOnlyTheRowsItsMaskShows) {
    Canvas& c = canvas();
    // A 60-pixel window onto a list of 40 rows of 20 pixels, scrolled so that rows 10 to
    // 13 show (row i's top edge sits 20 i below the list's top, 205 above the window's).
    RectTransform& viewport = ui::createRect(c, "viewport", {.size = {80, 60}});
    viewport.object().addComponent<RectMask>();
    RectTransform& list = ui::createRect(viewport, "list", {.size = {80, 800}});
    const float scroll = 205;
    list.setAnchoredPosition({0, 30 - 400 + scroll});
    const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 40; ++i) {
        Image& row =
            ui::createImage(list, "row", {.position = {0, 400 - 10 - 20.0f * i}, .size = {80, 20}},
                            nullptr, colours[i % 3]);
        ui::createText(row.rectTransform(), "label", {.size = {80, 20}}, "Row", 14).color =
            Color::white();
    }
    Bitmap img = render(2);
    // The four rows in the window and the labels near it (a label is kept a line's
    // height beyond), not the 80 graphics of the whole list.
    EXPECT_GE(renderer->stats().uiGraphics, 8);
    EXPECT_LE(renderer->stats().uiGraphics, 12);
    const int cx = kWidth / 2, cy = kHeight / 2;
    EXPECT_TRUE(near(img.at(cx - 35, cy + 25), colours[10 % 3])) << "row 10";
    EXPECT_TRUE(near(img.at(cx - 35, cy + 5), colours[11 % 3])) << "row 11";
    EXPECT_TRUE(near(img.at(cx - 35, cy - 15), colours[12 % 3])) << "row 12";
    EXPECT_TRUE(near(img.at(cx - 35, cy + 40), Color::black())) << "above the mask";
    EXPECT_TRUE(near(img.at(cx - 35, cy - 40), Color::black())) << "below the mask";
    // Scrolled to the end, other rows show and the first ones are gone.
    list.setAnchoredPosition({0, 30 - 400 + 745});
    Bitmap end = render();
    EXPECT_GE(renderer->stats().uiGraphics, 6);
    EXPECT_LE(renderer->stats().uiGraphics, 10);
    EXPECT_TRUE(near(end.at(cx - 35, cy - 20), colours[39 % 3])) << "the last row";
}

}  // namespace

// A text keeps its laid-out glyphs while nothing that decides them changes: the picture
// is what laying it out afresh gives, whatever changed in between.
TEST_F(GlUi, ATextIsLaidOutAgainOnlyWhenWhatDecidesItsGlyphsChanges) {
    auto build = [&](const char* s, int size) -> Text& {
        Text& t =
            ui::createText(canvas(), "label", {.position = {0, 20}, .size = {100, 60}}, s, size);
        t.color = Color::white();
        t.alignment = TextAnchor::MiddleCenter;
        return t;
    };
    auto inked = [](const Bitmap& b) {
        int n = 0;
        for (const Rgba8& p : b.pixels)
            n += p.r > 100 || p.g > 100 || p.b > 100;
        return n;
    };

    Text& label = build("12", 24);
    render(2);
    EXPECT_EQ(renderer->stats().textsLaidOut, 0) << "a steady text is laid out once";
    struct Step {
        const char* what;
        std::function<void()> change;
        int laidOut;
    };
    const Step steps[] = {
        {"its string", [&] { label.text = "3 4"; }, 1},
        {"its colour",
         [&] {
             label.color = Color{1, 0.5f, 0};
         },
         0},
        {"its place",
         [&] {
             label.rectTransform().setAnchoredPosition({10, -30});
         },
         0},
        {"its size", [&] { label.fontSize = 30; }, 1},
        {"its box",
         [&] {
             label.rectTransform().setSizeDelta({80, 60});
         },
         1},
        {"its alignment", [&] { label.alignment = TextAnchor::MiddleLeft; }, 1},
        {"its weight", [&] { label.fontStyle = FontStyle::Bold; }, 1},
    };
    for (const Step& step : steps) {
        step.change();
        render();
        EXPECT_EQ(renderer->stats().textsLaidOut, step.laidOut) << step.what;
        render();
        EXPECT_EQ(renderer->stats().textsLaidOut, 0) << "after " << step.what;
    }
    const Bitmap kept = render();
    ASSERT_GT(inked(kept), 40) << "no text (fonts: " << renderer->fonts().error() << ")";
    // The same text made with its last settings in a fresh renderer.
    const Color colour = label.color;
    const Vec2 at = label.rectTransform().anchoredPosition();
    const TextAnchor alignment = label.alignment;
    const Vec2 sizeDelta = label.rectTransform().sizeDelta();
    engine = std::make_unique<Engine>(hr::test::headlessConfig());
    engine->setScreenSize(context->drawableSize());
    renderer = &engine->addSystem<GlRenderer>();
    Text& again = build("3 4", 30);
    again.color = colour;
    again.alignment = alignment;
    again.fontStyle = FontStyle::Bold;
    again.rectTransform().setAnchoredPosition(at);
    again.rectTransform().setSizeDelta(sizeDelta);
    const Bitmap afresh = render(2);
    int differing = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i)
        differing += colourDistance(kept.pixels[i], afresh.pixels[i]) > 0;
    EXPECT_EQ(differing, 0) << "the kept glyphs draw otherwise than laying the text out afresh";
}
