// The developer overlay: F1 shows it, a press on one of its rows sends that row's host
// message to the bridge, and nothing is sent while it is hidden.
#include <ostream>

#include <gtest/gtest.h>

#include "app/dev_overlay.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/config/tal_game_config.hpp"
#include "tests/panels/panel_scene.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::GameSDKManager;
using hoop::app::DevOverlay;

// Gathers what the four rows can change, so one comparison also catches a press that set off a
// neighbouring row. Fields left out of an initializer keep their defaults: {.coins = 25} also
// claims that the three flags are false.
struct Effects {
    bool google = false;
    bool facebook = false;
    bool video = false;
    int coins = 0;
    bool operator==(const Effects&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Effects& e) {
    return os << "{google " << e.google << ", facebook " << e.facebook << ", video " << e.video
              << ", coins " << e.coins << "}";
}

class Overlay : public hr::test::GameSceneTest {
protected:
    Overlay() {
        engine.setScreenSize({1080, 1920});
        bridge = &engine.createObject("GameSDKManager").addComponent<GameSDKManager>();
        overlay = &engine.createObject(DevOverlay::kObjectName).addComponent<DevOverlay>();
    }
    Effects effects() const {
        return {bridge->isGoogleLogin, bridge->isFacebookLogin, bridge->hasVideo,
                hoop::TalGameConfig::s_Instance->GetCoin()};
    }
    // The point comes from the same rowRect the overlay offers for its layout, so the tap follows
    // a change of row size. The frames run before the caller reads effects().
    void pressRow(int index) {
        input.tap(DevOverlay::rowRect(index, engine.screen()).center());
        step(3);
    }
    void f1() {
        input.devOverlayKey();
        step(2);
    }

    GameSDKManager* bridge = nullptr;
    DevOverlay* overlay = nullptr;
};

struct RowCase {
    const char* name;
    int row;
    Effects after;
};

const RowCase kRowCases[] = {
    {"GoogleLogIn", 0, {.google = true}},
    {"FacebookLogIn", 1, {.facebook = true}},
    {"OfferReward", 2, {.coins = 25}},
    {"CheckVideo", 3, {.video = true}},
};

class OverlayRows : public Overlay, public ::testing::WithParamInterface<RowCase> {};

TEST_P(OverlayRows, SendTheirMessageOnceShown) {
    const RowCase& c = GetParam();
    // The expected values are absolute, so a case only means something from zero coins and cleared
    // flags.
    ASSERT_EQ(effects(), Effects{});
    pressRow(c.row);
    EXPECT_EQ(effects(), Effects{}) << "hidden: the press only reaches the game";
    f1();
    ASSERT_TRUE(overlay->visible);
    pressRow(c.row);
    EXPECT_EQ(effects(), c.after);
    f1();
    EXPECT_FALSE(overlay->visible);
    // The coins are left as they are: after OfferReward they stand at 25, and a further grant
    // would move them off that figure.
    bridge->isGoogleLogin = bridge->isFacebookLogin = bridge->hasVideo = false;
    pressRow(c.row);
    EXPECT_EQ(effects().coins, c.after.coins) << "hidden again: nothing more is sent";
}

INSTANTIATE_TEST_SUITE_P(Table, OverlayRows, ::testing::ValuesIn(kRowCases),
                         hr::panels::CaseName());

TEST_F(Overlay, APressBesideTheRowsSendsNothing) {
    f1();
    const eng::Rect last =
        DevOverlay::rowRect(static_cast<int>(DevOverlay::kActions.size()) - 1, engine.screen());
    // y grows upwards, so going one full row height down from the row's bottom edge lands clear of
    // it.
    input.tap({last.center().x, last.y - last.height});  // below the last row
    step(3);
    // Still on the 1080-wide screen and level with the last row, so only x puts this tap outside.
    input.tap({1050, last.center().y});  // right of the panel
    step(3);
    EXPECT_EQ(effects(), Effects{});
}

}  // namespace
