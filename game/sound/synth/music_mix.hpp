#pragma once
// Inside the music synthesis: a loop of whole bars, mono buses that the instruments play
// into, and the final stereo mix with a shared room.
#include <cstdint>
#include <span>
#include <vector>

#include "game/sound/synth/dsp.hpp"

namespace hoop::synth {

// A note of a part: where it starts (in beats from the loop's start), how long it is
// held (beats), its MIDI pitch and its loudness (0..1).
struct Note {
    double beat;
    double beats;
    float midi;
    float velocity = 1.0f;
};

class LoopMix {
public:
    // Where one bus sits in the stereo picture and how much of it goes to the room.
    struct Placement {
        float pan = 0;  // -1 left .. 1 right
        float gain = 1;
        float room = 0;  // send to the shared room
    };

    LoopMix(double bpm, int bars, int beatsPerBar = 4, double tailSeconds = 3.5);
    // A loop of `loopFrames` whose buses run to `totalFrames` (loop and tails).
    LoopMix(double bpm, size_t loopFrames, size_t totalFrames);

    double bpm() const { return bpm_; }
    size_t loopFrames() const { return loopFrames_; }
    size_t tailFrames() const { return tailFrames_; }
    size_t frameAt(double beat) const;
    double secondsFor(double beats) const { return beats * 60.0 / bpm_; }

    // A new bus, silent, long enough for notes near the loop's end to ring out.
    int addBus(Placement placement);
    Samples& bus(int id) { return buses_[static_cast<size_t>(id)].samples; }
    // Where a note starting at `beat` writes on bus `id`.
    std::span<float> at(int id, double beat);

    // A part rendered once (a bar's pattern over a chord, say) added where it plays:
    // repeated bars cost one rendering. Its first sample lands on `beat`.
    void addPart(int id, double beat, std::span<const float> part);
    void addPartAt(int id, size_t frame, std::span<const float> part);
    // A silent buffer for a part of `beats` beats plus room for its tails.
    Samples partBuffer(double beats) const;

    // Pumps a bus down on every beat (side-chained to the kick): depth 0..1.
    void duckOnBeats(int id, float depth, float recoverSeconds);

    // Folds every tail, runs the room, pans and sums: interleaved stereo 16-bit of
    // exactly loopFrames(), peaking at `peakLevel`.
    std::vector<std::int16_t> mixdown(float roomSize, float roomWet, float peakLevel);

private:
    struct Bus {
        Placement placement;
        Samples samples;
    };
    double bpm_;
    size_t loopFrames_;
    size_t totalFrames_;
    size_t tailFrames_;
    std::vector<Bus> buses_;
};

}  // namespace hoop::synth
