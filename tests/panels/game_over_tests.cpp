// The game-over panel on the real game scene: the new best (a tie counts), the game's
// statistics, the double-up video that pays the stored reward once more, and the message
// dialog when no video is ready.
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "game/config/pref_keys.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/menus/message_dialog.hpp"
#include "tests/panels/panel_scene.hpp"

namespace {

using hoop::GameStatus;
using hoop::GoolgeAdmob;
namespace names = hoop::names;
namespace prefkeys = hoop::prefkeys;

class GameOverPanel : public hr::panels::PanelScene {
protected:
    // Ends the game at a time-out short of the target: no relive is offered (the
    // allowance is taken as used up), whatever the network holds.
    void endGame() {
        game().hasRelive = true;
        game().targetScore = 1 << 30;  // out of reach, whatever the score
        timeOut();
        ASSERT_EQ(game().gameStatus, GameStatus::Status_Over);
        ASSERT_TRUE(overPanel().activeSelf());
    }
    bool recordShown() { return over().recoredImage->object().activeSelf(); }
    eng::Button& doubleButton() { return *over().doubleBtn; }
    eng::Object* dialog() { return overPanel().findChild("MessageDialog"); }
};

struct BestCase {
    const char* name;
    std::optional<int> storedBest;  // none: a fresh device
    int score;
    bool newBest;
    int bestShown;
};

void PrintTo(const BestCase& c, std::ostream* os) {
    *os << c.name;
}

class NewBest : public GameOverPanel, public ::testing::WithParamInterface<BestCase> {};

TEST_P(NewBest, IsMarkedAndStoredWhenTheScoreReachesTheBest) {
    const BestCase& c = GetParam();
    if (c.storedBest) engine.prefs().setInt(prefkeys::kBestScore, *c.storedBest);
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    game().score = c.score;
    endGame();
    EXPECT_EQ(recordShown(), c.newBest);
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kBestScore, -1), c.bestShown);
    EXPECT_EQ(text(over().scoreText), std::to_string(c.score));
    EXPECT_EQ(text(over().bestText), std::to_string(c.bestShown));
}

const BestCase kBestCases[] = {
    {"FreshDeviceScoreZero", std::nullopt, 0, true, 0},
    {"TieWithTheBest", 55, 55, true, 55},
    {"BelowTheBest", 55, 40, false, 55},
    {"AboveTheBest", 55, 60, true, 60},
};
INSTANTIATE_TEST_SUITE_P(Scores, NewBest, ::testing::ValuesIn(kBestCases), hr::panels::CaseName());

TEST_F(GameOverPanel, ShowsTheGamesFiguresAndPausesTheGame) {
    engine.prefs().setInt(prefkeys::kRewardData, 13);  // left by an earlier game
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    game().shootCount = 8;
    game().fieldGoalCount = 5;
    game().cleanShotsCount = 2;
    game().score = 12;
    endGame();
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(text(over().stageText), "1");
    EXPECT_EQ(text(over().totalText), "8");
    EXPECT_EQ(text(over().fieldGoalText), "5");
    EXPECT_EQ(text(over().cleanShotsText), "2");
    EXPECT_EQ(text(over().percentText), "62") << "5 * 100 / 8, truncated";
    EXPECT_EQ(text(over().rewarText), "13") << "the stored reward, not reset by a new game";
}

TEST_F(GameOverPanel, NoThrowsShowAPercentageOfZero) {
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    endGame();
    EXPECT_EQ(text(over().percentText), "0");
    EXPECT_EQ(text(over().rewarText), "0") << "no stage was ever cleared on this device";
}

TEST_F(GameOverPanel, TheDoubleUpVideoPaysTheStoredRewardOnceMoreAndShowsTwiceIt) {
    engine.prefs().setInt(prefkeys::kRewardData, 13);
    engine.prefs().setInt(prefkeys::kCoin, 100);
    startGameAndRequestAds();
    loadAds();
    endGame();
    closeInterstitial();
    EXPECT_TRUE(bridge().hasVideo) << "asked when the panel opened";
    EXPECT_TRUE(doubleButton().enabled());
    EXPECT_EQ(text(over().rewarText), "13");

    tap(names::kDoubleUpButton);
    EXPECT_FALSE(doubleButton().enabled());
    EXPECT_EQ(GoolgeAdmob::dataType, 3);
    EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, 13);
    watchVideoToEnd();
    EXPECT_EQ(coins(), 113);
    EXPECT_EQ(text(over().rewarText), "26");

    // Switched off: a second tap asks for nothing and shows nothing.
    loadAds();
    GoolgeAdmob::dataType = 0;
    tap(names::kDoubleUpButton);
    EXPECT_EQ(GoolgeAdmob::dataType, 0);
    EXPECT_FALSE(net().suspendsGame());
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(GameOverPanel, WithoutAVideoTheDialogSaysSoAndRemovesItselfRightAfterItsSlideIn) {
    startGame();  // no advert ever loads here
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    endGame();
    const int coinsBefore = coins();
    tap(names::kDoubleUpButton);
    ASSERT_NE(dialog(), nullptr);
    auto* message = dialog()->getComponent<hoop::MessageDialog>();
    EXPECT_EQ(text(message->message), "Videos not available!");
    EXPECT_EQ(dialog()->getComponent<eng::RectTransform>()->size(), (eng::Vec2{1080, 1920}))
        << "sized to the screen";
    EXPECT_TRUE(doubleButton().enabled()) << "the button stays on";
    EXPECT_EQ(timeScale(), 0.0f);

    // The tap's release was two frames ago; the slide takes 30 frames of real time.
    runRealSeconds(0.45);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->findChild("Dialog")->transform().localPosition().y > 0, true)
        << "still sliding";
    step(3);
    EXPECT_EQ(dialog(), nullptr) << "paused: no wait after the slide";
    EXPECT_EQ(coins(), coinsBefore);
}

TEST_F(GameOverPanel, TheDoubleUpGrantsTheCoinsEvenWhenThePanelIsGone) {
    engine.prefs().setInt(prefkeys::kCoin, 10);
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    EXPECT_EQ(hoop::TalOverLayer::bop, nullptr) << "the panel has not been opened yet";
    endGame();
    ASSERT_EQ(hoop::TalOverLayer::bop, &over());
    // The panel goes before the video's reward arrives (as if the scene were left).
    engine.destroy(&overPanel());
    step();
    EXPECT_EQ(hoop::TalOverLayer::bop, nullptr) << "cleared with the panel";
    bridge().OnMessageVideoDoubleUp("40");
    EXPECT_EQ(coins(), 50);
}

TEST_F(GameOverPanel, TheHostsDoubleUpMessageShowsTheAmountPlusTheStoredReward) {
    engine.prefs().setInt(prefkeys::kRewardData, 7);
    engine.prefs().setInt(prefkeys::kCoin, 1);
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    endGame();
    ASSERT_TRUE(engine.sendMessage(names::kBridge, "OnMessageVideoDoubleUp", "40"));
    EXPECT_EQ(coins(), 41);
    EXPECT_EQ(text(over().rewarText), "47");
}

// The figure is the stored reward plus the amount, without wrapping at the 32-bit ends.
TEST_F(GameOverPanel, TheDoubleUpFigureStopsAtTheIntLimits) {
    struct Case {
        int stored;
        const char* amount;
        const char* shown;
    };
    const Case cases[] = {
        {13, "13", "26"},
        {13, "-20", "-7"},
        {2147483000, "2147483647", "2147483647"},
        {-2147483000, "-2147483648", "-2147483648"},
        {13, "abc", "13"},
    };
    startGame();
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    endGame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        engine.prefs().setInt(prefkeys::kRewardData, c.stored);
        ASSERT_TRUE(engine.sendMessage(names::kBridge, "OnMessageVideoDoubleUp", c.amount));
        EXPECT_EQ(text(over().rewarText), c.shown);
    }
}

}  // namespace
