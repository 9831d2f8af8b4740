#pragma once
// The hold-to-charge variant of the game scene: the thrower character on the court, its
// rack of four balls (TalShooter), and the shoot button with its charge ring, added
// instead of the swipe control. The rig's joints are named children of "Man", which
// carries the animation player with the clips "aim" and "fire".
#include "engine/core/math.hpp"
#include "engine/core/prefab.hpp"

namespace eng {
class Canvas;
class Cloth;
class Engine;
class Object;
}  // namespace eng

namespace hoop {

namespace names {
inline constexpr const char* kThrower = "Thrower";  // the parent the Player turns to the hoop
inline constexpr const char* kThrowerMan = "Man";   // Player + animation player
inline constexpr const char* kBallPoint = "BallPoint";
inline constexpr const char* kHoopPoint = "HoopPoint";  // on the basket: slides with it
inline constexpr const char* kShooter = "Shooter";
inline constexpr const char* kShootButton = "ShootButton";
}  // namespace names

namespace thrower {
// Where the thrower stands: left of the middle, a little up the ramp, out of the line
// from the camera to the hoop.
inline constexpr float kStandX = -0.8f;
inline constexpr float kStandZ = 0.55f;
// The throw per unit of charge, in the thrower's frame (z toward the hoop).
inline constexpr eng::Vec3 kThrowForce{0, 2.14f, 1.27f};
// "aim" lasts this long; "fire" lets the ball go at kRelease and ends at kOver.
inline constexpr float kAimLength = 0.38f;
inline constexpr float kRelease = 0.12f;
inline constexpr float kOver = 0.62f;
}  // namespace thrower

struct ThrowerSetup {
    eng::Canvas* canvas = nullptr;
    eng::Object* basket = nullptr;  // the sliding basket; the aim point is its child
    eng::Cloth* net = nullptr;
    eng::Prefab ballTemplate;
};

void buildThrowerControls(eng::Engine& engine, const ThrowerSetup& setup);

}  // namespace hoop
