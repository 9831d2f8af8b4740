#pragma once
// The real game scene, headless: physics, null audio, the persistent services, at the
// game speed the start menu sets. Scripted touches go through the same path a finger
// takes (the engine's input, read by the swipe control each physics step).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_player_controller.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/court_layout.hpp"
#include "game/scenes/game_scene.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"
#include "tests/support/scene_test.hpp"

namespace hr::test {

class GameSceneTest : public SceneTest {
protected:
    GameSceneTest() {
        engine.addSystem<eng::PhysicsWorld>();
        engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
        hoop::registerScenes(engine);
        {
            eng::Engine::BuildScope scope(engine);
            hoop::buildPersistentServices(engine);
        }
        engine.time().setTimeScale(hoop::TalGameConfig::s_Instance->gameTimeScale);
    }

    void startGame() { ASSERT_TRUE(engine.loadSceneNow(hoop::kGameScene)); }

    hoop::TalGameController& game() { return *hoop::TalGameController::data; }
    hoop::TalPlayerController& swipe() {
        return *engine.find(hoop::names::kController)->getComponent<hoop::TalPlayerController>();
    }
    eng::Camera& camera() { return *eng::Camera::main(engine); }
    std::vector<eng::Object*> balls() {
        std::vector<eng::Object*> out;
        engine.findAllWithTag("Basketball", out);
        return out;
    }
    eng::Vec2 screenPoint(eng::Vec3 world) {
        eng::Vec3 s = camera().worldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Where the swipe control sees the finger: its plane at `depth` from the camera.
    eng::Vec3 planePoint(eng::Vec2 screen) {
        return camera().screenToWorldPoint({screen.x, screen.y, swipe().depth});
    }
    // The screen point whose plane point has world x and y (the plane point is affine in
    // the screen point, so three samples give the map).
    eng::Vec2 screenForPlane(float x, float y) {
        eng::Vec3 p0 = planePoint({0, 0}), px = planePoint({1, 0}), py = planePoint({0, 1});
        float a = px.x - p0.x, b = py.x - p0.x, c = px.y - p0.y, d = py.y - p0.y;
        float det = a * d - b * c;
        float rx = x - p0.x, ry = y - p0.y;
        return {(rx * d - b * ry) / det, (a * ry - c * rx) / det};
    }
    // A swipe as a finger makes it: down on the ball, straight up past the pick band,
    // then to the release point `dy` above and `dx` beside where the ball is held. The
    // throw's impulse is then (dx, 7.5 + 1.7 * min(dy, 1), speedZ).
    void flick(const eng::Object& ball, float dy, float dx = 0, int frames = 8) {
        eng::Vec2 down = screenPoint(ball.transform().position());
        float heldX = planePoint(down).x;
        float pick = swipe().selectBallPosY;
        input.press(down)
            .moveTo(screenForPlane(heldX, pick + std::max(dy, 0.35f)), frames / 2)
            .moveTo(screenForPlane(heldX + dx, pick + dy), frames - frames / 2)
            .release();
    }
    // Runs until the countdown has handed over to play.
    void waitForPlay() {
        ASSERT_TRUE(runUntil([&] { return game().gameStatus == hoop::GameStatus::Status_Normal; }, 600));
    }
    bool resting(const eng::Object& ball) {
        auto* rb = ball.getComponent<eng::Rigidbody>();
        auto* tal = ball.getComponent<hoop::TalBall>();
        return rb && !rb->isKinematic() && rb->velocity().length() < 0.05f && tal && !tal->IsShooting();
    }
    // A ball at rest, nearest the middle of the front line, or null.
    eng::Object* restingBall() {
        eng::Object* best = nullptr;
        for (eng::Object* b : balls())
            if (resting(*b) && (!best || std::fabs(b->transform().position().x) < std::fabs(best->transform().position().x)))
                best = b;
        return best;
    }
};

}  // namespace hr::test
