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

// Samples as the music keeps them between making and mixing (a part while it plays, a
// loop's echo): whole steps of `step`, 16 bits each, where the loudest sample is 32767
// steps. Half the room of floats; the loop is heard as 16-bit samples in the end, and
// these steps lie 96 dB under their own loudest sample. The end that is 0 steps is not
// kept: read past size() as silence. Every way of making a loop reads them through
// operator[], so each gives the same floats.
struct KeptSamples {
    std::vector<std::int16_t> steps;
    float step = 0;

    size_t size() const { return steps.size(); }
    bool empty() const { return steps.empty(); }
    float operator[](size_t i) const { return static_cast<float>(steps[i]) * step; }
    // The sample at `i` wherever it lies: past the kept end, silence.
    float at(size_t i) const { return i < steps.size() ? (*this)[i] : 0.0f; }
};
// `samples` in steps of their loudest / 32767, each the nearest one; a sample that is not
// a number is kept as silence.
KeptSamples keepInSteps(std::span<const float> samples);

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
