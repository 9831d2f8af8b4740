#pragma once
// A short light trail behind each ball in flight: a ribbon through the ball's last few
// positions, facing the camera, narrowing and fading toward its tail (a small gradient
// texture along it). None behind a ball at rest or held: a point is added only while
// the ball's ShotTrace says it flies, and each point fades out `kLife` seconds of game
// time after it was laid, so a trail is gone that long after the ball lands. While the
// game is paused the trails stand as they are.
//
// One mesh for all trails, in world space, sized once: updating it each frame moves
// vertices in place and allocates nothing. Draws only; it moves nothing.
#include <array>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"

namespace eng {
class Mesh;
class Object;
}  // namespace eng

namespace hoop {

class ShotTrace;
class ShotTraces;

class BallTrail : public eng::Component {
public:
    static constexpr int kTrails = 4;   // balls trailed at once
    static constexpr int kPoints = 14;  // positions per trail
    static constexpr float kLife = 0.22f;
    static constexpr float kMinSpeed = 1.0f;  // slower than this lays no point
    float halfWidth = 0.15f;                  // at the ball; zero at the tail

    const ShotTraces* balls = nullptr;

    // Quads drawn this frame with some width (for tests and the bench).
    int segments() const { return segments_; }
    const std::shared_ptr<eng::Mesh>& mesh() const { return mesh_; }

    void Awake() override;
    void LateUpdate() override;

private:
    struct Point {
        eng::Vec3 at;
        float laid = 0;  // game time
    };
    struct Trail {
        eng::Ref<ShotTrace> ball;
        std::array<Point, kPoints> points{};
        int first = 0, count = 0;  // ring buffer, oldest at `first`
        const Point& newest(int back) const {
            return points[static_cast<size_t>((first + count - 1 - back) % kPoints)];
        }
    };
    Trail* trailOf(ShotTrace* ball);
    void lay(float now);
    void build(float now);

    std::array<Trail, kTrails> trails_{};
    std::shared_ptr<eng::Mesh> mesh_;
    int segments_ = 0;
    bool drawnEmpty_ = false;
};

// The trail's object (a MeshRenderer with the trail's look), under `parent`.
BallTrail& buildBallTrail(eng::Object& parent, const ShotTraces& balls);

}  // namespace hoop
