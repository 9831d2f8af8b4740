// The basket feedback, headless and frame by frame on the virtual clock: each effect's
// trigger (the popup's text and word, the net's push, the chime, the target tile's mark,
// the trail), and a game played the same with the effects on and off.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "game/art/palette.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/config/controls.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/scenes/ball_trail.hpp"
#include "game/scenes/basket_feedback.hpp"
#include "game/scenes/thrower_controls.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/support/case_name.hpp"
#include "tests/support/shot_rig.hpp"

namespace {

using hr::test::Flick;
using hr::test::Outcome;
using hr::test::ShotResult;
using hr::test::ShotRig;
namespace palette = hoop::art::palette;

constexpr eng::ScreenSize kPhone{540, 960};

// The rig with its engine in reach.
class Rig : public ShotRig {
public:
    explicit Rig(bool withEffects = true, eng::ScreenSize size = kPhone) : ShotRig(size) {
        effects = withEffects;
    }
    using GameSceneTest::engine;
    using GameSceneTest::game;
    using GameSceneTest::input;

    hoop::BasketFeedback& feedback() {
        return *engine.find(hoop::names::kBasketFeedback)->getComponent<hoop::BasketFeedback>();
    }
    hoop::BallTrail& trail() { return *feedback().trail; }
    eng::Cloth& net() { return *engine.find(hoop::names::kNet)->getComponent<eng::Cloth>(); }
    eng::Text& targetValue() {
        return *engine.find("Target")
                    ->transform()
                    .find("Value")
                    ->object()
                    .getComponent<eng::Text>();
    }
    eng::Object& targetTile() { return *engine.find("Target"); }
    eng::AudioSource& cues() { return *hoop::TalSoundController::data->thisAudio; }
    const eng::ClipPtr& chime() { return hoop::TalSoundController::data->goalClear; }
};

// What the popups show this frame: the one that is up (none: visible is false).
struct PopupSeen {
    bool visible = false;
    std::string points;
    bool word = false;
    std::string wordText;
    eng::Vec2 at;
    float alpha = 0;
};

PopupSeen popupOf(Rig& rig) {
    PopupSeen seen;
    for (const auto& p : rig.feedback().popups) {
        if (!p.root->object().activeInHierarchy()) continue;
        seen.visible = true;
        seen.points = p.points->text;
        seen.word = p.word->object().activeInHierarchy();
        seen.wordText = p.word->text;
        eng::Vec3 at = p.root->transform().position();
        seen.at = {at.x, at.y};
        seen.alpha = p.points->color.a;
    }
    return seen;
}

// ---------------------------------------------------------------- the popup

struct PopupCase {
    const char* name;
    float up;  // of the screen's height, straight up from the middle
    Outcome outcome;
};

void PrintTo(const PopupCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedbackPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(FeedbackPopup, ShowsThePointsGivenAtTheHoopWithAWordOnlyForACleanBasket) {
    Rig rig;
    ASSERT_TRUE(rig.setUp());
    int scoredAt = -1, last = rig.game().score;
    PopupSeen atBasket, before;
    std::vector<PopupSeen> after;  // from the basket's frame on
    eng::Vec2 hoopAt;
    rig.everyFrame = [&](int frame) {
        PopupSeen now = popupOf(rig);
        if (scoredAt < 0 && rig.game().score != last) {
            scoredAt = frame;
            atBasket = now;
            hoopAt = rig.screenPoint(rig.engine.find(hoop::names::kRing)->transform().position());
        }
        if (scoredAt < 0) before = now.visible ? now : before;
        if (scoredAt >= 0) after.push_back(now);
    };
    const ShotResult r = rig.shoot({.up = GetParam().up});
    ASSERT_EQ(r.outcome, GetParam().outcome) << "the court's tuning moved: pick another flick";
    ASSERT_GE(scoredAt, 0);
    EXPECT_FALSE(before.visible) << "a popup before the basket";
    ASSERT_TRUE(atBasket.visible) << "no popup on the frame of the basket";
    EXPECT_EQ(atBasket.points, "+" + std::to_string(r.points));
    EXPECT_EQ(atBasket.word, r.outcome == Outcome::Clean);
    if (atBasket.word) {
        EXPECT_EQ(atBasket.wordText, hoop::kCleanBasketWord);
    }
    EXPECT_GT(atBasket.alpha, 0.9f);
    // At the hoop, a little above the ring.
    const float h = static_cast<float>(kPhone.height);
    EXPECT_NEAR(atBasket.at.x, hoopAt.x, 0.05f * h);
    EXPECT_GT(atBasket.at.y, hoopAt.y);
    EXPECT_LT(atBasket.at.y, hoopAt.y + 0.12f * h);
    // Rising while it shows, and gone well inside a second (real time, 60 frames a second).
    const PopupSeen& later = after.at(18);  // 0.3 s
    ASSERT_TRUE(later.visible);
    EXPECT_GT(later.at.y, atBasket.at.y + 0.02f * h);
    EXPECT_EQ(later.points, atBasket.points);
    EXPECT_FALSE(after.at(54).visible) << "still up 0.9 s after the basket";
    float lowest = 1;
    for (size_t i = 0; i < 54; ++i)
        if (after[i].visible) lowest = std::min(lowest, after[i].alpha);
    EXPECT_LT(lowest, 0.3f) << "it should fade out, not vanish";
}

INSTANTIATE_TEST_SUITE_P(Baskets, FeedbackPopup,
                         ::testing::Values(PopupCase{"Clean", 0.30f, Outcome::Clean},
                                           PopupCase{"OffTheRim", 0.20f, Outcome::Rim},
                                           PopupCase{"OffTheBoard", 0.55f, Outcome::Board}),
                         hr::test::CaseName{});

// ---------------------------------------------------------------- the net

// The net's bottom ring on the screen, in pixels.
std::vector<eng::Vec2> netBottom(Rig& rig) {
    eng::Cloth& net = rig.net();
    std::vector<eng::Vec2> out;
    const int columns = 12;
    for (int i = net.particleCount() - columns; i < net.particleCount(); ++i)
        out.push_back(rig.screenPoint(net.particle(i)));
    return out;
}

float furthestApart(const std::vector<eng::Vec2>& a, const std::vector<eng::Vec2>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        d = std::max(d, (a[i] - b[i]).length());
    return d;
}

struct Played {
    int scoredAt = -1;
    int points = 0;
    std::vector<std::vector<eng::Vec2>> net;  // each frame of the flight
    int chimes = 0, chimeFrame = -1;
};

Played play(Rig& rig, Flick f) {
    Played p;
    EXPECT_TRUE(rig.setUp());
    const int before = rig.game().score;
    const std::uint64_t startsBefore = rig.cues().startCount();
    std::uint64_t starts = startsBefore;
    rig.everyFrame = [&](int frame) {
        if (p.scoredAt < 0 && rig.game().score != before) p.scoredAt = frame;
        p.net.push_back(netBottom(rig));
        if (rig.cues().startCount() != starts) {
            starts = rig.cues().startCount();
            if (rig.cues().lastStart().clip == rig.chime()) {
                ++p.chimes;
                if (p.chimeFrame < 0) p.chimeFrame = frame;
            }
        }
    };
    p.points = rig.shoot(f).points;
    return p;
}

Played play(bool effects, Flick f) {
    Rig rig(effects);
    return play(rig, f);
}

struct NetCase {
    const char* name;
    float up;
};

void PrintTo(const NetCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedbackNet : public ::testing::TestWithParam<NetCase> {};

TEST_P(FeedbackNet, SwaysVisiblyATenthOfASecondAfterEveryBasket) {
    // One game after the other: the ball's events are class-wide, so two games at once
    // would hear each other's baskets.
    Played a = play(true, {.up = GetParam().up});
    Played b = play(false, {.up = GetParam().up});
    ASSERT_GT(a.points, 0);
    ASSERT_EQ(a.points, b.points);
    ASSERT_EQ(a.scoredAt, b.scoredAt);
    const size_t at = static_cast<size_t>(a.scoredAt - 1);  // index of the basket's frame
    // The same net up to the basket, then pushed: 6 frames later it hangs elsewhere.
    EXPECT_EQ(furthestApart(a.net[at - 1], b.net[at - 1]), 0.0f);
    const float moved = furthestApart(a.net[at + 6], b.net[at + 6]);
    std::printf("net moved %.1f px at 0.1 s (%.1f at 0.05 s, %.1f at 0.3 s)\n", moved,
                furthestApart(a.net[at + 3], b.net[at + 3]),
                furthestApart(a.net[at + 18], b.net[at + 18]));
    EXPECT_GE(moved, 0.01f * static_cast<float>(kPhone.height));
    // Without the effects there is no chime either.
    EXPECT_EQ(a.chimes, 1);
    EXPECT_EQ(b.chimes, 0);
}

INSTANTIATE_TEST_SUITE_P(Baskets, FeedbackNet,
                         ::testing::Values(NetCase{"Clean", 0.30f}, NetCase{"OffTheRim", 0.20f}),
                         hr::test::CaseName{});

// ---------------------------------------------------------------- the chime

struct ChimeCase {
    const char* name;
    float up;
    int chimes;
};

void PrintTo(const ChimeCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedbackChime : public ::testing::TestWithParam<ChimeCase> {};

TEST_P(FeedbackChime, PlaysOnTheFrameOfTheBasketAndNeverOnAMiss) {
    Rig rig;
    Played p = play(rig, {.up = GetParam().up});
    EXPECT_EQ(p.points > 0, GetParam().chimes > 0) << "the court's tuning moved";
    EXPECT_EQ(p.chimes, GetParam().chimes);
    if (p.chimes > 0) {
        EXPECT_EQ(p.chimeFrame, p.scoredAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Throws, FeedbackChime,
                         ::testing::Values(ChimeCase{"Clean", 0.30f, 1},
                                           ChimeCase{"OffTheBoard", 0.55f, 1},
                                           ChimeCase{"Short", 0.10f, 0}),
                         hr::test::CaseName{});

// ---------------------------------------------------------------- the target tile

struct TargetCase {
    const char* name;
    int short_;  // points still missing before the first shot
    int shots;   // clean shots it takes to reach the target
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

class FeedbackTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(FeedbackTarget, TheTileIsMarkedOnTheFrameTheTargetIsReachedAndNotBefore) {
    Rig rig;
    ASSERT_TRUE(rig.setUp());
    const eng::Color own = rig.targetValue().color;
    ASSERT_NE(own, palette::kUiGreen);
    int target = 0, reachedShot = -1, reachedFrame = -1, markedShot = -1, markedFrame = -1;
    float biggest = 1;
    for (int shot = 0; shot < GetParam().shots; ++shot) {
        rig.everyFrame = [&](int frame) {
            // The rig opens the target before each shot; the stage's target is set here.
            if (target == 0) target = rig.game().score + GetParam().short_;
            rig.game().targetScore = target;
            const bool reached = rig.game().score >= target;
            const bool marked = rig.targetValue().color == palette::kUiGreen;
            if (reached && reachedFrame < 0) reachedShot = shot, reachedFrame = frame;
            if (marked && markedFrame < 0) markedShot = shot, markedFrame = frame;
            if (reachedFrame >= 0)
                biggest = std::max(biggest, rig.targetTile().transform().localScale().x);
        };
        ASSERT_EQ(rig.shoot({.up = 0.30f}).outcome, Outcome::Clean);
    }
    ASSERT_EQ(reachedShot, GetParam().shots - 1);
    EXPECT_EQ(markedShot, reachedShot);
    EXPECT_EQ(markedFrame, reachedFrame);
    EXPECT_GT(biggest, 1.1f) << "the tile should pulse";
    // The pulse is over long before the shot's frames end, the mark stays.
    EXPECT_FLOAT_EQ(rig.targetTile().transform().localScale().x, 1.0f);
    EXPECT_EQ(rig.targetValue().color, palette::kUiGreen);
    // A new stage's target is not reached yet: the tile shows its own colour again.
    rig.everyFrame = nullptr;
    rig.game().LevelUp();
    rig.step();
    ASSERT_LT(rig.game().score, rig.game().targetScore);
    EXPECT_EQ(rig.targetValue().color, own);
}

INSTANTIATE_TEST_SUITE_P(Targets, FeedbackTarget,
                         ::testing::Values(TargetCase{"ReachedByTheFirstBasket", 2, 1},
                                           TargetCase{"ReachedExactly", 3, 1},
                                           TargetCase{"ReachedByTheSecondBasket", 4, 2}),
                         hr::test::CaseName{});

// ---------------------------------------------------------------- the trail

// What the trail's mesh covers: the area of its triangles.
float trailArea(Rig& rig) {
    const eng::Mesh& m = *rig.trail().mesh();
    float area = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        eng::Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                  c = m.vertices[m.indices[i + 2]].position;
        area += 0.5f * eng::cross(b - a, c - a).length();
    }
    return area;
}

TEST(FeedbackTrail, FollowsABallInFlightOnlyNotAtRestNorHeld) {
    Rig rig;
    ASSERT_TRUE(rig.setUp());
    eng::Object& ball = *rig.ball();
    auto* body = ball.getComponent<eng::Rigidbody>();
    // The rack at rest: nothing drawn.
    rig.step(5);
    EXPECT_EQ(rig.trail().segments(), 0);
    EXPECT_EQ(trailArea(rig), 0.0f);
    // Held: pressed, kept still for half a second, then slowly flicked up.
    const float h = static_cast<float>(kPhone.height);
    eng::Vec2 down = rig.screenPoint(ball.transform().position());
    rig.input.press(down).moveTo(down, 30).moveTo({down.x, down.y + 0.3f * h}, 30);
    int heldFrames = 0;
    for (int i = 0; i < 58; ++i) {
        rig.step();
        if (!body->isKinematic()) continue;
        ++heldFrames;
        EXPECT_EQ(rig.trail().segments(), 0) << "frame " << i << " of the hold";
        EXPECT_EQ(trailArea(rig), 0.0f);
    }
    EXPECT_GT(heldFrames, 50);
    // Released: a trail behind the ball within a few frames, as long as it flies.
    rig.input.release();
    auto* tal = ball.getComponent<hoop::TalBall>();
    int flying = 0, trailed = 0, frame = 0, released = -1;
    bool pausedTrailHolds = false;
    for (; frame < 600 && !rig.resting(ball); ++frame) {
        rig.step();
        if (released < 0 && !body->isKinematic()) released = frame;
        // Three frames to lay its first three segments.
        if (released < 0 || frame < released + 3 || !tal->IsShooting()) continue;
        ++flying;
        if (rig.trail().segments() >= 3 && trailArea(rig) > 0) ++trailed;
        if (flying == 10) {
            const int segments = rig.trail().segments();
            const float area = trailArea(rig);
            const float speed = rig.engine.time().timeScale();
            rig.engine.time().setTimeScale(0);
            rig.step(20);
            pausedTrailHolds = rig.trail().segments() == segments && trailArea(rig) == area;
            rig.engine.time().setTimeScale(speed);
        }
        // Its newest point is where the ball is.
        const auto& v = rig.trail().mesh()->vertices;
        eng::Vec3 head = (v[0].position + v[1].position) * 0.5f;
        EXPECT_LT(eng::distance(head, ball.transform().position()), 0.01f) << "frame " << frame;
    }
    EXPECT_GT(flying, 30);
    EXPECT_EQ(trailed, flying);
    // A pause (time scale 0, as the pause panel sets it) holds the trail as it stands.
    EXPECT_TRUE(pausedTrailHolds) << "not checked: no frame in flight to pause at";
    // At rest again: gone.
    rig.step(10);
    EXPECT_EQ(rig.trail().segments(), 0);
    EXPECT_EQ(trailArea(rig), 0.0f);
}

// The thrower's balls are trailed too: held in its hand (and waiting, kinematic) none,
// thrown one, back at rest none.
class ThrowerTrail : public hr::test::GameSceneTest {
protected:
    ThrowerTrail() { hoop::setControlsForRun(hoop::Controls::Hold); }
    ~ThrowerTrail() override { hoop::setControlsForRun(std::nullopt); }
};

TEST_F(ThrowerTrail, FollowsTheThrowersBallInFlightOnly) {
    startGame();
    waitForPlay();
    hoop::TalShooter& shooter = *hoop::TalShooter::shooter;
    ASSERT_TRUE(runUntil([&] { return static_cast<bool>(shooter.currentBall); }, 900));
    auto& trail =
        *engine.find(hoop::names::kBasketFeedback)->getComponent<hoop::BasketFeedback>()->trail;
    eng::Object& ball = *shooter.currentBall;
    auto* body = ball.getComponent<eng::Rigidbody>();
    auto* rect = engine.find(hoop::names::kShootButton)->getComponent<eng::RectTransform>();
    const eng::Rect r = rect->worldRect();
    input.press({r.x + r.width / 2, r.y + r.height / 2}).wait(12).release();
    int held = 0, flown = 0, trailed = 0;
    for (int f = 0; f < 60 * 3; ++f) {
        step();
        if (body->isKinematic()) {
            ++held;
            EXPECT_EQ(trail.segments(), 0) << "frame " << f;
        } else if (body->velocity().length() > 3) {
            ++flown;
            if (trail.segments() > 0) ++trailed;
        }
    }
    EXPECT_GT(held, 0);
    ASSERT_GT(flown, 20);
    EXPECT_GT(trailed, flown * 3 / 4);
    ASSERT_TRUE(runUntil([&] { return body->velocity().length() < 0.05f; }, 60 * 8));
    step(30);
    EXPECT_EQ(trail.segments(), 0);
}

// ---------------------------------------------------------------- rules untouched

// A minute of autoplayed game, from the scene's load, with or without the effects.
class AutoGame : public hr::test::GameSceneTest {
public:
    void TestBody() override {}
    struct Record {
        std::string events;
        int score = 0, baskets = 0, chimes = 0;
        bool targetMarked = false, popupSeen = false;
        std::vector<eng::Vec3> balls;
        int netMoves = 0;     // frames the net's lowest particle moved on
        int trailFrames = 0;  // frames a trail was drawn on
    };
    // `seen` false: nothing draws the frames (a headless run), draw-only work is skipped.
    Record play(bool effects, bool seen = true) {
        Record r;
        std::ostringstream out;
        hoop::GameEventLog log{out};
        log.install(&engine);
        startGame();
        eng::Object* feedback = engine.find(hoop::names::kBasketFeedback);
        if (!feedback) return r;
        if (!effects) feedback->setActive(false);
        engine.setFramesSeen(seen);
        eng::Cloth& net = *engine.find(hoop::names::kNet)->getComponent<eng::Cloth>();
        eng::Vec3 netLow = net.particle(net.particleCount() - 1);
        auto& player = engine.createObject("AutoPlayer").addComponent<hoop::AutoPlayer>();
        player.input = &input;
        auto& cues = *hoop::TalSoundController::data->thisAudio;
        std::uint64_t starts = cues.startCount();
        auto* fb = feedback->getComponent<hoop::BasketFeedback>();
        for (int frame = 0; frame < 60 * 60; ++frame) {
            step();
            if (cues.startCount() != starts) {
                starts = cues.startCount();
                if (cues.lastStart().clip == hoop::TalSoundController::data->goalClear) ++r.chimes;
            }
            r.targetMarked = r.targetMarked || fb->targetMarked();
            if (net.particle(net.particleCount() - 1) != netLow) ++r.netMoves;
            netLow = net.particle(net.particleCount() - 1);
            if (fb->trail->segments() > 0) ++r.trailFrames;
            for (const auto& p : fb->popups)
                r.popupSeen = r.popupSeen || p.root->object().activeInHierarchy();
        }
        r.events = out.str();
        r.score = game().score;
        r.baskets = game().GetFieldGoalCount();
        for (eng::Object* b : balls())
            r.balls.push_back(b->transform().position());
        return r;
    }
};

// The rules' outcome of two games: the same events at the same frames, the same score,
// every ball in the same place to the bit.
void expectTheSameGame(const AutoGame::Record& a, const AutoGame::Record& b) {
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.baskets, b.baskets);
    EXPECT_EQ(a.events, b.events);
    ASSERT_EQ(a.balls.size(), b.balls.size());
    for (size_t i = 0; i < a.balls.size(); ++i) {
        EXPECT_EQ(a.balls[i].x, b.balls[i].x) << "ball " << i;
        EXPECT_EQ(a.balls[i].y, b.balls[i].y) << "ball " << i;
        EXPECT_EQ(a.balls[i].z, b.balls[i].z) << "ball " << i;
    }
}

TEST(FeedbackRules, AGamePlaysOutTheSameWithTheEffectsOnAndOff) {
    AutoGame::Record on = AutoGame().play(true);
    AutoGame::Record off = AutoGame().play(false);
    // The effects did fire: baskets with their popups and chimes, the target reached.
    ASSERT_GE(on.baskets, 3);
    EXPECT_EQ(on.chimes, on.baskets);
    EXPECT_TRUE(on.popupSeen);
    EXPECT_TRUE(on.targetMarked);
    EXPECT_EQ(off.chimes, 0);
    EXPECT_FALSE(off.popupSeen);
    // And changed nothing: every event at the same frame, every ball in the same place.
    expectTheSameGame(on, off);
    std::printf("a minute of autoplay: %d baskets, score %d, %zu event bytes\n", on.baskets,
                on.score, on.events.size());
}

// Headless, nothing draws: the net is not simulated, and the game is the same to the bit.
TEST(FeedbackRules, AGamePlaysOutTheSameWhetherItsFramesAreSeenOrNot) {
    AutoGame::Record seen = AutoGame().play(true, true);
    AutoGame::Record unseen = AutoGame().play(true, false);
    ASSERT_GE(seen.baskets, 3);
    EXPECT_GT(seen.netMoves, 60 * 30) << "the net swings in a seen game";
    EXPECT_EQ(unseen.netMoves, 0) << "and stands still in an unseen one";
    EXPECT_GT(seen.trailFrames, 60 * 5) << "balls fly with trails when seen";
    EXPECT_EQ(unseen.trailFrames, 0) << "and without when not";
    expectTheSameGame(seen, unseen);
}

}  // namespace
