#pragma once
// The hold-to-charge shooter: the second way to shoot, for a scene with a thrower
// character (Player) and a shoot button (TalUIButton).
//
// It keeps its own rack of four balls and picks, each frame it has none, the first one
// resting against the front wall (TalBall::isReady) as the ball for the next throw,
// holding it still (kinematic). The press hands that ball to the thrower, which plays
// "aim" then "fire" and throws at the "fire" clip's release event. While the button is
// held the charge grows by (maxPower - minPower) every poseTime seconds, with no upper
// bound; the click on the button (pointer lifted over it) stops the growth, and so does
// the release. The throw is power x throwForce, in the thrower's frame turned toward the
// hoop. A press while there is no ready ball, or while the thrower is still in its throw
// (until its end event), is ignored. This throw does not count in the game controller's
// throw statistics; only the direct shoot() does.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/prefab.hpp"
#include "engine/physics/cloth.hpp"
#include "engine/physics/collider.hpp"

namespace hoop {

class TalShooter : public eng::Component {
public:
    // The shooter of the scene, set when it starts; none once it is destroyed.
    static inline TalShooter* shooter = nullptr;

    eng::Ref<eng::Cloth> net;
    // The collider slots handed to the net; only the first collider of each pair is used.
    std::vector<eng::ClothSphereColliderPair> colPair;
    static constexpr int clothSphereColliderPairNum = 10;
    eng::Prefab ballTemplate;                  // a TalBall with a rigid body and a sphere collider
    std::vector<eng::Ref<eng::Object>> balls;  // this shooter's rack
    eng::Ref<eng::Object> currentBall;         // the ball for the next throw
    eng::Ref<eng::Object> player;              // the thrower; carries a Player
    float power = 2.5f;                        // the charge
    float minPower = 2.0f;                     // the charge at the press
    float maxPower = 2.8f;                     // reached poseTime seconds after the press
    float poseTime = 0.36f;
    // The throw's force per unit of charge: x to the thrower's side, y up, z to the hoop.
    eng::Vec3 throwForce{};
    bool shootStart = false;  // charging

    static constexpr int kBallLayer = 8;
    static constexpr int kRackSize = 4;

    void resetBalls();
    eng::Quat GetRandomRot();
    void shootBtnClickStart();   // the press
    void shootBtnClickEnd();     // the click: the charge stops growing
    void shootBtnClickCancel();  // leaving the button: nothing (the charge goes on)
    void addBallCollider2Net(eng::SphereCollider* collider);
    // A direct throw of the current ball without the thrower (for a scene's own control).
    void shoot();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace hoop
