#pragma once
// Throws the way a player does, measured on the screen: press on a resting ball where it
// is drawn, move the finger `up` and `side` (fractions of the screen's height) in a few
// frames, let go. The real game scene at a given window size, one ball on the court (the
// others are put away), the stage's clock and target held open so every throw counts.
//
//   ShotRig rig({1080, 2340});
//   ShotResult r = rig.shoot({.up = 0.3f});
//   EXPECT_EQ(r.outcome, Outcome::Clean);
#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/physics/collision.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/scenes/basket_feedback.hpp"
#include "tests/support/game_scene_test.hpp"

namespace hr::test {

enum class Outcome { Short, Clean, Board, Rim, Over };

inline char outcomeMark(Outcome o) {
    switch (o) {
        case Outcome::Clean:
            return '3';
        case Outcome::Board:
            return 'B';
        case Outcome::Rim:
            return '2';
        case Outcome::Short:
            return '.';
        case Outcome::Over:
            return 'x';
    }
    return '?';
}

struct Flick {
    float up = 0;    // upward move, fraction of the screen's height
    float side = 0;  // sideways move (+ right), same unit
    int frames = 6;  // how long the move takes
};

struct ShotResult {
    Outcome outcome = Outcome::Short;
    int points = 0;
    // The ball's highest and widest reach on the screen while in flight, as fractions
    // of the screen (0 bottom / left, 1 top / right), its top and side edges included.
    float topScreen = 0, leftScreen = 1, rightScreen = 0;
    double restAt = -1;  // seconds after the release until the ball lay still for good
    eng::Vec3 impulse;   // what the swipe control threw with
};

// Remembers what the ball touched during a throw.
class TouchLog : public eng::Component {
public:
    bool board = false, ring = false;
    void clear() { board = ring = false; }
    void OnCollisionEnter(const eng::Collision& c) override {
        if (!c.object) return;
        if (c.object->compareTag("board")) board = true;
        if (c.object->compareTag("ring")) ring = true;
    }
};

inline eng::EngineConfig sizedConfig(eng::ScreenSize size) {
    eng::EngineConfig c = headlessConfig();
    c.screen = size;
    return c;
}

class ShotRig : public GameSceneTest {
public:
    explicit ShotRig(eng::ScreenSize size) : GameSceneTest(sizedConfig(size)) {}
    void TestBody() override {}

    eng::ScreenSize size() const { return engine.screen(); }

    // False: the game plays without its basket feedback (popups, net push, chime, target
    // mark, trail), as set before the first shot.
    bool effects = true;
    // Called after each frame of a shot's flight (frame 1 is the first after the release).
    std::function<void(int frame)> everyFrame;

    // Starts a game and leaves one ball resting in the middle of the front line.
    bool setUp() {
        startGame();
        if (!effects)
            if (eng::Object* feedback = engine.find(hoop::names::kBasketFeedback))
                feedback->setActive(false);
        if (!engine.runUntil([&] { return game().gameStatus == hoop::GameStatus::Status_Normal; },
                             900))
            return false;
        if (!engine.runUntil([&] { return restingBall() != nullptr; }, 900)) return false;
        ball_ = restingBall();
        for (eng::Object* other : balls())
            if (other != ball_) other->setActive(false);
        log_ = &ball_->addComponent<TouchLog>();
        return settle();
    }

    // Waits for the ball to rest, then brings it to the middle of the front line.
    bool settle() {
        if (!engine.runUntil([&] { return resting(*ball_); }, 900)) return false;
        eng::Vec3 p = ball_->transform().position();
        ball_->transform().setPosition({0, p.y, p.z});
        step(3);
        return engine.runUntil([&] { return resting(*ball_); }, 300);
    }

    ShotResult shoot(Flick f) {
        ShotResult r;
        if (!ball_ && !setUp()) return r;
        if (!resting(*ball_) && !settle()) return r;
        game().timeLeft = 999;
        game().targetScore = 1 << 30;
        log_->clear();
        const float h = static_cast<float>(size().height);
        const float w = static_cast<float>(size().width);
        eng::Vec2 down = screenPoint(ball_->transform().position());
        input.press(down).moveTo({down.x + f.side * h, down.y + f.up * h}, f.frames).release();
        int before = game().score;
        auto* tal = ball_->getComponent<hoop::TalBall>();
        if (!engine.runUntil([&] { return input.idle() && tal->IsShooting(); }, 60)) {
            return r;
        }
        r.impulse = swipe().force;
        auto* rb = ball_->getComponent<eng::Rigidbody>();
        const float radius = hoop::court::kBallRadius;
        float reach = -1e9f;  // furthest z in flight
        for (int frame = 1; frame <= 60 * 6; ++frame) {
            step();
            if (everyFrame) everyFrame(frame);
            eng::Vec3 q = ball_->transform().position();
            if (tal->IsShooting()) {
                reach = std::max(reach, q.z);
                eng::Vec3 up = camera().transform().up(), right = camera().transform().right();
                r.topScreen = std::max(r.topScreen, screenPoint(q + up * radius).y / h);
                r.leftScreen = std::min(r.leftScreen, screenPoint(q - right * radius).x / w);
                r.rightScreen = std::max(r.rightScreen, screenPoint(q + right * radius).x / w);
            }
            bool still = rb->velocity().length() < 0.1f && !tal->IsShooting();
            if (still && r.restAt < 0) r.restAt = frame / 60.0;
            if (!still) r.restAt = -1;
        }
        r.points = game().score - before;
        if (r.points > 0)
            r.outcome = log_->board     ? Outcome::Board
                        : r.points == 3 ? Outcome::Clean
                                        : Outcome::Rim;
        else
            r.outcome = log_->board || log_->ring || reach > hoop::court::kRingZ ? Outcome::Over
                                                                                 : Outcome::Short;
        return r;
    }

    // The lowest screen height (fraction from the bottom) covered by the HUD's tiles.
    float hudBottom() {
        eng::Object* hud = engine.find("HUD");
        auto* rect = hud ? hud->getComponent<eng::RectTransform>() : nullptr;
        if (!rect) return 1;
        return rect->worldRect().y / static_cast<float>(size().height);
    }

    eng::Object* ball() { return ball_; }
    using GameSceneTest::balls;
    using GameSceneTest::camera;
    using GameSceneTest::resting;
    using GameSceneTest::runRealSeconds;
    using GameSceneTest::runUntil;
    using GameSceneTest::screenPoint;
    using GameSceneTest::startGame;
    using GameSceneTest::step;

private:
    eng::Object* ball_ = nullptr;
    TouchLog* log_ = nullptr;
};

}  // namespace hr::test
