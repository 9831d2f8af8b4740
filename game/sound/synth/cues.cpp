// Game-flow and interface cues: short tuned phrases on the shared instruments, in C
// major so they sit with both music tracks, with a touch of room.
#include <algorithm>
#include <cstdint>

#include "game/sound/synth/effects.hpp"
#include "game/sound/synth/instruments.hpp"

namespace hoop::synth {
namespace {

// MIDI numbers.
constexpr float C4 = 60, E4 = 64, G4 = 67, C5 = 72, D5 = 74, E5 = 76, G5 = 79, A5 = 81, B5 = 83,
                C6 = 84, D6 = 86, E6 = 88, G6 = 91, C7 = 96;

// A room under the dry sound (one side of the stereo room: the clips are mono).
void addRoom(Samples& s, float wet, float size = 0.6f) {
    Samples answer(s.size());
    Room room(size, 0.45f, 0.0f);
    room.processMono(s, answer, wet);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] += answer[i];
}

Samples finishCue(Samples s, float peakLevel = kCuePeak) {
    fadeEdges(s, 0.001f, 0.05f);
    normalize(s, peakLevel);
    return s;
}

size_t at(double seconds) {
    return framesFor(seconds);
}

}  // namespace

Samples goalChime() {
    Samples s(framesFor(1.5));
    const float notes[] = {C5, E5, G5, C6};
    for (int i = 0; i < 4; ++i) {
        float len = i == 3 ? 1.2f : 0.7f;
        bell(from(s, at(0.07 * i)), noteHz(notes[i]), len, i == 3 ? 0.5f : 0.38f);
        marimba(from(s, at(0.07 * i)), noteHz(notes[i] - 12), 0.4f, 0.2f);
    }
    addRoom(s, 0.35f);
    return finishCue(std::move(s));
}

Samples cleanGoalChime() {
    Samples s(framesFor(1.5));
    const float notes[] = {G5, B5, D6, G6};
    for (int i = 0; i < 4; ++i)
        bell(from(s, at(0.055 * i)), noteHz(notes[i]), i == 3 ? 1.2f : 0.6f, 0.4f);
    // Sparkle: quick high glints over the last note.
    const float glints[] = {D6 + 12, G6 + 7, B5 + 24};
    for (int i = 0; i < 3; ++i)
        bell(from(s, at(0.26 + 0.06 * i)), noteHz(glints[i]), 0.35f, 0.14f);
    addRoom(s, 0.4f);
    return finishCue(std::move(s));
}

Samples specialGoalFanfare() {
    Samples s(framesFor(1.9));
    // A fast pentatonic run up two octaves, then the full chord rings out.
    const float run[] = {C5, D5, E5, G5, A5, C6, D6, E6, G6};
    for (int i = 0; i < 9; ++i) {
        pluck(from(s, at(0.035 * i)), noteHz(run[i]), 0.3f, 0.28f, 1.2f);
        bell(from(s, at(0.035 * i)), noteHz(run[i]), 0.25f, 0.12f);
    }
    const float chord[] = {noteHz(C5), noteHz(E5), noteHz(G5), noteHz(C6)};
    brass(from(s, at(0.34)), chord, 1.2f, 0.22f);
    bell(from(s, at(0.34)), noteHz(C7), 1.3f, 0.22f);
    addRoom(s, 0.4f);
    return finishCue(std::move(s));
}

Samples newRecordFanfare() {
    Samples s(framesFor(2.3));
    // Ta-ta-ta-taaa: three quick pick-ups into a held chord that climbs.
    const double triplet = 0.11;
    for (int i = 0; i < 3; ++i) {
        const float pickup[] = {noteHz(E4), noteHz(G4), noteHz(G4)};
        brass(from(s, at(triplet * i)), pickup, 0.1f, 0.3f);
    }
    const double held = triplet * 3;
    const float chord1[] = {noteHz(C5), noteHz(E5), noteHz(G5)};
    brass(from(s, at(held)), chord1, 0.55f, 0.32f);
    const float chord2[] = {noteHz(E5), noteHz(G5), noteHz(C6)};
    brass(from(s, at(held + 0.55)), chord2, 1.1f, 0.32f);
    bell(from(s, at(held + 0.55)), noteHz(E6), 1.0f, 0.2f);
    bell(from(s, at(held + 0.62)), noteHz(G6), 0.9f, 0.16f);
    bell(from(s, at(held + 0.69)), noteHz(C7), 0.8f, 0.14f);
    addRoom(s, 0.45f, 0.7f);
    return finishCue(std::move(s));
}

Samples gameOverTune() {
    Samples s(framesFor(2.2));
    // A gentle descending phrase that comes to rest low: over, not harsh.
    const float notes[] = {G5, E5, C5, G4};
    const double starts[] = {0.0, 0.22, 0.44, 0.66};
    for (int i = 0; i < 4; ++i) {
        float len = i == 3 ? 1.4f : 0.26f;
        pulseLead(from(s, at(starts[i])), noteHz(notes[i] - 12), len, 0.32f, 0.5f);
        marimba(from(s, at(starts[i])), noteHz(notes[i]), 0.5f, 0.25f);
    }
    // The closing chord under the last note.
    const float chord[] = {C4, E4, G4};
    for (float n : chord)
        vibes(from(s, at(0.66)), noteHz(n), 1.45f, 0.22f);
    bass(from(s, at(0.66)), noteHz(C4 - 12), 1.3f, 0.3f, 0.1f);
    addRoom(s, 0.35f);
    return finishCue(std::move(s));
}

Samples buttonClick() {
    Samples s(framesFor(0.09));
    Mode tock(1650.0f, 0.035f, 0.6f), body(820.0f, 0.05f, 0.5f);
    Noise noise(901);
    Svf tick(5000.0f, 0.9f);
    for (size_t i = 0; i < s.size(); ++i) {
        float click = i < 88 ? (1.0f - static_cast<float>(i) / 88.0f) : 0.0f;
        s[i] = tock.next() + body.next() + 0.4f * click * tick.run(noise.next()).band;
    }
    fadeEdges(s, 0.0003f, 0.02f);
    normalize(s, 0.5f);
    return s;
}

Samples countdownTick() {
    Samples s(framesFor(0.2));
    bell(from(s, 0), noteHz(C6), 0.18f, 0.4f);
    marimba(from(s, 0), noteHz(C5), 0.18f, 0.4f);
    fadeEdges(s, 0.0005f, 0.03f);
    normalize(s, 0.5f);
    return s;
}

Samples readyGo() {
    Samples s(framesFor(1.25));
    // "Ready": a low call and its answer; "Go!": a bright chord with a rising swoop.
    pulseLead(from(s, 0), noteHz(G4), 0.16f, 0.35f, 0.5f);
    marimba(from(s, 0), noteHz(G5), 0.2f, 0.3f);
    pulseLead(from(s, at(0.3)), noteHz(G4), 0.16f, 0.35f, 0.5f);
    marimba(from(s, at(0.3)), noteHz(G5), 0.2f, 0.3f);
    const float go[] = {noteHz(C5), noteHz(E5), noteHz(G5), noteHz(C6)};
    brass(from(s, at(0.62)), go, 0.55f, 0.26f);
    bell(from(s, at(0.62)), noteHz(C6), 0.6f, 0.25f);
    Samples swoop = whoosh(1);
    auto dst = from(s, at(0.42));
    for (size_t i = 0; i < swoop.size() && i < dst.size(); ++i)
        dst[i] += 0.35f * swoop[i];
    addRoom(s, 0.3f);
    return finishCue(std::move(s));
}

Samples coins() {
    Samples s(framesFor(0.8));
    // The two-note coin ping, twice, then a glint: coins landing in the purse.
    for (int k = 0; k < 2; ++k) {
        size_t t0 = at(0.13 * k);
        pulseLead(from(s, t0), noteHz(B5), 0.07f, 0.3f, 0.5f);
        pulseLead(from(s, t0 + at(0.07)), noteHz(E6), 0.32f, 0.3f, 0.5f);
        bell(from(s, t0 + at(0.07)), noteHz(E6 + 12), 0.4f, 0.12f);
    }
    bell(from(s, at(0.36)), noteHz(B5 + 12), 0.4f, 0.14f);
    addRoom(s, 0.3f);
    return finishCue(std::move(s));
}

}  // namespace hoop::synth
