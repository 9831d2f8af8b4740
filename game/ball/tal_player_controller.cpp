/*
 * Turns a press, drag and release of the pointer into one throw. Each physics step checks for a
 * press, which picks a ball with a ray and freezes it, then for a release, which builds the
 * impulse and calls shoot(), and last moves a ball that is still held. isPressed and currentBall
 * carry the gesture between steps; a press that hits no ball still sets isPressed, so dragging
 * onto a ball later does not pick it up.
 */
#include "game/ball/tal_player_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

void TalPlayerController::Start() {
    isPressed = false;
    eng::Engine& e = engine();
    leftEdge = e.find("wall_left");
    rightEdge = e.find("wall_right");
    bottomEdge = e.find("wall_front");
    topEdge = e.find("wall_top");
}

bool TalPlayerController::pointerWorldPoint(eng::Vec3& out) const {
    eng::Camera* cam = eng::Camera::main(engine());
    if (!cam) return false;
    eng::Vec2 s = engine().input().pointerPosition();
    out = cam->screenToWorldPoint({s.x, s.y, depth});
    return true;
}

float TalPlayerController::edgeX(const eng::Ref<eng::Object>& edge, float fallback) const {
    return edge ? edge->transform().position().x : fallback;
}

void TalPlayerController::FixedUpdate() {
    TalGameController* game = TalGameController::data;
    if (!game || game->gameStatus != GameStatus::Status_Normal) return;
    eng::Engine& e = engine();
    const eng::Input& input = e.input();

    // Press: pick a resting ball under the finger.
    if (input.pointerDown() && !isPressed) {
        isPressed = true;
        eng::Camera* cam = eng::Camera::main(e);
        eng::PhysicsWorld* world = eng::PhysicsWorld::of(e);
        eng::RaycastHit hit;
        if (cam && world &&
            world->raycast(cam->screenPointToRay(input.pointerPosition()), 1000, kBallLayerMask,
                           hit) &&
            hit.object->compareTag("Basketball")) {
            TalBall* ball = hit.object->getComponent<TalBall>();
            if (ball && !ball->IsShooting()) {
                currentBall = hit.object;
                // Kinematic, so gravity and contacts do not move the ball while it is held;
                // shoot() turns this off again.
                if (auto* rb = hit.object->getComponent<eng::Rigidbody>()) rb->setKinematic(true);
                eng::Vec3 p;
                pointerWorldPoint(p);
                // A missing wall gives a limit of 1e9 on its side, so the finger is unbounded
                // there. Walls at x -1 and 1 keep the ball within -0.71 to 0.71.
                float x =
                    std::clamp(p.x, edgeX(leftEdge, -1e9f) + 0.29f, edgeX(rightEdge, 1e9f) - 0.29f);
                hit.object->transform().setPosition({x, selectBallPosY, p.z});
            }
        }
    }

    // Release: throw what is held, measured from where the ball is.
    if (input.pointerUp()) {
        if (!isPressed) return;
        isPressed = false;
        if (currentBall) {
            eng::Vec3 p;
            pointerWorldPoint(p);
            eng::Vec3 d = p - currentBall->transform().position();
            // The drag below stops following once the finger leaves the pick height, so d.y still
            // holds the flick. With the default arguments, 0.5 units gives 7.5 + 1.7 * 0.5 = 8.35,
            // and one unit or more gives 9.2.
            power = powerArg1 + powerArg2 * std::clamp(std::fabs(d.y), 0.0f, 1.0f);
            force = {d.x, power, speedZ};
            shoot();
            currentBall = nullptr;
        }
    }

    // Drag: the held ball follows the finger along the front line while the finger stays
    // near the pick height; the upward flick leaves it where it is.
    if (isPressed && currentBall) {
        eng::Vec3 p;
        pointerWorldPoint(p);
        float x = std::clamp(p.x, edgeX(leftEdge, -1e9f) + 0.3f, edgeX(rightEdge, 1e9f) - 0.3f);
        if (selectBallPosY - 0.3f < p.y && p.y < selectBallPosY + 0.3f) {
            eng::Transform& t = currentBall->transform();
            // Closes a share of the remaining gap per step: a 0.02 s step covers 16% of it. The
            // clamp keeps a long step from overshooting the finger.
            float k = std::clamp(e.time().deltaTime() * 8.0f, 0.0f, 1.0f);
            t.setPosition(eng::lerp(t.position(), eng::Vec3{x, selectBallPosY, p.z}, k));
        }
    }
}

void TalPlayerController::shoot() {
    if (!currentBall) return;
    if (auto* rb = currentBall->getComponent<eng::Rigidbody>()) {
        // Must come before the torque and impulse, which a kinematic body ignores.
        rb->setKinematic(false);
        rb->addTorque({-60, 0, 0}, eng::ForceMode::Force);  // backspin for this step
        rb->addForce(force, eng::ForceMode::Impulse);
    }
    if (auto* ball = currentBall->getComponent<TalBall>()) ball->shoot();
    if (TalGameController* game = TalGameController::data) game->ShootOnce();
}

}  // namespace hoop
