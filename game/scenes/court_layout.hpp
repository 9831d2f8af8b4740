#pragma once
// The arcade court in scene units (x across, y up, z from the player toward the hoop),
// and the throw settings tuned against it. The shot-map test (tests/scenes) flicks a
// resting ball through the real pointer path, measured in shares of the screen, and
// proves that flicks of a fifth to nearly half the screen score, weak ones fall short and
// every ball comes back to rest in the middle of the picture; the robustness test throws
// 100,000 balls at up to twice the strongest swipe. docs/feel.md has the values and why.
#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace hoop::court {

// The ball.
inline constexpr float kBallRadius = 0.185f;
inline constexpr float kBallMass = 1.0f;
inline constexpr float kBallBounciness = 0.5f;
inline constexpr float kBallFriction = 0.6f;
inline constexpr float kRollingFriction = 0.02f;  // ball and floor: a rolling ball settles
inline constexpr float kBallDrag = 0.05f;
inline constexpr float kBallAngularDrag = 0.3f;
// Enough to roll back down the ramp quickly (rolling at v needs v / radius), little
// enough that the throw's backspin does not kick the ball off the rim like a drill.
inline constexpr float kBallMaxSpin = 25.0f;

// The floor: a ramp falling toward the player so every ball rolls back to the front wall,
// its two halves tilted toward the middle line (a shallow valley) so the balls gather in
// the middle of the picture, where the thumb looks for them.
inline constexpr float kFrontWallZ = -0.5f;      // inner face of the front wall
inline constexpr float kFloorFrontY = 1.92f;     // floor height at the front wall, mid line
inline constexpr float kFloorSlopeDeg = 18.0f;   // rising toward the hoop
inline constexpr float kFloorValleyDeg = 13.0f;  // each half rising toward its side wall
inline constexpr float kCourtHalfWidth = 0.85f;  // inner faces of the side walls at +-this
// Toward the front the valley's sides turn up into steep banks whose feet follow the
// edges of the picture of a tall phone (1080 x 2340), less a ball: a ball lying still is
// always wholly in view. The foot of the right bank runs along x = kBankFootX +
// kBankSpread * z (the left one mirrored) until it meets the side wall; the rack's outer
// balls fall onto the banks and roll in.
inline constexpr float kBankFootX = 0.36f;
inline constexpr float kBankSpread = 0.355f;
inline constexpr float kBankDeg = 75.0f;
// How far from the middle a held ball may be dragged (the swipe control keeps it this
// side of "wall_left" and "wall_right", whose origins stand 0.29 further out).
inline constexpr float kHeldHalfWidth = 0.12f;
inline constexpr float kCourtBackZ = 5.0f;  // inner face of the back wall
inline constexpr float kCeilingY = 7.5f;

// The basket (its object slides along x; everything else is its child).
inline constexpr float kRingY = 4.3f;
inline constexpr float kRingZ = 3.73f;
inline constexpr float kRingRadius = 0.42f;  // centre of the tube
inline constexpr float kRingTube = 0.02f;
inline constexpr float kBoardGap = 0.02f;  // ring's back edge to the board
inline constexpr float kBoardWidth = 1.8f;
inline constexpr float kBoardHeight = 0.85f;
inline constexpr float kBoardThickness = 0.06f;
inline constexpr float kBoardBelowRing = 0.15f;  // board's lower edge under the ring
inline constexpr float kNetLength = 0.45f;
inline constexpr float kNetBottomRadius = 0.29f;

// The swipe control.
inline constexpr float kPickHeight = 2.25f;  // where a held ball is placed (its default)
inline constexpr float kPickZ = kFrontWallZ + kBallRadius + 0.05f;  // and how far in
inline constexpr float kSpeedZ = 3.0f;  // forward impulse of every throw

// The camera, just behind the front wall at the height of a held ball, looking up at the
// hoop through a wide lens: near enough that a flick of a third of the screen is half the
// swipe's range, wide enough that the whole arc of a basket stays under the HUD.
inline constexpr eng::Vec3 kCameraPosition{0, 2.2f, -1.72f};
inline constexpr float kCameraPitchDeg = -25.0f;  // looking up
inline constexpr float kCameraFov = 78.0f;

// Floor height under a point of the court's middle line, and off it.
inline float floorY(float z) {
    return kFloorFrontY + (z - kFrontWallZ) * std::tan(kFloorSlopeDeg * eng::kDeg2Rad);
}
// x of the foot of the right bank at z (mirrored on the left), up to the side wall.
inline float bankFootX(float z) {
    return std::min(kBankFootX + kBankSpread * z, kCourtHalfWidth);
}
inline float floorY(float x, float z) {
    return floorY(z) + std::fabs(x) * std::tan(kFloorValleyDeg * eng::kDeg2Rad);
}

}  // namespace hoop::court
