// The interface's look: every sprite of the theme lies on the one atlas, cells do not
// overlap or bleed into each other, nine-slice borders fit, and the pictures differ.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/art/ui_theme.hpp"
#include "game/layers/tal_count_down_layer.hpp"
#include "tests/support/game_scene_test.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using hoop::art::UiTheme;

// A sprite with the name used in failure messages. The name also matters to the tests: those
// starting with "icon" are picked out for comparison with each other.
struct Named {
    const char* name;
    std::shared_ptr<eng::Sprite> sprite;
};

// The list is kept by hand, and the atlas checks know only the cells named here. A sprite added to
// the atlas but not to this list has its painted pixels counted as stray, and a new icon also
// changes the count of ten expected below.
std::vector<Named> spritesOf(const UiTheme& t) {
    return {{"panel", t.panel},
            {"button", t.button},
            {"buttonSecondary", t.buttonSecondary},
            {"hudFrame", t.hudFrame},
            {"barBackground", t.barBackground},
            {"barFill", t.barFill},
            {"knob", t.knob},
            {"pill", t.pill},
            {"ready", t.ready},
            {"go", t.go},
            {"iconPause", t.iconPause},
            {"iconPlay", t.iconPlay},
            {"iconMusic", t.iconMusic},
            {"iconEffects", t.iconEffects},
            {"iconCoin", t.iconCoin},
            {"iconVideo", t.iconVideo},
            {"iconHome", t.iconHome},
            {"iconReplay", t.iconReplay},
            {"iconClose", t.iconClose},
            {"iconRecord", t.iconRecord}};
}

// The right and bottom edges are left out, so cells that touch share no pixel: x = 0 with width 8
// covers 0 to 7.
bool inside(eng::Rect r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Mean alpha-weighted colour difference of two equally sized cells, 0..1.
double cellDifference(const eng::Texture& t, eng::Rect a, eng::Rect b) {
    double sum = 0;
    // The size comes from the first cell alone. The second must be at least as large, or the loop
    // reads pixels outside it.
    const int w = static_cast<int>(a.width), h = static_cast<int>(a.height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Rgba8 p = t.pixel(static_cast<int>(a.x) + x, static_cast<int>(a.y) + y);
            eng::Rgba8 q = t.pixel(static_cast<int>(b.x) + x, static_cast<int>(b.y) + y);
            // Weighting by alpha keeps the hidden colour of clear pixels from counting. The bytes
            // are promoted to int before the arithmetic, so products up to 255 * 255 fit and a
            // difference may be negative until abs.
            sum += std::abs(p.r * p.a - q.r * q.a) + std::abs(p.g * p.a - q.g * q.a) +
                   std::abs(p.b * p.a - q.b * q.a);
        }
    // The largest sum is three channels of 255 * 255 for each pixel, so opaque white against clear
    // gives 1 and identical cells give 0.
    return sum / (static_cast<double>(w) * h * 3 * 255 * 255);
}

class Theme : public hr::test::SceneTest {};

TEST_F(Theme, EverySpriteIsACellOfTheOneAtlas) {
    const UiTheme& theme = hoop::art::uiTheme(engine);
    ASSERT_NE(theme.atlas, nullptr);
    const eng::Texture& atlas = *theme.atlas;
    const auto sprites = spritesOf(theme);
    for (const auto& [name, sprite] : sprites) {
        SCOPED_TRACE(name);
        ASSERT_NE(sprite, nullptr);
        // The rectangles are used below as pixel positions in the theme's atlas, which holds only
        // if each sprite is cut from that very texture.
        EXPECT_EQ(sprite->texture(), theme.atlas);
        eng::Rect r = sprite->rect();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, atlas.width());
        EXPECT_LE(r.y + r.height, atlas.height());
        // Nine-slice borders leave a middle to stretch.
        eng::Vec4 b = sprite->border();
        // x and z are taken across the cell, y and w down it. The comparison is strict: borders of
        // 10 and 10 in a cell 20 wide would leave no middle and fail.
        EXPECT_LT(b.x + b.z, r.width);
        EXPECT_LT(b.y + b.w, r.height);
        // Something is painted in it.
        std::uint8_t most = 0;
        for (int y = static_cast<int>(r.y); y < r.y + r.height; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.width; ++x)
                most = std::max(most, atlas.pixel(x, y).a);
        // The strongest alpha in the cell counts, so one nearly opaque pixel is enough, while an
        // empty or merely faint cell fails.
        EXPECT_GT(most, 200);
    }
    // No two cells overlap.
    for (size_t i = 0; i < sprites.size(); ++i)
        for (size_t j = i + 1; j < sprites.size(); ++j) {
            eng::Rect a = sprites[i].sprite->rect(), b = sprites[j].sprite->rect();
            // Two rectangles are apart as soon as one axis separates them. Touching is allowed: a
            // cell that ends at x = 10 and another that starts there pass.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                         b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << sprites[i].name << " overlaps " << sprites[j].name;
        }
    // Between the cells the atlas is clear: no shape was painted past its cell.
    int stray = 0;
    for (int y = 0; y < atlas.height(); ++y)
        for (int x = 0; x < atlas.width(); ++x) {
            // Each atlas pixel is held against every listed cell, and any alpha above 0 outside
            // them counts, even the faint edge of a smoothed shape. Counting gives one failure
            // with a total instead of one for each pixel.
            bool inCell = std::any_of(sprites.begin(), sprites.end(), [&](const Named& n) {
                return inside(n.sprite->rect(), x, y);
            });
            if (!inCell && atlas.pixel(x, y).a != 0) ++stray;
        }
    EXPECT_EQ(stray, 0);
}

TEST_F(Theme, IconsAndCountdownWordsAreDistinctPictures) {
    const UiTheme& theme = hoop::art::uiTheme(engine);
    const auto sprites = spritesOf(theme);
    // These point into the vector above, which must therefore neither grow nor go away while they
    // are in use.
    std::vector<const Named*> icons;
    for (const auto& n : sprites)
        if (std::string(n.name).rfind("icon", 0) == 0) icons.push_back(&n);
    // Guards the selection by name: if a prefix changed, fewer pairs would be compared and the
    // loop could pass with nothing checked.
    ASSERT_EQ(icons.size(), 10u);
    // Ten icons make 45 pairs, each compared once. The comparison walks both cells by the size of
    // the first, so it relies on the icons having cells of one size.
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_GT(
                cellDifference(*theme.atlas, icons[i]->sprite->rect(), icons[j]->sprite->rect()),
                0.03)
                << icons[i]->name << " looks like " << icons[j]->name;
    // READY is wider than GO!, and each fills the middle of its picture.
    EXPECT_GT(theme.ready->rect().width, theme.go->rect().width);
    for (const auto& s : {theme.ready, theme.go}) {
        eng::Rect r = s->rect();
        int opaque = 0, n = 0;
        // Looks at the middle band only, from 40 to 60 percent of the height and 20 to 80 percent
        // of the width. In a cell of 100 by 50 that is roughly 600 pixels, of which more than a
        // quarter must be over half opaque.
        for (int y = static_cast<int>(r.y + r.height * 0.4f); y < r.y + r.height * 0.6f; ++y)
            for (int x = static_cast<int>(r.x + r.width * 0.2f); x < r.x + r.width * 0.8f; ++x, ++n)
                opaque += theme.atlas->pixel(x, y).a > 128;
        EXPECT_GT(opaque, n / 4) << s->name;
    }
}

TEST_F(Theme, PaintedOncePerProcessAndKeptPerEngine) {
    const UiTheme& first = hoop::art::uiTheme(engine);
    EXPECT_EQ(&hoop::art::uiTheme(engine), &first) << "one theme per engine";
    eng::Engine other(hr::test::headlessConfig());
    // The checks compare addresses, not contents: a second engine must get a theme object of its
    // own, yet its atlas must be the very same texture and not an equal copy.
    const UiTheme& second = hoop::art::uiTheme(other);
    EXPECT_NE(&second, &first);
    EXPECT_EQ(second.atlas, first.atlas) << "the atlas is painted once and shared";
    EXPECT_EQ(first.panelTint, eng::Color::white()) << "the panel shows its painted colours";
}

// The game scene takes its pictures from the theme: no grey squares or stand-in words.
class DressedScene : public hr::test::GameSceneTest {};

TEST_F(DressedScene, PauseButtonCountdownAndPanelsWearTheTheme) {
    // The objects looked up below belong to the running game, so the game is started before any of
    // them is asked for.
    startGame();
    const UiTheme& theme = hoop::art::uiTheme(engine);
    eng::Object* pause = engine.find(hoop::names::kPauseButton);
    ASSERT_NE(pause, nullptr);
    eng::Object* icon = pause->findChild("Icon");
    ASSERT_NE(icon, nullptr) << "the pause button has no icon";
    EXPECT_EQ(icon->getComponent<eng::Image>()->sprite, theme.iconPause);
    // The label is optional: a button without a "Text" child passes, and one that has it must show
    // nothing, since the icon takes its place.
    if (eng::Object* label = pause->findChild("Text")) {
        EXPECT_TRUE(label->getComponent<eng::Text>()->text.empty()) << "a stand-in label";
    }
    EXPECT_EQ(pause->getComponent<eng::Image>()->sprite, theme.buttonSecondary);
    // Nine-slice drawing stretches the middle and keeps the corners in shape, so the type matters
    // as much as the sprite: the same picture drawn plainly would distort its border.
    EXPECT_EQ(pause->getComponent<eng::Image>()->type, eng::ImageType::Sliced);

    eng::Object* countdown = game().countDownLayer.get();
    ASSERT_NE(countdown, nullptr);
    auto* layer = countdown->getComponent<hoop::TalCountDownLayer>();
    ASSERT_NE(layer, nullptr);
    // The theme hands out shared sprites, so comparing pointers proves that the layer shows the
    // theme's own picture and not a lookalike.
    EXPECT_EQ(layer->readyImg->sprite, theme.ready);
    EXPECT_EQ(layer->goImg->sprite, theme.go);
    EXPECT_EQ(layer->readyImg->object().findChild("Word"), nullptr) << "the stand-in word";

    // Each panel's background is the nine-sliced panel.
    for (eng::Object* panel :
         {game().overLayer.get(), game().reliveLayer.get(), game().passLayer.get()}) {
        // A missing panel or background ends the whole test here, because the lines after it
        // follow the pointer; the panels later in the list are then not looked at.
        ASSERT_NE(panel, nullptr);
        eng::Object* bg = panel->findChild("bg");
        ASSERT_NE(bg, nullptr) << panel->name();
        EXPECT_EQ(bg->getComponent<eng::Image>()->sprite, theme.panel) << panel->name();
        EXPECT_EQ(bg->getComponent<eng::Image>()->type, eng::ImageType::Sliced) << panel->name();
    }
}

}  // namespace
