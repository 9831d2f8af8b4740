#pragma once
// The swipe control: touch a ball that is not in flight, drag it along the front line,
// flick upward; on release the ball is thrown with an impulse from the gesture. Reads the
// pointer on every physics step, and only while the game is in play.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace hoop {

class TalPlayerController : public eng::Component {
public:
    bool isPressed = false;
    eng::Ref<eng::Object> currentBall;  // the ball being held
    // Distance from the camera of the plane on which pointer positions become world points.
    float depth = 3.0f;
    eng::Vec3 force{};    // impulse of the last throw
    float power = 0;      // its vertical part
    float speedZ = 3.0f;  // forward part of every throw
    eng::Ref<eng::Object> leftEdge, rightEdge, bottomEdge, topEdge;
    float selectBallPosY = 2.25f;  // height at which a held ball is placed
    float powerArg1 = 7.5f;        // base vertical impulse
    float powerArg2 = 1.7f;        // extra vertical impulse for a full unit of flick

    // The layer of the balls, the only one the pick ray sees.
    static constexpr int kBallLayer = 8;
    static constexpr std::uint32_t kBallLayerMask = 1u << kBallLayer;  // 256

    void Start() override;
    void FixedUpdate() override;

private:
    // The world point under the pointer at `depth` from the camera; false without a camera.
    bool pointerWorldPoint(eng::Vec3& out) const;
    float edgeX(const eng::Ref<eng::Object>& edge, float fallback) const;
    void shoot();
};

}  // namespace hoop
