// The generated looks: deterministic, distinct, seamless, and generated only when asked.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/io/resources.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/ball_looks.hpp"
#include "game/art/ball_texture.hpp"
#include "game/art/court_looks.hpp"
#include "game/art/looks.hpp"

namespace {

using namespace hoop::art;

// Sums the 0..255 channels as doubles and divides once by pixel count times 255, so each result
// lies in 0..1. Alpha is ignored, and the texture must have at least one pixel or the division has
// a zero divisor.
eng::Color meanColor(const eng::Texture& t) {
    double r = 0, g = 0, b = 0;
    for (const auto& p : t.pixels()) {
        r += p.r;
        g += p.g;
        b += p.b;
    }
    double n = static_cast<double>(t.pixels().size()) * 255.0;
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n)};
}

// Mean absolute difference of two same-sized textures, 0..1 per channel.
double difference(const eng::Texture& a, const eng::Texture& b) {
    // Only a's size bounds the loop, so b must hold at least as many pixels.
    double sum = 0;
    for (size_t i = 0; i < a.pixels().size(); ++i) {
        const auto &p = a.pixels()[i], &q = b.pixels()[i];
        // The byte channels promote to int before subtracting, so a negative difference survives
        // until std::abs. If every channel differs by 51, the result is 51 / 255 = 0.2.
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    }
    return sum / (static_cast<double>(a.pixels().size()) * 3 * 255);
}

TEST(BallLooks, TwentyInIdOrderWithDistinctNames) {
    ASSERT_EQ(ballLooks().size(), 20u);
    // Ids run from 1 while the list is indexed from 0, so id 7 is ballLooks()[6]. The inner loop
    // compares each name with the earlier ones only, which covers every pair once.
    for (int id = 1; id <= 20; ++id) {
        ASSERT_NE(ballLook(id), nullptr);
        EXPECT_EQ(ballLook(id)->id, id);
        for (int other = 1; other < id; ++other)
            EXPECT_STRNE(ballLook(id)->name, ballLook(other)->name);
    }
    // The ids just outside both ends of the range must give null, not a neighbouring look.
    EXPECT_EQ(ballLook(0), nullptr);
    EXPECT_EQ(ballLook(21), nullptr);
}

TEST(BallLooks, TexturesAreDeterministicDistinctAndSeamless) {
    std::vector<std::shared_ptr<eng::Texture>> textures;
    for (const BallLook& look : ballLooks())
        textures.push_back(paintBallTexture(look));
    // Paints the same look a second time and compares pixel contents, not pointers, so any
    // unseeded randomness in the painter would show up here.
    EXPECT_EQ(textures[6]->pixels(), paintBallTexture(ballLooks()[6])->pixels())
        << "same look, same pixels";
    for (size_t i = 0; i < textures.size(); ++i) {
        SCOPED_TRACE(ballLooks()[i].name);
        EXPECT_EQ(textures[i]->width(), 256);
        EXPECT_EQ(textures[i]->height(), 128);
        // Each pair is compared once. The limit of 0.04 is a mean difference of about 10 steps out
        // of 255 per channel.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(difference(*textures[i], *textures[j]), 0.04)
                << "looks like " << ballLooks()[j].name;
        // Around the wrap line the first and last columns are neighbours on the ball.
        double wrapStep = 0, innerStep = 0;
        // The step across the wrap (column 0 to the last column) is measured against an ordinary
        // step inside the picture (column 0 to column 1), so a busy pattern may change more at the
        // wrap than a plain one.
        const auto& t = *textures[i];
        // Leaves out 8 rows at the top and bottom, which makes 112 of the 128 rows count.
        for (int y = 8; y < t.height() - 8; ++y) {
            auto a = t.pixel(0, y), b = t.pixel(t.width() - 1, y), c = t.pixel(1, y);
            wrapStep += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            innerStep += std::abs(a.r - c.r) + std::abs(a.g - c.g) + std::abs(a.b - c.b);
        }
        // The constant keeps flat pictures from failing: with innerStep 0 it still allows about
        // 3.6 per row, summed over three channels.
        EXPECT_LT(wrapStep, innerStep * 2 + 400) << "a visible seam where the texture wraps";
    }
    // The classic ball is orange.
    eng::Color classic = meanColor(*textures[0]);
    EXPECT_GT(classic.r, classic.g);
    EXPECT_GT(classic.g, classic.b);
}

TEST(GeneratedLooks, RegisteredLazilyAndCached) {
    eng::Resources res;
    registerLooks(res);
    // Counted before any look is fetched, so the 107 entries stand for what registration alone
    // adds.
    size_t registered = res.typedCount();
    EXPECT_EQ(registered,
              20u /*materials*/ + 20u /*pictures*/ + 60u /*grounds*/ + 7u /*floor textures*/);
    registerLooks(res);
    EXPECT_EQ(res.typedCount(), registered) << "registering twice changes nothing";

    auto icon = res.findShared<eng::Sprite>("Ball/ball_neon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture()->width(), 256);
    EXPECT_EQ(icon->texture()->height(), 256);
    EXPECT_EQ(icon->texture()->pixel(0, 0).a, 0) << "transparent around the ball";
    EXPECT_EQ(icon->texture()->pixel(128, 128).a, 255);
    // Compares pointers: a second lookup must return the same sprite object, not an equal repaint.
    EXPECT_EQ(res.findShared<eng::Sprite>("Ball/ball_neon"), icon) << "cached";

    auto floor = res.findShared<eng::Material>("_Grounds/Materials/court_maple");
    auto floor2 = res.findShared<eng::Material>("_Grounds/Materials/court_oak");
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(floor2, nullptr);
    ASSERT_NE(floor->mainTexture, nullptr);
    // The two floors differ only by the material's colour over one shared texture, so a change to
    // that texture alters both courts.
    EXPECT_EQ(floor->mainTexture, floor2->mainTexture) << "wooden courts share one plank texture";
    EXPECT_NE(floor->color, floor2->color);
    auto trim = res.findShared<eng::Material>("_Grounds/Materials/trim_navy");
    ASSERT_NE(trim, nullptr);
    // The path exists but holds a material, so asking for it as a sprite must give null.
    EXPECT_EQ(res.findShared<eng::Sprite>("_Grounds/Materials/trim_navy"), nullptr)
        << "a trim is no picture";

    auto materials = makeBallMaterials(res);
    ASSERT_EQ(materials.size(), 20u);
    // Index 14 is ball id 15. Pointer equality shows that the list holds the store's own
    // materials, not copies.
    EXPECT_EQ(materials[14], res.findShared<eng::Material>("_Balls/Materials/ball_neon"))
        << "the store picture was rendered from the same material";
    EXPECT_EQ(makeBallMaterials(res)[3], materials[3]) << "painted once per resource store";
}

TEST(GeneratedLooks, CourtNamesAreDistinct) {
    const auto& courts = courtLooks();
    for (size_t i = 0; i < courts.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            // STRNE compares the characters; comparing the C string pointers would let two equal
            // names pass.
            EXPECT_STRNE(courts[i].floorName, courts[j].floorName);
            EXPECT_STRNE(courts[i].trimName, courts[j].trimName);
            EXPECT_STRNE(courts[i].backdropName, courts[j].backdropName);
        }
}

}  // namespace
