/*
 * Follows each ball's throw through physics callbacks and keeps the list of balls being followed.
 * Each fixed step compares the held and shooting states with those remembered from earlier; a
 * change to dynamic or to shooting opens a flight and clears the touch flags. Contacts then set
 * those flags or end the flight.
 */
#include "game/scenes/shot_trace.hpp"

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_shooter.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

void ShotTrace::Awake() {
    body_ = object().getComponent<eng::Rigidbody>();
    ball_ = object().getComponent<TalBall>();
    world_ = eng::PhysicsWorld::of(engine());
}

void ShotTrace::OnDisable() {
    flying_ = held_ = false;
}

void ShotTrace::FixedUpdate() {
    const bool shooting = ball_ && ball_->IsShooting();
    if (body_ && body_->isKinematic()) {
        held_ = true;
        flying_ = false;
    } else if (held_ || (shooting && !wasShooting_)) {
        held_ = false;
        flying_ = true;
        board_ = ring_ = false;
    }
    // Remembered so that a ball shooting for many steps opens one flight; otherwise the touch
    // flags would be cleared on each step.
    wasShooting_ = shooting;
}

void ShotTrace::OnCollisionEnter(const eng::Collision& collision) {
    if (!collision.object) return;
    const eng::Object& other = *collision.object;
    // Landing: a ball brushing a bank as it leaves the hand is still on its way up.
    if (other.compareTag("floor") && (!body_ || body_->velocity().y < 1.0f)) flying_ = false;
    if (other.compareTag("board")) board_ = true;
    if (other.compareTag("ring")) ring_ = true;
}

void ShotTrace::OnTriggerEnter(eng::Collider& other) {
    if (other.object().compareTag("deadZone")) flying_ = false;
}

void ShotTrace::OnTriggerExit(eng::Collider& other) {
    // Matched by object name, not by tag. A release does not clear this step number, so it can
    // belong to an earlier throw.
    if (other.object().name() == "trigger2" && world_) netExit_ = world_->stepCount();
}

void ShotTraces::track(eng::Object* ball) {
    if (!ball) return;
    for (int i = 0; i < count_; ++i)
        if (traces_[static_cast<size_t>(i)] && &traces_[static_cast<size_t>(i)]->object() == ball)
            return;
    // A ball that found the list full earlier already carries a trace, so look before adding
    // another.
    ShotTrace* trace = ball->getComponent<ShotTrace>();
    if (!trace) trace = &ball->addComponent<ShotTrace>();
    // A free slot: one whose ball is gone, else a new one.
    for (int i = 0; i < count_; ++i)
        if (!traces_[static_cast<size_t>(i)]) {
            traces_[static_cast<size_t>(i)] = trace;
            return;
        }
    // With all twelve slots taken the ball stays unlisted until a later refresh finds a free one.
    if (count_ < kMax) traces_[static_cast<size_t>(count_++)] = trace;
}

void ShotTraces::refresh() {
    if (TalGameController* game = TalGameController::data)
        for (const auto& b : game->balls)
            track(b.get());
    if (TalShooter* shooter = TalShooter::shooter)
        for (const auto& b : shooter->balls)
            track(b.get());
}

}  // namespace hoop
