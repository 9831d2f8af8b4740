#pragma once
// What the feedback effects need to know about one ball's throw, watched from the side:
// whether it is in flight (released from a hold, not yet back on the floor), what it
// touched since the release, and in which physics step it last left the net's trigger.
// The basket rules stay with TalBall; this only looks on, and changes nothing.
//
// A release is a ball held still (kinematic, as the swipe control and the thrower hold
// it) turning dynamic again, or a TalBall starting to shoot (a throw that skipped the
// hold). The flight ends at the first touch of anything tagged "floor" on the way down
// (not a bank brushed on the way up), in a "deadZone", on a new hold, or when the ball
// goes inactive.
#include <array>
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"

namespace eng {
class PhysicsWorld;
}

namespace hoop {

class TalBall;

class ShotTrace : public eng::Component {
public:
    bool flying() const { return flying_; }
    // Since the last release.
    bool touchedBoard() const { return board_; }
    bool touchedRing() const { return ring_; }
    // The physics step in which the ball last left "trigger2" (0: never).
    std::uint64_t netExitStep() const { return netExit_; }

    void Awake() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const eng::Collision& collision) override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    eng::Ref<eng::Rigidbody> body_;
    eng::Ref<TalBall> ball_;
    eng::PhysicsWorld* world_ = nullptr;
    std::uint64_t netExit_ = 0;
    bool held_ = false, wasShooting_ = false, flying_ = false, board_ = false, ring_ = false;
};

// The balls of the loaded game (the swipe rack and the thrower's), each given a
// ShotTrace the first time it is seen. Fixed storage: refreshing allocates only when a
// new ball gets its trace.
class ShotTraces {
public:
    static constexpr int kMax = 12;
    void refresh();
    int count() const { return count_; }
    ShotTrace* at(int i) const { return traces_[static_cast<size_t>(i)].get(); }

private:
    void track(eng::Object* ball);
    std::array<eng::Ref<ShotTrace>, kMax> traces_{};
    int count_ = 0;
};

}  // namespace hoop
