#pragma once
// Plays the game by itself through the same path a finger takes: it queues swipes on the
// scripted input the engine reads, aimed at where the basket will be, with an error that
// shrinks as `skill` grows (0: wild, 1: near perfect). Used by `hooprush --autoplay` and
// by the benchmarks; it touches no game state directly. A relive offer it takes (taps the
// relive button; the video then plays to its end, which headless runs see through the
// sandbox's autoclose) or declines (taps the close button), as `takeRelives` says. In
// the start menu it taps play, as a player would; on the game-over panel it stops.
#include "engine/core/component.hpp"
#include "engine/input/input.hpp"

namespace hoop {

class AutoPlayer : public eng::Component {
public:
    eng::ScriptedInput* input = nullptr;  // the engine's input source
    float skill = 0.7f;
    // Real seconds between the end of one swipe and the next.
    float pause = 1.0f;
    bool takeRelives = true;

    // The flick that scores clean from the middle of the front line, and the flight time
    // from release to the ring, for leading a sliding basket (see the court's shot map).
    static constexpr float kIdealFlick = 0.53f;
    static constexpr float kFlightTime = 1.5f;

    void Update() override;

private:
    // Taps the middle of the active button with this name; false when there is none.
    bool tapButton(const char* name);
    float waited_ = 0;
    bool offerSeen_ = false;      // a relive offer is on screen
    bool offerAnswered_ = false;  // and was answered
};

}  // namespace hoop
