/*
 * Follows a ball through one throw and reports the outcome through events. Trigger callbacks
 * recognise a pass through the hoop, collisions record the contacts that lower its score, and a
 * throw fails on sleep, on the dead zone, on a second floor contact or on stalling low in the play
 * zone. These callbacks share a set of flags that ResetBall() must restore before the ball is
 * thrown again.
 */
#include "game/ball/tal_ball.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/render/renderers.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

// OnEnable() measures the distance to the ring, so the lookup has to be done by then.
void TalBall::Awake() {
    ring = engine().findWithTag("ring");
    audioSource = object().getComponent<eng::AudioSource>();
    thisRigidbody = object().getComponent<eng::Rigidbody>();
}

void TalBall::OnEnable() {
    eng::Vec3 p = transform().position();
    distance = ring ? eng::distance(p, ring->transform().position()) : 0;
    maxHeight = p.y;
}

void TalBall::Start() {
    if (auto* renderer = object().getComponent<eng::MeshRenderer>();
        renderer && TalGameConfig::s_Instance)
        renderer->setMaterial(TalGameConfig::s_Instance->GetBallMaterial());
}

void TalBall::Update() {
    // A body that has gone to sleep after a throw will not score any more. SetFailed() itself
    // ignores a ball already marked as goaled.
    if (thisRigidbody && thisRigidbody->isSleeping() && thrown && !failed) SetFailed();
    eng::Vec3 p = transform().position();
    if (p.y * 0.5f > maxHeight) maxHeight = p.y * 0.5f;
    eng::Vec3 v = thisRigidbody ? thisRigidbody->velocity() : eng::Vec3{};
    // Needs a high ball still rising fast, without much sideways speed and before any floor
    // contact; a later first bounce takes the mark away again.
    if (p.y > 10 && v.y > 10 && std::fabs(v.x) < 20 && !special && !floored) special = true;
}

void TalBall::shoot() {
    isShooting = true;
    applySoundSwitch();
    if (audioSource && TalSoundController::data)
        audioSource->playOneShot(clipAt(TalSoundController::data->ballWoofs, 1), 1.0f);
}

void TalBall::SetThrown() {
    thrown = true;
    OnThrow.invoke();
}

// Goaled and failed exclude each other: whichever is set first wins, and its event fires once
// until ResetBall().
void TalBall::SetGoaled() {
    if (goaled || failed) return;
    goaled = true;
    OnGoal.invoke(distance, maxHeight, floored, clear, special);
}

void TalBall::SetFailed() {
    if (failed || goaled) return;
    failed = true;
    OnFail.invoke();
}

void TalBall::SetBallIn(int score) {
    OnBallIn.invoke(score);
}

// `clear` is the one flag that starts true, because it means the ring has not been touched.
void TalBall::ResetBall() {
    thrown = floored = passed1 = passed2 = failed = goaled = special = false;
    clear = true;
}

void TalBall::OnTriggerEnter(eng::Collider& other) {
    const eng::Object& volume = other.object();
    if (volume.name() == "trigger1") {
        // Only trigger1 before trigger2 counts as a pass. A ball that enters trigger2 first sets
        // passed2, which keeps trigger1 from setting passed1, so coming up from below earns
        // nothing.
        if (!passed2) passed1 = true;
    } else if (volume.name() == "trigger2") {
        passed2 = true;
        if (passed1 && TalSoundController::data)
            playContact(TalSoundController::data->ballImpactNet);
    }
    if (volume.compareTag("deadZone")) SetFailed();
}

// The score is given on leaving trigger2: 3 for a pass without touching the ring, otherwise 2. The
// pass flags are cleared before the event goes out, so one pass cannot score twice.
void TalBall::OnTriggerExit(eng::Collider& other) {
    if (other.object().name() != "trigger2" || !passed1) return;
    passed1 = false;
    passed2 = false;
    if (clear) {
        SetBallIn(3);
    } else {
        SetBallIn(2);
        clear = true;
    }
}

void TalBall::OnTriggerStay(eng::Collider& other) {
    if (other.object().name() != "PlayZone") return;
    if (!thrown || goaled || passed2) return;
    float vy = thisRigidbody ? thisRigidbody->velocity().y : 0;
    float ringY = ring ? ring->transform().position().y : 0;
    // With the ring at height 10, a thrown ball below 8 that moves up or down slower than 3 is
    // given up. A ball already in trigger2 is exempt above, as it may be dropping through.
    if (std::fabs(vy) < 3 && transform().position().y < ringY - 2) SetFailed();
}

void TalBall::OnCollisionEnter(const eng::Collision& collision) {
    const eng::Object& other = *collision.object;
    TalSoundController* sounds = TalSoundController::data;
    if (other.compareTag("ring")) {
        clear = false;
        if (sounds) playContact(sounds->ballImpactRing);
    } else if (other.compareTag("floor")) {
        isShooting = false;
        // One bounce is allowed and only costs the special mark; the second floor contact ends the
        // throw.
        if (floored) {
            SetFailed();
        } else {
            floored = true;
            special = false;
        }
        if (sounds) playContact(sounds->ballImpactFloor);
    } else if (other.compareTag("board")) {
        if (sounds) playContact(sounds->ballImpactSheet);
    } else if (other.compareTag("pole")) {
        if (sounds) playContact(sounds->ballImpactPole);
    } else if (other.compareTag("net")) {
        if (sounds) playContact(sounds->ballImpactNet);
    }
}

void TalBall::OnCollisionStay(const eng::Collision& collision) {
    if (collision.object->name() == "wall_front") isReady = true;
}

// Run before each sound, so a change of the audio setting takes effect at the next one. Without a
// config the sound is on.
void TalBall::applySoundSwitch() {
    if (!audioSource) return;
    TalGameConfig* config = TalGameConfig::s_Instance;
    audioSource->volume = !config || config->IsAudioOn() ? 1.0f : 0.0f;
}

void TalBall::playContact(const std::vector<eng::ClipPtr>& clips) {
    applySoundSwitch();
    if (!audioSource) return;
    // Faster hits sound lower and louder: speed 5 gives pitch 1.05 and volume scale 1.25, and from
    // 15 up they stay at 0.85 and 3.75. Without a rigidbody the speed is 0 and the clip plays at
    // zero volume.
    float s = thisRigidbody ? std::clamp(thisRigidbody->velocity().length(), 0.0f, 15.0f) : 0.0f;
    audioSource->pitch = 1.15f - s / 50.0f;
    audioSource->playOneShot(randomClip(clips, engine().random()), s * 0.25f);
}

}  // namespace hoop
