/*
 * Plans a swipe backwards from where the ball should be on the control's finger plane. queue()
 * projects the ball to get the press point, heldX() predicts the x the control will hold it at,
 * and screenForPlane() turns each plane target into pixels. The points are computed once at the
 * call, so they fit only the camera pose of that moment.
 */
#include "game/ball/swipe_gesture.hpp"

#include <algorithm>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "game/ball/tal_player_controller.hpp"

namespace hoop {

eng::Vec3 SwipeGesture::planePoint(eng::Vec2 s) const {
    return camera_.screenToWorldPoint({s.x, s.y, swipe_.depth});
}

eng::Vec2 SwipeGesture::screenForPlane(float x, float y) const {
    // The plane point is affine in the screen point: three samples give the map.
    eng::Vec3 p0 = planePoint({0, 0}), px = planePoint({1, 0}), py = planePoint({0, 1});
    // Solves the 2 x 2 system by Cramer's rule; a to d are world units per pixel. With a = d =
    // 0.01 and b = c = 0, a target 0.5 to the right of p0 lies 50 pixels along. The plane must not
    // be seen edge-on, or det is 0.
    float a = px.x - p0.x, b = py.x - p0.x, c = px.y - p0.y, d = py.y - p0.y;
    float det = a * d - b * c;
    float rx = x - p0.x, ry = y - p0.y;
    return {(rx * d - b * ry) / det, (a * ry - c * rx) / det};
}

eng::Vec2 SwipeGesture::screenPoint(eng::Vec3 world) const {
    eng::Vec3 s = camera_.worldToScreenPoint(world);
    return {s.x, s.y};
}

float SwipeGesture::heldX(eng::Vec2 screen) const {
    float x = planePoint(screen).x;
    // Keeps a margin of 0.29 from each edge: a left edge at -2 holds the ball at -1.71 or further
    // right.
    if (swipe_.leftEdge) x = std::max(x, swipe_.leftEdge->transform().position().x + 0.29f);
    if (swipe_.rightEdge) x = std::min(x, swipe_.rightEdge->transform().position().x - 0.29f);
    return x;
}

void SwipeGesture::queue(eng::ScriptedInput& input, const eng::Object& ball, float dy, float dx,
                         int frames) const {
    eng::Vec2 down = screenPoint(ball.transform().position());
    float x = heldX(down);
    float pick = swipe_.selectBallPosY;
    // Up first, so the ball does not follow the sideways part of the swipe.
    frames = std::max(frames, 2);
    // At least two frames give each leg one; 7 frames split into 3 up and 4 across. The first leg
    // rises at least 0.35 even for a smaller dy, so a dy of 0.1 goes up to 0.35 and then comes
    // back down.
    input.press(down)
        .moveTo(screenForPlane(x, pick + std::max(dy, 0.35f)), frames / 2)
        .moveTo(screenForPlane(x + dx, pick + dy), frames - frames / 2)
        .release();
}

}  // namespace hoop
