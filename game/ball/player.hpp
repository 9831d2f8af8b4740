#pragma once
// The thrower character. It holds the ball for the next throw at its hand point, plays
// "aim" then "fire" on its animation player, and throws the ball at the "fire" clip's
// release event (shootEndEvent): power x throwForce, turned about the vertical axis so
// its z points from the hand to the hoop's aim point, with backspin and a whoosh. The
// clip's end event (animOver) allows the next press.
//
// The clips' events reach it as messages to its object: "shootEndEvent", "animOver" and
// "Init".
#include <string_view>

#include "engine/anim/animation.hpp"
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/core/prefab.hpp"

namespace hoop {

class Player : public eng::Component {
public:
    eng::Prefab tempBasketBall;         // ball model Init puts into the hand
    eng::Ref<eng::Object> ballPoint;    // the hand point where the ball is held
    eng::Ref<eng::Object> hoopPoint;    // the aim point at the hoop
    eng::Ref<eng::Animation> anim;      // found on the same object at start
    eng::Ref<eng::Object> basketBall;   // the model made by Init
    bool isShootting = false;           // from the start of a throw until its end event
    eng::Ref<eng::Object> currentBall;  // the ball in the hand
    eng::Vec3 shootForce{};             // in the thrower's frame; refreshed while charging

    // Turns the character's parent toward the hoop about the vertical axis (it keeps the
    // parent's own tilt: x and z of its rotation stay, y and w come from the heading).
    void UpdateManRotation();
    void setCurrentBall(eng::Object* ball);
    void setForce(eng::Vec3 force) { shootForce = force; }
    bool isShoot() const { return isShootting; }
    void shootStart();
    void shootEndEvent();
    void animOver();
    void Init();

    void Start() override;
    bool OnMessage(std::string_view name, std::string_view payload) override;
};

}  // namespace hoop
