/*
 * Collects a loop as lists of buses, parts and entries, then plays those lists through a LoopMix.
 * Adding a bus or part returns its index, which later calls and the entries use, so both must
 * exist before they are placed. Nothing is rendered until renderWhole walks the entries, pumps the
 * buses and mixes down.
 */
#include "game/sound/synth/music_score.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hoop::synth {

Score::Score(const LoopMix& timing)
    : bpm(timing.bpm()),
      loopFrames(timing.loopFrames()),
      totalFrames(timing.loopFrames() + timing.tailFrames()) {}

int Score::addBus(LoopMix::Placement placement) {
    buses.push_back({placement});
    return static_cast<int>(buses.size()) - 1;
}

int Score::addPart(size_t frames, std::function<void(std::span<float>)> render) {
    parts.push_back({frames, std::move(render)});
    return static_cast<int>(parts.size()) - 1;
}

void Score::place(int bus, int part, size_t start) {
    entries.push_back({bus, part, start});
}

void Score::placeNote(int bus, size_t start, size_t maxFrames,
                      std::function<void(std::span<float>)> render) {
    // The test keeps the unsigned subtraction from wrapping: a start 100 frames before the end
    // leaves 100, one at or past it leaves 0.
    size_t room = start < totalFrames ? totalFrames - start : 0;
    place(bus, addPart(std::min(maxFrames, room), std::move(render)), start);
}

void Score::duckOnBeats(int bus, float depth, float recoverSeconds) {
    buses[static_cast<size_t>(bus)].duckDepth = depth;
    buses[static_cast<size_t>(bus)].duckRecoverSeconds = recoverSeconds;
}

KeptSamples renderPart(const Score::Part& part) {
    Samples s(part.frames, 0.0f);
    part.render(s);
    return keepInSteps(s);
}

std::vector<std::int16_t> renderWhole(const Score& score) {
    LoopMix mix(score.bpm, score.loopFrames, score.totalFrames);
    for (const Score::Bus& b : score.buses)
        mix.addBus(b.placement);
    // Each part rendered once, however often it is placed.
    std::vector<KeptSamples> rendered(score.parts.size());
    // A flag of its own, because a silent part keeps no samples and would look unrendered if
    // judged by its size.
    std::vector<bool> done(score.parts.size(), false);
    Samples part;
    // List order matters: float sums depend on it, and LoopPass adds each bus's entries in the
    // same order.
    for (const Score::Entry& e : score.entries) {
        auto p = static_cast<size_t>(e.part);
        if (!done[p]) {
            rendered[p] = renderPart(score.parts[p]);
            done[p] = true;
        }
        part.resize(rendered[p].size());
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = rendered[p][i];
        mix.addPartAt(e.bus, e.start, part);
    }
    // Pumping scales what is already on the bus, so it follows all entries, and precedes mixdown,
    // which folds the tails.
    for (size_t b = 0; b < score.buses.size(); ++b)
        if (score.buses[b].duckDepth > 0)
            mix.duckOnBeats(static_cast<int>(b), score.buses[b].duckDepth,
                            score.buses[b].duckRecoverSeconds);
    return mix.mixdown(score.roomSize, score.roomWet, score.peakLevel);
}

}  // namespace hoop::synth
