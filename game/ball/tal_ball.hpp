#pragma once
// The ball in play: a rigid body that decides for itself when it went through the hoop
// and what the basket is worth, plays its own contact sounds, and reports to the rest
// of the game through four class-wide events.
//
// A basket is the sequence: enter "trigger1" (above the ring), enter "trigger2" (below
// it, inside the net), leave "trigger2". It is worth 3 when the ball has not touched the
// ring since its last 2-point basket, else 2.
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/listeners.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigidbody.hpp"

namespace hoop {

class TalBall : public eng::Component {
public:
    bool thrown = false;   // reported thrown (SetThrown)
    bool floored = false;  // touched the floor since the last reset
    bool passed1 = false;  // entered the upper trigger volume
    bool passed2 = false;  // entered the lower trigger volume
    bool failed = false;   // reported missed (SetFailed)
    bool goaled = false;   // reported scored (SetGoaled)
    bool special = false;  // went high and fast enough to count as special
    bool clear = false;    // no ring contact since the last basket that was not clean
    float distance = 0;    // to the ring when the ball became active
    float maxHeight = 0;   // height measure of the throw
    eng::Ref<eng::Object> ring;
    eng::Ref<eng::AudioSource> audioSource;
    eng::Ref<eng::Rigidbody> thisRigidbody;
    bool isReady = false;     // rests against the front wall (cleared by the thrower)
    bool isShooting = false;  // thrown by the swipe control, not yet on the floor

    // Class-wide events. Raising one with no listener does nothing; listeners may be
    // added or removed while an event is being raised.
    static inline eng::Listeners<> OnThrow;
    static inline eng::Listeners<float, float, bool, bool, bool>
        OnGoal;  // distance, maxHeight, floored, clear, special
    static inline eng::Listeners<> OnFail;
    static inline eng::Listeners<int> OnBallIn;  // 3: clean, 2: touched the ring

    void shoot();
    bool IsShooting() const { return isShooting; }
    void SetThrown();
    void SetGoaled();
    void SetFailed();
    void SetBallIn(int score);
    void ResetBall();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& collision) override;
    void OnCollisionStay(const eng::Collision& collision) override;

private:
    // Sets the source's volume from the effects switch (1 on, 0 off): done before every
    // sound, so a muted sound still plays, silently.
    void applySoundSwitch();
    void playContact(const std::vector<eng::ClipPtr>& clips);
};

}  // namespace hoop
