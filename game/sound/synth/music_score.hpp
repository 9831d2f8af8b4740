#pragma once
// Inside the music synthesis: a loop written down as a score (what to render and where it
// goes) rather than rendered at once, so that it can be made whole or piece by piece.
//
// A score is a set of mono buses, each a list of parts added at given frames in a given
// order (a part is a short buffer a recipe renders: a bar of bass, one note of the tune),
// optionally pumped on the beats, then mixed to stereo through a shared room and levelled
// so the loudest sample of the loop is `peakLevel`. Tails past the loop's end fold back
// over its start (the loop as it sounds the second time round).
//
//   renderWhole(score)           the loop in one buffer (LoopMix, all buses at once)
//   ScoreTrack / ScoreReader     the same samples in pieces (music_stream.hpp)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/sound/synth/music_mix.hpp"

namespace hoop::synth {

struct Score {
    struct Bus {
        LoopMix::Placement placement;
        float duckDepth = 0;  // 0: not pumped on the beats
        float duckRecoverSeconds = 0;
    };
    struct Part {
        size_t frames = 0;  // the buffer the recipe renders into, silent at first
        std::function<void(std::span<float>)> render;
    };
    // One part added onto one bus from frame `start`; a bus's entries add in list order.
    struct Entry {
        int bus;
        int part;
        size_t start;
    };

    double bpm = 120;
    size_t loopFrames = 0;
    size_t totalFrames = 0;  // the loop plus room for tails, which fold back
    std::vector<Bus> buses;
    std::vector<Part> parts;
    std::vector<Entry> entries;
    float roomSize = 0.5f, roomWet = 1.0f, peakLevel = 0.5f;

    // Timing and buffers as LoopMix gives them.
    explicit Score(const LoopMix& timing);
    int addBus(LoopMix::Placement placement);
    int addPart(size_t frames, std::function<void(std::span<float>)> render);
    void place(int bus, int part, size_t start);
    // A part that starts at `start` on its bus and runs at most `maxFrames` (cut at the
    // bus's end, as a note written straight onto the bus is).
    void placeNote(int bus, size_t start, size_t maxFrames,
                   std::function<void(std::span<float>)> render);
    void duckOnBeats(int bus, float depth, float recoverSeconds);
};

// A part's samples as its recipe renders them, kept in steps (KeptSamples): a decay
// falls exponentially and never quite reaches 0, so a part's buffer (its notes plus room
// for tails) would otherwise be kept to its last frame. Both ways of making a loop render
// parts so.
KeptSamples renderPart(const Score::Part& part);

// The whole loop: interleaved stereo 16-bit, loopFrames long.
std::vector<std::int16_t> renderWhole(const Score& score);

}  // namespace hoop::synth
