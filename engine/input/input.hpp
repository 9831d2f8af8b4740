#pragma once
// The primary pointer (the first finger on a phone, the left mouse button on the
// desktop) and the back key (Escape), as seen by one frame. Screen positions are pixels
// with the origin at the bottom-left corner and y up.
//
// A source (the window, or a script in tests) fills one InputFrame per frame; the
// engine reads it at the very start of the frame, so every FixedUpdate and Update of
// that frame sees the same "went down / went up this frame" signals.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

struct InputFrame {
    bool pointerDown = false;  // went down during this frame
    bool pointerUp = false;    // went up during this frame
    bool pointerHeld = false;  // is down at the end of this frame
    Vec2 pointerPosition{};
    bool escapeUp = false;       // the back key was released during this frame
    bool devOverlayKey = false;  // the developer overlay's key (F1) was released
    bool quit = false;           // the window was closed
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `frame` for the frame about to run. `frame` holds the previous frame's state,
    // so a source that has nothing new leaves the pointer where it was.
    virtual void poll(InputFrame& frame) = 0;
};

class Input {
public:
    bool pointerDown() const { return frame_.pointerDown; }
    bool pointerUp() const { return frame_.pointerUp; }
    bool pointerHeld() const { return frame_.pointerHeld; }
    Vec2 pointerPosition() const { return frame_.pointerPosition; }
    bool escapeUp() const { return frame_.escapeUp; }
    bool devOverlayKeyUp() const { return frame_.devOverlayKey; }
    bool quitRequested() const { return frame_.quit; }
    const InputFrame& frame() const { return frame_; }

    void setSource(InputSource* source) { source_ = source; }
    InputSource* source() const { return source_; }

    // Called by the engine at the start of each frame.
    void beginFrame();

private:
    InputSource* source_ = nullptr;
    InputFrame frame_;
};

// Scripted touches for tests and autoplay: queue gestures, then step frames. Each queued
// step is one frame; when the queue is empty the pointer stays as it was (held or not).
class ScriptedInput final : public InputSource {
public:
    // Finger down at `p` in the next frame (held afterwards).
    ScriptedInput& press(Vec2 p);
    // Moves the held (or hovering) pointer to `p` over `frames` frames, linearly.
    ScriptedInput& moveTo(Vec2 p, int frames = 1);
    // Finger up where it is, in the next frame.
    ScriptedInput& release();
    // press, then release one frame later.
    ScriptedInput& tap(Vec2 p);
    // press at `from`, move to `to` over `frames` frames, release there.
    ScriptedInput& drag(Vec2 from, Vec2 to, int frames);
    // press at path[0], visit each later point over `framesPerSegment` frames, release.
    ScriptedInput& dragPath(const std::vector<Vec2>& path, int framesPerSegment);
    // `frames` frames with no change.
    ScriptedInput& wait(int frames);
    ScriptedInput& escape();
    ScriptedInput& devOverlayKey();
    ScriptedInput& quit();

    bool idle() const { return queue_.empty(); }
    int pendingFrames() const { return static_cast<int>(queue_.size()); }
    void clear() { queue_.clear(); }

    void poll(InputFrame& frame) override;

private:
    struct Step {
        enum Kind : std::uint8_t { Press, Move, Release, Wait, Escape, DevKey, Quit } kind;
        Vec2 position;
    };
    Vec2 lastQueued() const;

    std::deque<Step> queue_;
    Vec2 cursor_{};  // where the last queued step leaves the pointer
};

}  // namespace eng
