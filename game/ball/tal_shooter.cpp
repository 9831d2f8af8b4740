/*
 * Builds the rack, charges the throw and gives the net the ball to collide with. Update has two
 * separate jobs: while shootStart is set it raises power and passes the force to the Player, and
 * while currentBall is empty it claims a ready ball from the rack. A press works only on a ball
 * that an Update has already claimed, and it starts the charge from minPower.
 */
#include "game/ball/tal_shooter.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/ball/player.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

namespace {

Player* thrower(const eng::Ref<eng::Object>& player) {
    return player ? player->getComponent<Player>() : nullptr;
}

}  // namespace

void TalShooter::Start() {
    shooter = this;
    colPair.assign(clothSphereColliderPairNum, eng::ClothSphereColliderPair{});
    balls.clear();
    resetBalls();
}

void TalShooter::OnDestroy() {
    // If another shooter has registered itself since, its pointer stays in place.
    if (shooter == this) shooter = nullptr;
}

void TalShooter::resetBalls() {
    for (auto& b : balls)
        engine().destroy(b.get());
    balls.clear();
    for (int i = 0; i < kRackSize; ++i) {
        eng::Object& ball = engine().instantiate(ballTemplate);
        ball.setParent(nullptr);
        ball.setLayer(kBallLayer);
        // Four balls in a row, 0.44 apart: x is -0.47, -0.03, 0.41 and 0.85.
        ball.transform().setPosition({0.44f * static_cast<float>(i) - 0.47f, 2.4f, 1.22f});
        ball.transform().setRotation(GetRandomRot());
        balls.push_back(&ball);
    }
}

eng::Quat TalShooter::GetRandomRot() {
    eng::Random& r = engine().random();
    float a = static_cast<float>(r.range(0, 360));
    float b = static_cast<float>(r.range(0, 360));
    float c = static_cast<float>(r.range(0, 360));
    return eng::Quat::euler(a, b, c);
}

void TalShooter::Update() {
    // With the default values power grows by 0.8 / 0.36, about 2.22 per second, so 0.18 s after
    // the press it has gone from 2.0 to 2.4.
    if (shootStart) {
        // (maxPower - minPower) per poseTime seconds of game time, with no cap.
        if (poseTime > 0) power += (maxPower - minPower) * engine().time().deltaTime() / poseTime;
        if (Player* p = thrower(player)) p->setForce(throwForce * power);
    }
    if (!currentBall) {
        for (const auto& b : balls) {
            TalBall* ball = b ? b->getComponent<TalBall>() : nullptr;
            if (!ball || !ball->isReady) continue;
            currentBall = b;
            if (auto* rb = b->getComponent<eng::Rigidbody>()) rb->setKinematic(true);
            break;
        }
    }
}

void TalShooter::shootBtnClickStart() {
    Player* p = thrower(player);
    // Without a Player the press still starts the charge; only the hand-over of the ball is
    // skipped.
    if (!currentBall || (p && p->isShoot())) return;
    shootStart = true;
    power = minPower;
    addBallCollider2Net(currentBall->getComponent<eng::SphereCollider>());
    if (p) {
        p->setCurrentBall(currentBall.get());
        p->shootStart();
    }
}

void TalShooter::shootBtnClickEnd() {
    if (currentBall) shootStart = false;
}

void TalShooter::shootBtnClickCancel() {}

void TalShooter::addBallCollider2Net(eng::SphereCollider* collider) {
    for (auto& pair : colPair) {
        // A slot is free when it has no collider or its ball is inactive, so slots are reused. If
        // all ten are taken, the net is left as it was and does not react to this ball.
        if (!pair.first || !pair.first->object().activeInHierarchy()) {
            pair.first = collider;
            if (net) net->setSphereColliders(colPair);
            return;
        }
    }
}

void TalShooter::shoot() {
    if (!currentBall) return;
    if (auto* rb = currentBall->getComponent<eng::Rigidbody>()) {
        // Forces have no effect on a kinematic body, so the hold from Update ends first.
        rb->setKinematic(false);
        rb->addTorque({-30, 0, 0}, eng::ForceMode::Force);
        rb->setConstraints(eng::RigidbodyConstraints::None);
        rb->addForce(throwForce * power, eng::ForceMode::Impulse);
    }
    if (TalGameController::data) TalGameController::data->ShootOnce();
}

}  // namespace hoop
