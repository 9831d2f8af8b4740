// The looks of the ball in use: its material, the court's two ground materials and the
// backdrop, with the shipped tables and the generated looks; and what happens when the
// saved ball in use or a look is missing.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/looks.hpp"
#include "tests/config/config_fixture.hpp"

namespace {

using Looks = hr::test::ConfigSceneTest;

TEST_F(Looks, BallMaterialIsTheOneOfTheBallInUse) {
    auto& config = startConfig();
    ASSERT_EQ(config.ballMaterials.size(), 20u);
    // Nothing was saved in the fresh store, so ball 1 counts as the one in use and its material
    // sits at index 0.
    EXPECT_EQ(config.GetBallMaterial(), config.ballMaterials[0]);
    // The id is one above the index, hence ball 5 and index 4; ball 20 below checks the last
    // entry.
    config.UsingBall(5);
    EXPECT_EQ(config.GetBallMaterial(), config.ballMaterials[4]);
    config.UsingBall(20);
    EXPECT_EQ(config.GetBallMaterial(), config.ballMaterials[19]);
}

TEST_F(Looks, ShippedTablesNameTheGeneratedLooksInIdOrder) {
    auto& config = startConfig();
    ASSERT_EQ(config.stageConfigs.size(), 5u);
    ASSERT_EQ(config.ballsConfig.size(), 20u);
    auto& res = engine.resources();
    for (int id = 1; id <= 20; ++id) {
        SCOPED_TRACE(id);
        const hoop::BallConfig* row = config.GetBallDataWithId(id);
        ASSERT_NE(row, nullptr);
        // Ball id's material is the look the store shows for it.
        ASSERT_NE(config.ballMaterials[static_cast<size_t>(id - 1)], nullptr);
        // The table rows and the generated materials come from separate places and are joined only
        // by position. Comparing names catches a reordering of either one, which would put another
        // ball's look on the court.
        EXPECT_EQ(config.ballMaterials[static_cast<size_t>(id - 1)]->name, row->image);
        // Every name resolves (contains() generates nothing).
        EXPECT_TRUE(res.contains(std::string(hoop::art::kBallPicturePrefix) + row->image));
        // The first two ground names are looked up as materials, the third as a sprite under its
        // own prefix, so a name in the wrong column does not resolve.
        EXPECT_TRUE(
            res.contains(std::string(hoop::art::kGroundMaterialPrefix) + row->groundImage1));
        EXPECT_TRUE(
            res.contains(std::string(hoop::art::kGroundMaterialPrefix) + row->groundImage2));
        EXPECT_TRUE(res.contains(std::string(hoop::art::kGroundSpritePrefix) + row->groundImage3));
    }
    EXPECT_EQ(config.GetBallDataWithId(1)->price, 0) << "ball 1 is the free one";
}

TEST_F(Looks, GroundMaterialsReuseTheirArrayAndFollowTheBallInUse) {
    auto& config = startConfig();
    auto& first = config.GetGroundMaterials();
    auto& again = config.GetGroundMaterials();
    // Addresses are compared: the getter hands out the service's own groundMaterials array, so
    // callers see later changes through a reference they already hold.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(&first, &config.groundMaterials);
    ASSERT_NE(first[0], nullptr);
    ASSERT_NE(first[1], nullptr);
    EXPECT_EQ(first[0]->name, config.GetBallDataWithId(1)->groundImage1);
    EXPECT_EQ(first[1]->name, config.GetBallDataWithId(1)->groundImage2);
    // Copied, not referenced, because the next call after a ball change rewrites the same array
    // and first[0] would then show the new floor.
    auto floorOfBall1 = first[0];

    // Guards the test itself: if balls 1 and 8 shared a floor, the check for a changed material
    // could not tell a refresh from a stale array.
    ASSERT_NE(config.GetBallDataWithId(8)->groundImage1, config.GetBallDataWithId(1)->groundImage1);
    config.UsingBall(8);
    auto& afterChange = config.GetGroundMaterials();
    EXPECT_EQ(&afterChange, &first);
    ASSERT_NE(afterChange[0], nullptr);
    EXPECT_NE(afterChange[0], floorOfBall1);
    EXPECT_EQ(afterChange[0]->name, config.GetBallDataWithId(8)->groundImage1);
}

TEST_F(Looks, BackdropIsThePictureOfTheBallInUse) {
    auto& config = startConfig();
    config.UsingBall(3);
    const auto& backdrop = config.GetGameBackground();
    ASSERT_NE(backdrop, nullptr);
    // The backdrop too is returned by reference to a member of the service, so it follows the ball
    // in use on later calls.
    EXPECT_EQ(&backdrop, &config.spriteImage);
    EXPECT_EQ(backdrop->name, config.GetBallDataWithId(3)->groundImage3);
    EXPECT_EQ(backdrop->texture()->width(), 512);
    EXPECT_EQ(backdrop->texture()->height(), 1024);
    EXPECT_EQ(config.GetGameBackground(), backdrop) << "generated once, then cached";
}

TEST_F(Looks, SavedBallOutsideTheTableFallsBackToBallOneWithOneWarning) {
    auto& config = startConfig();
    // These three are copies taken while ball 1 is in use; references to the array or the sprite
    // member would change along with the results they are compared with.
    auto ball1Material = config.GetBallMaterial();
    auto ball1Floor = config.GetGroundMaterials()[0];
    auto ball1Backdrop = config.GetGameBackground();
    for (int bad : {99, -3, 0, 21}) {
        SCOPED_TRACE(bad);
        // Written straight to the store, bypassing UsingBall, as a damaged save would be. The
        // values include both direct neighbours of the valid range 1..20.
        prefs->setInt("Ball_Using", bad);
        // A new capture for each value starts the count at zero, so every different bad id has to
        // bring its own warning.
        eng::LogCapture log;
        for (int frame = 0; frame < 30; ++frame) {
            EXPECT_EQ(config.GetBallMaterial(), ball1Material);
            EXPECT_EQ(config.GetGroundMaterials()[0], ball1Floor);
            EXPECT_EQ(config.GetGameBackground(), ball1Backdrop);
        }
        // The getters run 90 times here (30 frames of three calls), yet only one warning may
        // appear; a warning per call would flood the log during play.
        EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 1);
        EXPECT_TRUE(log.contains("Ball_Using", eng::LogLevel::Warning));
    }
}

TEST_F(Looks, MissingLooksAreNone) {
    auto& config = startConfig();
    // Row 0 belongs to ball 1, which is in use in a fresh store. The getters read the row when
    // called, so editing it here takes effect without a reload.
    config.ballsConfig[0].groundImage1 = "no_such_floor";
    config.ballsConfig[0].groundImage3 = "no_such_backdrop";
    auto& ground = config.GetGroundMaterials();
    EXPECT_EQ(ground[0], nullptr);
    // The two slots resolve independently: a missing first material does not cost the second.
    EXPECT_NE(ground[1], nullptr);
    EXPECT_EQ(config.GetGameBackground(), nullptr);

    // A resource of the wrong kind at the path counts as none too.
    engine.resources().add("_Grounds/Materials/a_texture", eng::Texture::create(4, 4));
    // Each entry is stored under the prefix its getter searches, so the lookup finds the path and
    // only the type is wrong.
    engine.resources().add("_Grounds/Sprites/a_material", eng::Material::create("m"));
    config.ballsConfig[0].groundImage2 = "a_texture";
    config.ballsConfig[0].groundImage3 = "a_material";
    // This slot held a real material a moment ago, so a failed lookup must overwrite it with null
    // rather than leave the old one.
    EXPECT_EQ(config.GetGroundMaterials()[1], nullptr);
    EXPECT_EQ(config.GetGameBackground(), nullptr);
}

TEST_F(Looks, ServiceWithoutLooksOrTablesShowsNothing) {
    // No art registered and no ballMaterials: a bare service on an engine whose assets
    // lack the tables.
    eng::EngineConfig bare = hr::test::headlessConfig();
    bare.assetsDir = "/nonexistent-hooprush-assets";
    eng::Engine other(bare);
    eng::LogCapture log;
    // Adds the component directly instead of going through addGameConfig, so neither the look
    // registration nor the filling of ballMaterials takes place.
    auto& config = other.createObject("Persistent").addComponent<hoop::TalGameConfig>();
    EXPECT_TRUE(config.stageConfigs.empty());
    EXPECT_TRUE(config.ballsConfig.empty());
    // With an empty list and no rows, the fallback to ball 1 has nothing to land on either; the
    // getters must return null instead of indexing.
    EXPECT_EQ(config.GetBallMaterial(), nullptr);
    EXPECT_EQ(config.GetGroundMaterials()[0], nullptr);
    EXPECT_EQ(config.GetGroundMaterials()[1], nullptr);
    EXPECT_EQ(config.GetGameBackground(), nullptr);
    EXPECT_TRUE(config.HasBall(1)) << "saved progress works without tables";
}

}  // namespace
