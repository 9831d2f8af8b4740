/*
 * Takes a ball from the hand into flight, paced by messages from the animation. setCurrentBall()
 * attaches the ball, shootStart() queues the clips, shootEndEvent() applies the impulse and lets
 * go, and animOver() ends the throw. The force has to be set before the release message arrives,
 * because it is read only then. The release also clears the shared TalShooter's ball and charging
 * flag.
 */
#include "game/ball/player.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

void Player::Start() {
    anim = object().getComponent<eng::Animation>();
    if (anim)
        for (int i = 0; i < anim->clipCount(); ++i)
            anim->stateAt(i).setSpeed(1);
    UpdateManRotation();
}

void Player::UpdateManRotation() {
    eng::Transform* parent = transform().parent();
    if (!parent || !hoopPoint) return;
    eng::Quat look =
        eng::Quat::lookRotation(hoopPoint->transform().position() - parent->position());
    eng::Quat now = parent->rotation();
    // Components taken from two different rotations no longer form a unit quaternion, so the mix
    // is normalized before use.
    parent->setRotation(eng::Quat(now.x, look.y, now.z, look.w).normalized());
}

// A null ball just empties the reference. Otherwise the ball is put at the hand in world space
// first and then parented, so it follows the hand through the clips.
void Player::setCurrentBall(eng::Object* ball) {
    currentBall = ball;
    if (!ball || !ballPoint) return;
    ball->transform().setPosition(ballPoint->transform().position());
    ball->transform().setRotation(transform().rotation());
    ball->setParent(ballPoint.get());
}

void Player::shootStart() {
    isShootting = true;
    if (!anim) return;
    anim->playQueued("aim");
    anim->playQueued("fire");
}

// Without a ball or either point nothing is thrown, yet the state at the end is still cleared, so
// the shooter does not stay in its charging state.
void Player::shootEndEvent() {
    if (eng::Object* ball = currentBall.get(); ball && ballPoint && hoopPoint) {
        // The heading from the hand to the hoop, about the vertical axis.
        eng::Vec3 d = hoopPoint->transform().position() - ballPoint->transform().position();
        // Height is left out of the heading. An offset of 3 in x and 3 in z gives 45 degrees, and
        // a force of (0, 5, 8) becomes about (5.66, 5, 5.66).
        float yaw = std::atan2(d.x, d.z) * eng::kRad2Deg;
        eng::Vec3 force = eng::Quat::euler(0, yaw, 0) * shootForce;

        TalBall* tal = ball->getComponent<TalBall>();
        if (tal) {
            if (tal->audioSource && TalSoundController::data) {
                TalGameConfig* config = TalGameConfig::s_Instance;
                tal->audioSource->volume = !config || config->IsAudioOn() ? 1.0f : 0.0f;
                tal->audioSource->playOneShot(
                    randomClip(TalSoundController::data->ballWoofs, engine().random()), 1.0f);
            }
            // TalBall::OnCollisionStay() sets this again when the ball touches wall_front.
            tal->isReady = false;
        }
        if (auto* rb = ball->getComponent<eng::Rigidbody>()) {
            // This must come before the torque and the impulse, since a kinematic body does not
            // respond to forces.
            rb->setKinematic(false);
            rb->addTorque({-30, 0, 0}, eng::ForceMode::Force);  // backspin
            rb->addForce(force, eng::ForceMode::Impulse);
        }
        // Unparented so that the ball stops following the hand.
        ball->setParent(nullptr);
    }
    currentBall = nullptr;
    if (TalShooter* s = TalShooter::shooter) {
        s->currentBall = nullptr;
        s->shootStart = false;
    }
}

void Player::animOver() {
    eng::log::debug("shoot over");
    isShootting = false;
}

// The previous model is destroyed first, so repeated messages leave no more than one in the hand.
// With no prefab or hand point the hand simply stays empty.
void Player::Init() {
    if (basketBall) engine().destroy(basketBall.get());
    basketBall = nullptr;
    if (!tempBasketBall || !ballPoint) return;
    eng::Transform& hand = ballPoint->transform();
    eng::Object& model = engine().instantiate(tempBasketBall);
    model.transform().setPositionAndRotation(hand.position(), hand.rotation());
    model.setParent(ballPoint.get());
    // With gravity on, the model's body would fall away from the hand.
    if (auto* rb = model.getComponent<eng::Rigidbody>()) rb->setUseGravity(false);
    basketBall = &model;
}

bool Player::OnMessage(std::string_view name, std::string_view /*payload*/) {
    if (name == "shootEndEvent") {
        shootEndEvent();
    } else if (name == "animOver") {
        animOver();
    } else if (name == "Init") {
        Init();
    } else {
        return false;
    }
    return true;
}

}  // namespace hoop
