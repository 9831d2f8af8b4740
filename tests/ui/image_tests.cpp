// Images: the rectangles handed to the renderer (simple, aspect-kept, filled,
// nine-slice), fill amount limits, own materials.
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/material_tweens.hpp"
#include "tests/ui/ui_test.hpp"

namespace {

using hr::test::PrintTo;

using eng::FillMethod;
using eng::FillOrigin;
using eng::Image;
using eng::ImageType;
using eng::Rect;

// A 256 x 128 texture whose left half (128 x 128) is the sprite, 16 px borders.
std::shared_ptr<eng::Sprite> squareSprite(bool border) {
    // The sprite covers 128 of the texture's 256 pixels across and its full 128 in height, so an
    // uncut sprite has the uv rectangle {0, 0, 0.5, 1}. The expected uvs in the table below build
    // on that half width.
    auto sprite = eng::Sprite::create(eng::Texture::create(256, 128), {0, 0, 128, 128});
    // The border is what makes a sliced image split: with it the table expects up to nine quads,
    // without it a single one, as for a simple image.
    if (border) sprite->setBorder({16, 16, 16, 16});
    return sprite;
}

// Rows fill this struct by position, so a field added or moved here shifts the meaning of the
// values in the rows unless they change with it.
struct QuadCase {
    const char* name;
    ImageType type;
    // A border has an effect only together with a sprite, since it is set on the sprite while that
    // is created.
    bool sprite, border;
    Rect area;
    // Share of the area that is drawn, from 0 to 1. At 0.25 along the horizontal, 200 units of
    // width become 50 and the uv width of 0.5 becomes 0.125, so the picture is cut off and not
    // squeezed.
    float fill;
    FillMethod method;
    // The side that stays put while the fill grows. Start is the left or the bottom, End the right
    // or the top: a quarter from the right begins at 100 - 50 = 50, with its uv at 0.5 - 0.125 =
    // 0.375.
    FillOrigin origin;
    bool preserveAspect, fillCenter;
    // The number of quads buildQuads must return. With 0 there is nothing to compare, and
    // `checked` and `want` are not read.
    int count;
    // Slices run from the bottom left, row by row: 0 is the bottom left corner, 4 the centre, 8
    // the top right corner. A slice that is left out closes the gap, so without the centre index 4
    // is the slice to its right, at x = 84.
    int checked;  // which quad is compared
    // The position is in the same units as `area`, with y pointing up. The uv is a fraction of the
    // whole texture and not of the sprite, hence divisors of 256 across and 128 up.
    Image::Quad want;
};

class ImageQuads : public hr::test::UiTest, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(ImageQuads, AreWhatTheRendererDraws) {
    const QuadCase& c = GetParam();
    auto& canvas = makeCanvas();
    // The quads are built from the rectangle of the case, passed to buildQuads below, so a row can
    // use an area other than this 200 x 100.
    Image& image = eng::ui::createImage(canvas, "picture", {.size = {200, 100}},
                                        c.sprite ? squareSprite(c.border) : nullptr);
    image.type = c.type;
    image.setFillAmount(c.fill);
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.preserveAspect = c.preserveAspect;
    image.fillCenter = c.fillCenter;
    Image::Quads quads{};
    // Has to be an ASSERT: after a wrong count the index below could pick a quad that was not
    // filled in, and the failures would mislead.
    ASSERT_EQ(image.buildQuads(c.area, quads), c.count);
    if (c.count == 0) return;
    const Image::Quad& q = quads[static_cast<size_t>(c.checked)];
    // Compared number by number, so that a failure tells which side of the position or the uv is
    // off.
    EXPECT_FLOAT_EQ(q.position.x, c.want.position.x);
    EXPECT_FLOAT_EQ(q.position.y, c.want.position.y);
    EXPECT_FLOAT_EQ(q.position.width, c.want.position.width);
    EXPECT_FLOAT_EQ(q.position.height, c.want.position.height);
    EXPECT_FLOAT_EQ(q.uv.x, c.want.uv.x);
    EXPECT_FLOAT_EQ(q.uv.y, c.want.uv.y);
    EXPECT_FLOAT_EQ(q.uv.width, c.want.uv.width);
    EXPECT_FLOAT_EQ(q.uv.height, c.want.uv.height);
}

// Centred on the origin and twice as wide as high. The square sprite with its aspect kept is
// therefore limited by the height: 100 x 100, starting at x = -50. Sliced with 16 px borders, the
// centre is 200 - 32 = 168 by 100 - 32 = 68, starting at (-84, -34).
constexpr Rect kArea{-100, -50, 200, 100};
constexpr auto S = ImageType::Simple;
constexpr auto F = ImageType::Filled;
constexpr auto N = ImageType::Sliced;
constexpr auto H = FillMethod::Horizontal;
constexpr auto V = FillMethod::Vertical;
constexpr auto Start = FillOrigin::Start;
constexpr auto End = FillOrigin::End;

// The small area of 20 x 20 cannot hold two borders of 16, which need 32. They shrink to 10 each,
// the middle row and column have no size left and drop out, and four corners remain. Index 3 is
// then the top right one, at (0, 0), and its uv still spans the full 16 px corner of the sprite.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageQuads,
    ::testing::Values(
        QuadCase{"noSpriteIsAPlainRectangle",
                 S,
                 false,
                 false,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 1,
                 0,
                 {kArea, {0, 0, 1, 1}}},
        QuadCase{"spriteRectangleOfItsTexture",
                 S,
                 true,
                 false,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 1,
                 0,
                 {kArea, {0, 0, 0.5f, 1}}},
        QuadCase{"preserveAspectFitsAroundThePivot",
                 S,
                 true,
                 false,
                 kArea,
                 1,
                 H,
                 Start,
                 true,
                 true,
                 1,
                 0,
                 {{-50, -50, 100, 100}, {0, 0, 0.5f, 1}}},
        QuadCase{"filledFromTheLeft",
                 F,
                 true,
                 false,
                 kArea,
                 0.25f,
                 H,
                 Start,
                 false,
                 true,
                 1,
                 0,
                 {{-100, -50, 50, 100}, {0, 0, 0.125f, 1}}},
        QuadCase{"filledFromTheRight",
                 F,
                 true,
                 false,
                 kArea,
                 0.25f,
                 H,
                 End,
                 false,
                 true,
                 1,
                 0,
                 {{50, -50, 50, 100}, {0.375f, 0, 0.125f, 1}}},
        QuadCase{"filledFromTheBottom",
                 F,
                 true,
                 false,
                 kArea,
                 0.5f,
                 V,
                 Start,
                 false,
                 true,
                 1,
                 0,
                 {{-100, -50, 200, 50}, {0, 0, 0.5f, 0.5f}}},
        QuadCase{"filledFromTheTop",
                 F,
                 true,
                 false,
                 kArea,
                 0.5f,
                 V,
                 End,
                 false,
                 true,
                 1,
                 0,
                 {{-100, 0, 200, 50}, {0, 0.5f, 0.5f, 0.5f}}},
        QuadCase{"filledToNothing", F, true, false, kArea, 0, H, Start, false, true, 0, 0, {}},
        QuadCase{"slicedCorner",
                 N,
                 true,
                 true,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 9,
                 0,
                 {{-100, -50, 16, 16}, {0, 0, 16.0f / 256, 16.0f / 128}}},
        QuadCase{"slicedCentre",
                 N,
                 true,
                 true,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 9,
                 4,
                 {{-84, -34, 168, 68}, {16.0f / 256, 16.0f / 128, 96.0f / 256, 96.0f / 128}}},
        QuadCase{"slicedTopRightCorner",
                 N,
                 true,
                 true,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 9,
                 8,
                 {{84, 34, 16, 16}, {112.0f / 256, 112.0f / 128, 16.0f / 256, 16.0f / 128}}},
        QuadCase{"slicedWithoutCentre",
                 N,
                 true,
                 true,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 false,
                 8,
                 4,
                 {{84, -34, 16, 68}, {112.0f / 256, 16.0f / 128, 16.0f / 256, 96.0f / 128}}},
        QuadCase{"slicedTooSmallShrinksTheCorners",
                 N,
                 true,
                 true,
                 {-10, -10, 20, 20},
                 1,
                 H,
                 Start,
                 false,
                 true,
                 4,
                 3,
                 {{0, 0, 10, 10}, {112.0f / 256, 112.0f / 128, 16.0f / 256, 16.0f / 128}}},
        QuadCase{"slicedWithoutABorderIsSimple",
                 N,
                 true,
                 false,
                 kArea,
                 1,
                 H,
                 Start,
                 false,
                 true,
                 1,
                 0,
                 {kArea, {0, 0, 0.5f, 1}}}),
    hr::test::CaseName());

struct FillCase {
    const char* name;
    float set;
    // The value read back after the call. 0.6 is the amount set beforehand, so it stands for a
    // refused call.
    float want;
    bool warns;
};

class FillAmount : public hr::test::UiTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillAmount, IsClampedAndNaNIsRefused) {
    auto& canvas = makeCanvas();
    Image& image = eng::ui::createImage(canvas, "bar", {});
    // A start that is neither 0 nor 1 keeps a refused value apart from a clamped one. It is set
    // before the capture begins, so the log holds just what the second call writes.
    image.setFillAmount(0.6f);
    eng::LogCapture logs;
    image.setFillAmount(GetParam().set);
    EXPECT_FLOAT_EQ(image.fillAmount(), GetParam().want);
    // Checked in both directions: clamping 1.5 or -0.2 must stay silent, and a refusal must be
    // logged.
    EXPECT_EQ(logs.contains("refused", eng::LogLevel::Warning), GetParam().warns);
}

// Infinity belongs with NaN and not with the values above the range: 1.5 ends as 1, while infinity
// leaves the 0.6 in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillAmount,
    ::testing::Values(FillCase{"inside", 0.3f, 0.3f, false}, FillCase{"above", 1.5f, 1, false},
                      FillCase{"below", -0.2f, 0, false},
                      FillCase{"nan", std::numeric_limits<float>::quiet_NaN(), 0.6f, true},
                      FillCase{"infinite", std::numeric_limits<float>::infinity(), 0.6f, true}),
    hr::test::CaseName());

class Images : public hr::test::UiTest {};

TEST_F(Images, AnOwnMaterialIsFadedAloneAndTheOverrideSpriteWins) {
    auto& canvas = makeCanvas();
    auto shared = eng::Material::create("ui", eng::Color::white());
    Image& a = eng::ui::createImage(canvas, "a", {});
    Image& b = eng::ui::createImage(canvas, "b", {});
    a.material = shared;
    b.material = shared;
    // The call also swaps the image's material for its own one, which is why the fade below can go
    // through a.material and leave `shared`, still used by b, as it was.
    const auto& own = a.ownMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(&a.ownMaterial(), &own);  // asked again: the same one
    eng::tween::fadeAlpha(engine, a.material, 0, 0.5f).setRealtime();
    // The frames have to outlast the fade's duration of 0.5, because the alpha is expected to be
    // exactly 0 afterwards.
    step(31);
    EXPECT_FLOAT_EQ(a.material->color.a, 0);
    EXPECT_FLOAT_EQ(b.material->color.a, 1);

    Image& fresh = eng::ui::createImage(canvas, "fresh", {});
    // An image that was given no material still gets one of its own here, and it is unlit.
    EXPECT_TRUE(fresh.ownMaterial()->unlit);

    a.sprite = squareSprite(false);
    // A second sprite with the same content: the checks compare pointers, so they tell which of
    // the two is active.
    auto pressed = squareSprite(false);
    a.overrideSprite = pressed;
    EXPECT_EQ(a.activeSprite(), pressed);
    a.overrideSprite = nullptr;
    EXPECT_EQ(a.activeSprite(), a.sprite);
    a.setNativeSize();
    // The native size comes from the sprite's rectangle, 128 x 128, and not from the 256 x 128
    // texture.
    EXPECT_EQ(a.rectTransform().size(), (eng::Vec2{128, 128}));
}

}  // namespace
