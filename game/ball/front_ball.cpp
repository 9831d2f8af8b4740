/*
 * Chooses the ball a press should go for and finds a screen point where that press meets it.
 * frontBall() ranks the candidates by rest and by distance from the bottom middle, and asks
 * pressPointOn() to confirm a promising one with ray casts. Nothing is stored between calls, so an
 * answer holds only for the camera and ball positions of that moment.
 */
#include "game/ball/front_ball.hpp"

#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/camera.hpp"
#include "game/ball/tal_ball.hpp"
#include "game/ball/tal_player_controller.hpp"

namespace hoop {

bool pressPointOn(eng::Engine& engine, const eng::Object& ball, eng::Vec2& out) {
    eng::Camera* camera = eng::Camera::main(engine);
    eng::PhysicsWorld* world = eng::PhysicsWorld::of(engine);
    auto* sphere = ball.getComponent<eng::SphereCollider>();
    if (!camera || !world || !sphere) return false;
    const eng::Vec3 s = camera->worldToScreenPoint(ball.transform().position());
    if (s.z <= 0) return false;
    const eng::Vec2 centre{s.x, s.y};
    // The mask limits the ray to the ball layer, so only another ball can take the hit. Comparing
    // the hit object rejects a point where a different ball is in front.
    auto hits = [&](eng::Vec2 p) {
        eng::RaycastHit hit;
        return world->raycast(camera->screenPointToRay(p), 1000,
                              TalPlayerController::kBallLayerMask, hit) &&
               hit.object == &ball;
    };
    if (hits(centre)) {
        out = centre;
        return true;
    }
    // Projecting a point one radius away along the camera's up direction gives the ball's apparent
    // radius in pixels. The factor 0.7 keeps the ring inside the outline: a radius of 40 pixels
    // gives a ring of 28.
    const eng::Vec3 edge = camera->worldToScreenPoint(ball.transform().position() +
                                                      camera->transform().up() * sphere->radius());
    const float r = std::fabs(edge.y - centre.y) * 0.7f;
    for (int i = 0; i < 8; ++i) {
        // From the top round: a ball further back is hidden from below by the ones in
        // front of it.
        const float a = eng::kPi / 2 + static_cast<float>(i) * eng::kPi / 4;
        // Angles go in steps of 45 degrees from 90, so with y up the search runs from the top
        // round by the left side.
        const eng::Vec2 p = centre + eng::Vec2{std::cos(a) * r, std::sin(a) * r};
        if (hits(p)) {
            out = p;
            return true;
        }
    }
    return false;
}

BallPick frontBall(eng::Engine& engine, std::span<const eng::Ref<eng::Object>> balls,
                   bool restingOnly) {
    BallPick best;
    eng::Camera* camera = eng::Camera::main(engine);
    if (!camera) return best;
    float bestDistance = std::numeric_limits<float>::max();
    const eng::Vec2 bottomMiddle{static_cast<float>(engine.screen().width) / 2, 0};
    for (const auto& ref : balls) {
        eng::Object* b = ref.get();
        if (!b || !b->activeInHierarchy()) continue;
        auto* tal = b->getComponent<TalBall>();
        auto* rb = b->getComponent<eng::Rigidbody>();
        if (!tal || tal->IsShooting() || !rb || rb->isKinematic()) continue;
        // The cheap tests first: a ray cast only for a ball that would be the best yet.
        const bool resting = rb->velocity().length() < kRestingSpeed;
        // A rolling ball is dropped once a resting one is held. The reverse needs no distance
        // test: a resting ball 300 pixels away replaces a rolling one at 50, because distances are
        // compared only between balls in the same state.
        if (!resting && (restingOnly || (best.ball && best.resting))) continue;
        const eng::Vec3 drawn = camera->worldToScreenPoint(b->transform().position());
        const float distance = (eng::Vec2{drawn.x, drawn.y} - bottomMiddle).length();
        if (best.ball && best.resting == resting && distance >= bestDistance) continue;
        eng::Vec2 press;
        // A ball with no visible press point leaves the best pick unchanged, so a hidden ball
        // cannot win by being nearest.
        if (!pressPointOn(engine, *b, press)) continue;
        best = {b, press, resting};
        bestDistance = distance;
    }
    return best;
}

}  // namespace hoop
