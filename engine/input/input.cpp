/*
 * Clears the one-frame signals, then lets the source write into the same frame, and provides a
 * source that replays queued steps. The gesture methods only append to queue_ and move cursor_,
 * which therefore runs ahead of what the game has seen. poll later takes one step per frame, in
 * the order queued.
 */
#include "engine/input/input.hpp"

namespace eng {

void Input::beginFrame() {
    // Edge signals last one frame; position and held carry over.
    frame_.pointerDown = false;
    frame_.pointerUp = false;
    frame_.escapeUp = false;
    frame_.devOverlayKey = false;
    // quit is not cleared above, so once raised it stays until a source writes false.
    if (source_) source_->poll(frame_);
}

Vec2 ScriptedInput::lastQueued() const {
    return cursor_;
}

ScriptedInput& ScriptedInput::press(Vec2 p) {
    queue_.push_back({Step::Press, p});
    cursor_ = p;
    return *this;
}

ScriptedInput& ScriptedInput::moveTo(Vec2 p, int frames) {
    // Also keeps the division below from dividing by zero.
    if (frames < 1) frames = 1;
    Vec2 from = cursor_;
    for (int i = 1; i <= frames; ++i) {
        // t ends at exactly 1, so the last step lands on p: 0 to 100 over 4 frames gives 25, 50,
        // 75, 100.
        float t = static_cast<float>(i) / static_cast<float>(frames);
        queue_.push_back({Step::Move, from + (p - from) * t});
    }
    cursor_ = p;
    return *this;
}

ScriptedInput& ScriptedInput::release() {
    queue_.push_back({Step::Release, cursor_});
    return *this;
}

ScriptedInput& ScriptedInput::tap(Vec2 p) {
    return press(p).release();
}

ScriptedInput& ScriptedInput::drag(Vec2 from, Vec2 to, int frames) {
    // With frames = 5 this queues 7 steps, since the press and the release each take a frame.
    return press(from).moveTo(to, frames).release();
}

ScriptedInput& ScriptedInput::dragPath(const std::vector<Vec2>& path, int framesPerSegment) {
    // front() needs an element, so an empty path queues nothing, not even a release.
    if (path.empty()) return *this;
    press(path.front());
    for (size_t i = 1; i < path.size(); ++i)
        moveTo(path[i], framesPerSegment);
    return release();
}

ScriptedInput& ScriptedInput::wait(int frames) {
    // Unlike moveTo, a count of zero or less queues nothing.
    for (int i = 0; i < frames; ++i)
        queue_.push_back({Step::Wait, cursor_});
    return *this;
}

ScriptedInput& ScriptedInput::escape() {
    queue_.push_back({Step::Escape, cursor_});
    return *this;
}

ScriptedInput& ScriptedInput::devOverlayKey() {
    queue_.push_back({Step::DevKey, cursor_});
    return *this;
}

ScriptedInput& ScriptedInput::quit() {
    queue_.push_back({Step::Quit, cursor_});
    return *this;
}

void ScriptedInput::poll(InputFrame& frame) {
    if (queue_.empty()) return;
    Step s = queue_.front();
    queue_.pop_front();
    switch (s.kind) {
        case Step::Press:
            frame.pointerDown = true;
            frame.pointerHeld = true;
            frame.pointerPosition = s.position;
            break;
        case Step::Move:
            frame.pointerPosition = s.position;
            break;
        case Step::Release:
            frame.pointerUp = true;
            frame.pointerHeld = false;
            frame.pointerPosition = s.position;
            break;
        // Using up the step is the whole effect; the frame keeps its held state and position.
        case Step::Wait:
            break;
        case Step::Escape:
            frame.escapeUp = true;
            break;
        case Step::DevKey:
            frame.devOverlayKey = true;
            break;
        case Step::Quit:
            frame.quit = true;
            break;
    }
}

}  // namespace eng
