#pragma once
// Plays an input script (see input_script.hpp) as the engine's input source: the same
// pointer path a finger takes, so every tap and swipe meets the UI and the swipe control
// exactly as a player's would.
//
// Time is the game's own clock, unscaled: the virtual clock of a headless run (so a
// script replays frame for frame) or the real one in a window. It is unscaled so that a
// wait also ends while a panel holds the game at a time scale of 0. A step begins in
// the frame after the one before it ended; a wait's next step may begin in the frame the
// wait ends. A tap takes two frames (down, up); a swipe presses, moves linearly for its
// seconds and releases one frame after reaching its end. swipe-ball finds its point when
// the step begins; tap-object looks for its object each frame for up to kObjectPatience
// seconds (its scene may still be loading). When there is nothing to find the step is
// skipped with a warning naming its line.
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"
#include "engine/input/input.hpp"
#include "game/autoplay/input_script.hpp"

namespace eng {
class Engine;
}

namespace hoop {

class ScriptPlayer final : public eng::InputSource {
public:
    ScriptPlayer(eng::Engine& engine, std::vector<ScriptStep> steps)
        : engine_(engine), steps_(std::move(steps)) {}

    // How long tap-object waits for its object to be on screen.
    static constexpr double kObjectPatience = 5.0;

    void poll(eng::InputFrame& frame) override;
    // Every step has run.
    bool finished() const { return next_ >= steps_.size(); }

    // Screen pixels (origin bottom-left, y up) of a script's fractions (y down).
    static eng::Vec2 toScreen(eng::ScreenSize screen, float x, float y);

private:
    // Finds the step's points; false when there is nothing to press on (warned about when
    // `report`).
    bool begin(const ScriptStep& step, bool report);
    void done();

    eng::Engine& engine_;
    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    bool begun_ = false;
    bool found_ = false;  // the step's points are known
    int phase_ = 0;
    double clock_ = 0;  // seconds of the game's clock so far
    double started_ = 0;
    eng::Vec2 from_{}, to_{};
};

}  // namespace hoop
