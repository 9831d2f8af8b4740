// The relive offer on the real game scene, with the sandbox network driven by the test:
// the offer a time-out short of the target opens, the bar that runs out in real time,
// the video that buys the seconds back, and the allowance of three relives a game.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/panels/panel_scene.hpp"
#include "tests/support/case_name.hpp"

namespace {

using hoop::GameStatus;
using hoop::GoolgeAdmob;
namespace names = hoop::names;

class ReliveOffer : public hr::panels::PanelScene {
protected:
    void SetUp() override {
        startGameAndRequestAds();
        loadAds();
    }
    // A time-out short of the target with a video ready: the offer opens.
    void offerOpens() {
        ASSERT_TRUE(bridge().HasVideo());
        timeOut();
        ASSERT_TRUE(relivePanel().activeSelf());
    }
    // The slide-in (0.5 real seconds) has ended and the bar runs.
    void slideIn() {
        ASSERT_TRUE(runUntil([&] { return relive().countDown; }, 40));
    }
};

TEST_F(ReliveOffer, OpensAtATimeOutShortOfTheTargetAndPausesTheGame) {
    offerOpens();
    EXPECT_EQ(text(relive().releiveSecText), "+30 sec");
    EXPECT_EQ(text(relive().releiveInsText), "Watch video to get extra 30 seconds.");
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Normal) << "the offer leaves the state alone";
    EXPECT_FALSE(relive().countDown) << "the bar waits for the slide-in";
    EXPECT_FLOAT_EQ(relive().progressBar->fillAmount(), 1.0f);
}

TEST_F(ReliveOffer, TheBarRunsOutInDelayTimeRealSecondsAndTheGameEnds) {
    offerOpens();
    ASSERT_FLOAT_EQ(relive().delayTime, 5.0f);
    slideIn();
    runRealSeconds(2.5);
    EXPECT_NEAR(relive().progressBar->fillAmount(), 0.5f, 0.01f) << "half way, at time scale 0";
    runRealSeconds(2.4);
    EXPECT_TRUE(relivePanel().activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Normal);
    runRealSeconds(0.15);
    EXPECT_FLOAT_EQ(relive().progressBar->fillAmount(), 0.0f);
    EXPECT_FALSE(relivePanel().activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Over);
    EXPECT_TRUE(overPanel().activeSelf());
    EXPECT_EQ(timeScale(), 0.0f) << "the game-over panel pauses again";
}

TEST_F(ReliveOffer, CloseEndsTheGameWithTheClickBeforeTheGameOverSound) {
    offerOpens();
    slideIn();
    eng::AudioSource& out = *hoop::TalSoundController::data->thisAudio;
    const auto before = out.startCount();
    tap(names::kReliveClose);
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Over);
    EXPECT_FALSE(relivePanel().activeSelf());
    EXPECT_EQ(out.startCount(), before + 2);
    EXPECT_EQ(out.lastStart().clip, hoop::TalSoundController::data->gameOver)
        << "the click came first";
}

TEST_F(ReliveOffer, TheVideoWatchedToItsEndBuysThirtySecondsAndTheClockRunsAgain) {
    offerOpens();
    slideIn();
    tap(names::kReliveButton);
    EXPECT_EQ(text(relive().releiveSecText), "+30s");
    EXPECT_EQ(GoolgeAdmob::dataType, 2);
    EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, 30);
    ASSERT_TRUE(net().suspendsGame()) << "the video is on screen";
    EXPECT_TRUE(relivePanel().activeSelf())
        << "the button neither closes the panel nor stops the bar";

    watchVideoToEnd();
    EXPECT_FALSE(relivePanel().activeSelf());
    EXPECT_EQ(game().relieveCount, 1);
    EXPECT_EQ(game().timeLeft, 30);
    EXPECT_FLOAT_EQ(timeScale(), gameSpeed());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Normal);
    runRealSeconds(1.05);
    EXPECT_EQ(game().timeLeft, 29) << "one tick per real second";
}

TEST_F(ReliveOffer, AVideoLeftBeforeItsEndPaysNothingAndTheBarRunsOn) {
    offerOpens();
    slideIn();
    tap(names::kReliveButton);
    net().advance(2);
    ASSERT_TRUE(net().requestClose());
    net().advance(0);
    step();
    EXPECT_TRUE(relivePanel().activeSelf());
    EXPECT_EQ(game().timeLeft, 0);
    EXPECT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Over; }, 60 * 6));
}

TEST_F(ReliveOffer, TappingTwiceAsksTwiceWithTheSameTypeAndValue) {
    offerOpens();
    slideIn();
    tap(names::kReliveButton);
    ASSERT_TRUE(net().suspendsGame());
    // The test goes on running frames under the video, so the button can be tapped again.
    GoolgeAdmob::dataType = 0;
    GoolgeAdmob::rewardForDoubleup = 0;
    tap(names::kReliveButton);
    EXPECT_EQ(GoolgeAdmob::dataType, 2);
    EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, 30);
    EXPECT_TRUE(relivePanel().activeSelf());
}

TEST_F(ReliveOffer, ThreeRelivesOfThirtyTwentyAndTenThenTheGameEndsWithoutAnOffer) {
    struct Offer {
        const char* opening;
        const char* sentence;
        const char* afterButton;
        int seconds;
    };
    const Offer offers[] = {{"+30 sec", "Watch video to get extra 30 seconds.", "+30s", 30},
                            {"+20 sec", "Watch video to get extra 20 seconds.", "+20s", 20},
                            {"+10 sec", "Watch video to get extra 10 seconds.", "+10s", 10}};
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.opening);
        offerOpens();
        EXPECT_EQ(text(relive().releiveSecText), o.opening);
        EXPECT_EQ(text(relive().releiveInsText), o.sentence);
        slideIn();
        tap(names::kReliveButton);
        EXPECT_EQ(text(relive().releiveSecText), o.afterButton);
        EXPECT_EQ(GoolgeAdmob::rewardForDoubleup, o.seconds);
        watchVideoToEnd();
        EXPECT_EQ(game().timeLeft, o.seconds);
        loadAds();  // the closed video asked for the next one
    }
    EXPECT_TRUE(game().hasRelive);
    EXPECT_EQ(game().relieveCount, 0);

    // A video is ready, but the allowance is used up: straight to game over.
    ASSERT_TRUE(bridge().HasVideo());
    bool offered = false;
    game().timeLeft = 1;
    ASSERT_TRUE(runUntil(
        [&] {
            offered |= relivePanel().activeSelf();
            return game().gameStatus == GameStatus::Status_Over;
        },
        120));
    EXPECT_FALSE(offered);
    EXPECT_TRUE(overPanel().activeSelf());
}

// The network has nothing to show.
class ReliveWithoutFill : public hr::panels::PanelScene {
protected:
    ReliveWithoutFill() : PanelScene(hr::panels::sandboxConfig(0)) {}
};

TEST_F(ReliveWithoutFill, NoVideoReadyMeansNoOffer) {
    startGameAndRequestAds();
    loadAds();
    ASSERT_FALSE(bridge().HasVideo());
    timeOut();
    EXPECT_FALSE(relivePanel().activeSelf());
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Over);
}

// The relive message from the host takes the same path as the video's reward.
TEST_F(ReliveOffer, TheHostsReliveMessageGrantsTheOpenOffer) {
    offerOpens();
    ASSERT_TRUE(engine.sendMessage(names::kBridge, "OnMessageVideoRelive", "20"));
    EXPECT_FALSE(relivePanel().activeSelf());
    EXPECT_EQ(game().timeLeft, 20);
    EXPECT_EQ(game().relieveCount, 1);
}

// Mended: with no offer open a relive would start a second clock beside the first one.
TEST_F(ReliveOffer, AReliveWithNoOfferOpenIsIgnored) {
    ASSERT_TRUE(runUntil([&] { return game().gameStatus == GameStatus::Status_Normal; }, 600));
    const int left = game().timeLeft;
    eng::LogCapture log;
    bridge().OnMessageVideoRelive("20");
    EXPECT_TRUE(log.contains("no relive is on offer", eng::LogLevel::Warning));
    EXPECT_EQ(game().timeLeft, left);
    EXPECT_EQ(game().relieveCount, 0);
    runRealSeconds(2.05);
    EXPECT_EQ(game().timeLeft, left - 2) << "still one clock";
}

// Mended: a relive of no seconds times out at once, and that time-out used to come before
// the relive's own bookkeeping, so the third such relive still opened a fourth offer.
struct NoSeconds {
    const char* name;
    const char* payload;
};
class ReliveOfNoSeconds : public ReliveOffer, public ::testing::WithParamInterface<NoSeconds> {};

TEST_P(ReliveOfNoSeconds, AfterTheThirdNoFurtherOfferOpens) {
    offerOpens();
    for (int relive = 1; relive <= 3; ++relive) {
        ASSERT_TRUE(relivePanel().activeSelf()) << "relive " << relive;
        ASSERT_TRUE(engine.sendMessage(names::kBridge, "OnMessageVideoRelive", GetParam().payload));
    }
    EXPECT_TRUE(game().hasRelive);
    EXPECT_FALSE(relivePanel().activeSelf()) << "a fourth offer opened";
    EXPECT_EQ(game().gameStatus, GameStatus::Status_Over);
    EXPECT_TRUE(overPanel().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Payloads, ReliveOfNoSeconds,
                         ::testing::Values(NoSeconds{"Zero", "0"}, NoSeconds{"Text", "abc"},
                                           NoSeconds{"Negative", "-5"}),
                         hr::test::CaseName{});

}  // namespace
