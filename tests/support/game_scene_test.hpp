#pragma once
// The real game scene, headless: physics, null audio, the persistent services, at the
// game speed the start menu sets. Scripted touches go through the same path a finger
// takes (the engine's input, read by the swipe control each physics step).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_system.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/ball/swipe_gesture.hpp"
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
    explicit GameSceneTest(eng::EngineConfig config = headlessConfig())
        : SceneTest(std::move(config)) {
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
    // A swipe as a finger makes it (see hoop::SwipeGesture): the throw's impulse is
    // (dx, 7.5 + 1.7 * min(dy, 1), speedZ).
    void flick(const eng::Object& ball, float dy, float dx = 0, int frames = 8) {
        hoop::SwipeGesture(camera(), swipe()).queue(input, ball, dy, dx, frames);
    }
    // Runs until the countdown has handed over to play.
    void waitForPlay() {
        ASSERT_TRUE(
            runUntil([&] { return game().gameStatus == hoop::GameStatus::Status_Normal; }, 600));
    }
    bool resting(const eng::Object& ball) {
        auto* rb = ball.getComponent<eng::Rigidbody>();
        auto* tal = ball.getComponent<hoop::TalBall>();
        return rb && !rb->isKinematic() && rb->velocity().length() < 0.05f && tal &&
               !tal->IsShooting();
    }
    // A ball at rest, nearest the middle of the front line, or null.
    eng::Object* restingBall() {
        eng::Object* best = nullptr;
        for (eng::Object* b : balls())
            if (resting(*b) && (!best || std::fabs(b->transform().position().x) <
                                             std::fabs(best->transform().position().x)))
                best = b;
        return best;
    }
};

}  // namespace hr::test
