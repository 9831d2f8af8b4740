/*
 * Turns script steps into pointer and key state, written into the engine's input frame one frame
 * at a time. poll() works as a small state machine: begin() resolves the current step to a start
 * and an end point in screen pixels, the phases press, move and release there, and done() advances
 * to the next step. The step index, points, phase and clock live between calls, so poll() must run
 * once a frame for its clock to keep pace with the game's.
 */
#include "game/autoplay/script_player.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ball/front_ball.hpp"
#include "game/gameplay/tal_game_controller.hpp"

namespace hoop {

namespace {

using Kind = ScriptStep::Kind;

// Where a scene object is drawn, or none when it is behind the camera.
bool screenPointOf(eng::Engine& engine, const eng::Object& object, eng::Vec2& out) {
    // A UI element's rectangle centre is used as the screen point directly, so it needs no camera
    // and passes no depth test.
    if (auto* rect = object.getComponent<eng::RectTransform>()) {
        out = rect->worldRect().center();
        return true;
    }
    eng::Camera* camera = eng::Camera::main(engine);
    if (!camera) return false;
    eng::Vec3 s = camera->worldToScreenPoint(object.transform().position());
    // A point behind the camera still projects to some x and y, which would mean nothing. Only
    // depth is tested here: a point beyond the window's edges still counts as found.
    if (s.z <= 0) return false;
    out = {s.x, s.y};
    return true;
}

}  // namespace

// In an 800 x 600 window the fractions 0.5 0.8 become x = 400 and y = (1 - 0.8) * 600 = 120,
// counted up from the bottom.
eng::Vec2 ScriptPlayer::toScreen(eng::ScreenSize screen, float x, float y) {
    return {x * static_cast<float>(screen.width), (1 - y) * static_cast<float>(screen.height)};
}

// Sets from_ and to_ for the whole step, so later movement of the target does not change the
// gesture. Only tap-object heeds `report`; the swipe-ball warnings need no such check because
// poll() tries that kind once.
bool ScriptPlayer::begin(const ScriptStep& step, bool report) {
    const eng::ScreenSize screen = engine_.screen();
    switch (step.kind) {
        case Kind::Tap:
            from_ = to_ = toScreen(screen, step.x1, step.y1);
            return true;
        case Kind::Swipe:
            from_ = toScreen(screen, step.x1, step.y1);
            to_ = toScreen(screen, step.x2, step.y2);
            return true;
        case Kind::TapObject: {
            // The name is looked up afresh on each try, since the object may not have existed a
            // frame ago.
            eng::Object* o = engine_.find(step.name);
            if (o && screenPointOf(engine_, *o, from_)) {
                to_ = from_;
                return true;
            }
            // Silent on the early tries, so a missing object gives one warning and not one a
            // frame. The precision argument cuts a long name to 80 characters.
            if (report)
                eng::log::warningf(
                    "input script line %d: no object \"%.*s\" on screen after %.0f s; skipped",
                    step.line, static_cast<int>(std::min<size_t>(step.name.size(), 80)),
                    step.name.data(), kObjectPatience);
            return false;
        }
        case Kind::SwipeBall: {
            // Without a game controller the rack is an empty span, and both branches below then
            // end in their own warning and skip.
            TalGameController* game = TalGameController::data;
            const std::span<const eng::Ref<eng::Object>> rack =
                game ? std::span<const eng::Ref<eng::Object>>(game->balls)
                     : std::span<const eng::Ref<eng::Object>>();
            // This case must come before the numbered one: kFrontBall is 0, and the index
            // step.ball - 1 would wrap round as an unsigned value.
            if (step.ball == kFrontBall) {
                const BallPick pick = frontBall(engine_, rack);
                if (!pick.ball) {
                    eng::log::warningf(
                        "input script line %d: no ball to pick up in the rack; skipped", step.line);
                    return false;
                }
                from_ = pick.press;
            } else {
                // The rack's balls where they are drawn now, from the left.
                std::vector<std::pair<eng::Vec2, eng::Object*>> points;
                // Empty references, inactive balls and balls behind the camera are left out before
                // counting. If the second ball from the left is inactive, `swipe-ball 2` takes the
                // next one that is drawn.
                for (const auto& ref : rack) {
                    eng::Object* b = ref.get();
                    eng::Vec2 p;
                    if (b && b->activeInHierarchy() && screenPointOf(engine_, *b, p))
                        points.emplace_back(p, b);
                }
                std::sort(points.begin(), points.end(),
                          [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
                // Guards the index below: with three balls listed, ball 4 is skipped with a
                // warning and never read past the end.
                if (static_cast<size_t>(step.ball) > points.size()) {
                    eng::log::warningf(
                        "input script line %d: no ball %d in the rack (%zu there); "
                        "skipped",
                        step.line, step.ball, points.size());
                    return false;
                }
                const auto& [centre, ball] = points[static_cast<size_t>(step.ball) - 1];
                // Where the ball itself shows (balls overlap), else its centre.
                if (!pressPointOn(engine_, *ball, from_)) from_ = centre;
            }
            // The offset starts at the press point, not at the ball's centre, so the flick has the
            // same length and direction wherever the press lands. DY is negated because script y
            // runs down: -0.3 in a window 600 pixels high moves the pointer 180 pixels up.
            to_ = from_ + eng::Vec2{step.x1 * static_cast<float>(screen.width),
                                    -step.y1 * static_cast<float>(screen.height)};
            return true;
        }
        case Kind::Wait:
        case Kind::Back:
            return true;
    }
    return true;
}

// All the per-step state goes back to its start here, so the next step is begun and resolved from
// scratch. from_ and to_ may stay stale, as begin() sets them before a pointer step reads them.
void ScriptPlayer::done() {
    ++next_;
    begun_ = false;
    found_ = false;
    phase_ = 0;
}

// The clock advances before any step is examined, so elapsed times include this frame. Only an
// ended wait or a skipped step goes round the loop again; the other paths return, which keeps a
// frame to one press, move, release or key. After the last step the frame is left untouched.
void ScriptPlayer::poll(eng::InputFrame& frame) {
    clock_ += engine_.time().unscaledDeltaTime();
    while (next_ < steps_.size()) {
        const ScriptStep& step = steps_[next_];
        // For tap-object this first start time measures the patience; it is replaced once the
        // object is found.
        if (!begun_) {
            begun_ = true;
            started_ = clock_;
        }
        if (!found_) {
            // A named object may belong to a scene still loading: tap-object looks for it
            // each frame for a while before giving up, so a script's waits need not guess
            // how long a slow machine takes to open a scene.
            const bool lastTry =
                step.kind != Kind::TapObject || clock_ - started_ + 1e-6 >= kObjectPatience;
            // An early failure returns with begun_ and started_ kept, so the next frame tries
            // again against the same deadline. A failure on the last try drops the step and lets
            // the next one begin in this frame.
            if (!begin(step, lastTry)) {
                if (!lastTry) return;
                done();
                continue;
            }
            found_ = true;
            started_ = clock_;  // the step's own time runs from here
        }
        const double elapsed = clock_ - started_;
        switch (step.kind) {
            // A wait of 0 seconds ends in the frame it begins.
            case Kind::Wait:
                // Within a microsecond counts: a frame's seconds do not add up exactly.
                if (elapsed + 1e-6 < step.seconds) return;
                done();
                continue;  // the next step may begin in this frame
            case Kind::Back:
                frame.escapeUp = true;
                done();
                return;
            case Kind::Tap:
            case Kind::TapObject:
                // Press and release go into separate frames, so a reader of the input sees the
                // pointer held in between.
                if (phase_ == 0) {
                    frame.pointerDown = true;
                    frame.pointerHeld = true;
                    frame.pointerPosition = from_;
                    phase_ = 1;
                } else {
                    frame.pointerUp = true;
                    frame.pointerHeld = false;
                    frame.pointerPosition = to_;
                    done();
                }
                return;
            case Kind::Swipe:
            case Kind::SwipeBall:
                if (phase_ == 0) {
                    frame.pointerDown = true;
                    frame.pointerHeld = true;
                    frame.pointerPosition = from_;
                    phase_ = 1;
                } else if (phase_ == 1) {
                    // A 0.2 second swipe that is 0.05 seconds old has u = 0.25, a quarter of the
                    // way. Zero seconds jumps straight to the end and avoids dividing by zero.
                    // Only the position is written while moving, so pointerHeld has to keep its
                    // value from the press frame.
                    const double u = step.seconds > 0 ? std::min(1.0, elapsed / step.seconds) : 1.0;
                    frame.pointerPosition = from_ + (to_ - from_) * static_cast<float>(u);
                    // The release waits for the next frame, so the end point is first reported
                    // with the pointer still down.
                    if (u >= 1) phase_ = 2;
                } else {
                    frame.pointerUp = true;
                    frame.pointerHeld = false;
                    frame.pointerPosition = to_;
                    done();
                }
                return;
        }
    }
}

}  // namespace hoop
