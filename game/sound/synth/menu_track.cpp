// The menu track: relaxed, 90 BPM, in C major, 12 bars (32 s) in three phrases:
//   A  Cmaj7  Am7  Fmaj7  G6       the tune
//   A' Cmaj7  Am7  Dm7    G7       the tune answered
//   B  Fmaj7  Em7  Dm7    G7sus4   a higher phrase that leans back to the top
// Electric piano comping with a slight strum, a soft pad, a round bass, a marimba tune
// doubled by a bell in the last phrase, and brushed percussion with a lazy swing.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/sound/synth/instruments.hpp"
#include "game/sound/synth/music.hpp"
#include "game/sound/synth/music_score.hpp"

namespace hoop::synth {
namespace {

struct Chord {
    float root;        // bass note
    float voicing[4];  // piano notes, rootless
};

// Voiced to move by step from one chord to the next.
constexpr Chord kChords[kMenuBars] = {
    {48, {64, 67, 71, 74}},  // Cmaj9
    {45, {64, 67, 69, 72}},  // Am7
    {41, {64, 65, 69, 72}},  // Fmaj7
    {43, {62, 64, 67, 71}},  // G6
    {48, {64, 67, 71, 74}},  // Cmaj9
    {45, {64, 67, 69, 72}},  // Am7
    {50, {62, 65, 69, 72}},  // Dm7
    {43, {62, 65, 67, 71}},  // G7
    {41, {64, 65, 69, 72}},  // Fmaj7
    {52, {62, 64, 67, 71}},  // Em7
    {50, {62, 65, 69, 72}},  // Dm7
    {43, {62, 65, 67, 72}},  // G7sus4
};

// The tune, in beats from the loop's start (4 beats a bar).
constexpr Note kTune[] = {
    // A
    {0.5, 1.0, 76},
    {2.0, 0.5, 79},
    {2.5, 1.5, 81},
    {5.0, 1.0, 79},
    {6.0, 2.0, 76},
    {8.5, 1.0, 81},
    {9.5, 1.0, 84},
    {11.0, 1.0, 81},
    {12.0, 2.0, 79},
    {14.5, 1.5, 74},
    // A'
    {16.5, 0.5, 76},
    {17.0, 0.5, 79},
    {17.5, 1.5, 83},
    {19.0, 1.0, 81},
    {20.0, 1.0, 79},
    {21.0, 1.0, 76},
    {22.0, 2.0, 72},
    {24.5, 1.0, 74},
    {25.5, 1.0, 77},
    {26.5, 1.5, 81},
    {28.0, 1.5, 79},
    {30.0, 1.0, 77},
    {31.0, 1.0, 74},
    // B
    {32.0, 1.5, 81},
    {33.5, 1.0, 84},
    {34.5, 1.5, 88},
    {36.0, 1.0, 86},
    {37.0, 1.0, 83},
    {38.0, 2.0, 79},
    {40.5, 1.0, 81},
    {41.5, 1.0, 77},
    {42.5, 1.5, 74},
    {44.0, 1.0, 84},
    {45.0, 1.0, 83},
    {46.0, 1.5, 79},
};

// Off-beat eighths come a little late: the lazy feel.
constexpr double kSwing = 0.07;
double swung(double beat) {
    double frac = beat - static_cast<double>(static_cast<long>(beat));
    return frac == 0.5 ? beat + kSwing : beat;
}

}  // namespace

size_t menuTrackFrames() {
    return LoopMix(kMenuBpm, kMenuBars).loopFrames();
}

Score menuScore() {
    const LoopMix mix(kMenuBpm, kMenuBars);
    Score score(mix);
    const int keys = score.addBus({-0.25f, 0.9f, 0.35f});
    const int padBus = score.addBus({0.0f, 0.55f, 0.5f});
    const int bassBus = score.addBus({0.0f, 1.0f, 0.05f});
    const int tune = score.addBus({0.3f, 0.8f, 0.4f});
    const int drums = score.addBus({0.1f, 0.55f, 0.15f});
    const size_t barFrames = mix.partBuffer(4).size();

    // The accompaniment of a bar depends only on its chord: each distinct chord's bar is
    // one part per bus, placed wherever that chord plays. Likewise the percussion bar.
    struct BarParts {
        const Chord* chord;
        int keys, pad, bass;
    };
    std::vector<BarParts> parts;
    parts.reserve(kMenuBars);
    auto partsFor = [&](const Chord& c) -> const BarParts& {
        for (const BarParts& p : parts)
            if (p.chord->root == c.root && std::equal(std::begin(c.voicing), std::end(c.voicing),
                                                      std::begin(p.chord->voicing)))
                return p;
        const auto seed = 1000 + static_cast<std::uint64_t>(parts.size()) * 8;
        BarParts p{&c, 0, 0, 0};
        // Piano: on the one and the and-of-two, strummed upwards.
        p.keys = score.addPart(barFrames, [mix, c](std::span<float> buffer) {
            auto at = [&](double beat) { return from(buffer, mix.frameAt(beat)); };
            const double hits[2][2] = {{0.0, 1.6}, {2.5, 1.4}};
            for (const auto& h : hits)
                for (int k = 0; k < 4; ++k) {
                    float v = h[0] == 0.0 ? 0.2f : 0.15f;
                    electricPiano(at(swung(h[0]) + 0.02 * k), noteHz(c.voicing[k]),
                                  static_cast<float>(mix.secondsFor(h[1])), v);
                }
        });
        // Pad: the chord an octave down, held through the bar.
        p.pad = score.addPart(barFrames, [mix, c, seed](std::span<float> buffer) {
            const auto barSeconds = static_cast<float>(mix.secondsFor(4));
            for (int k = 0; k < 3; ++k)
                pad(buffer, noteHz(c.voicing[k] - 12), barSeconds + 0.3f, 0.22f,
                    seed + static_cast<std::uint64_t>(k));
        });
        // Bass: root, fifth on the and-of-three, the octave as a pick-up.
        p.bass = score.addPart(barFrames, [mix, c](std::span<float> buffer) {
            auto at = [&](double beat) { return from(buffer, mix.frameAt(beat)); };
            bass(buffer, noteHz(c.root), static_cast<float>(mix.secondsFor(1.8)), 0.5f, 0.25f);
            bass(at(swung(2.5)), noteHz(c.root + 7), static_cast<float>(mix.secondsFor(0.9)), 0.4f,
                 0.25f);
            bass(at(swung(3.5)), noteHz(c.root + 12), static_cast<float>(mix.secondsFor(0.45)),
                 0.3f, 0.25f);
        });
        parts.push_back(p);
        return parts.back();
    };

    // Percussion: soft kick, rim on two and four, shaker eighths.
    const int percussion = score.addPart(barFrames, [mix](std::span<float> buffer) {
        auto at = [&](double beat) { return from(buffer, mix.frameAt(beat)); };
        kick(at(0), 0.55f);
        kick(at(swung(2.5)), 0.35f);
        rim(at(1), 0.3f);
        rim(at(3), 0.3f);
        for (int e = 0; e < 8; ++e)
            shaker(at(swung(e * 0.5)), e % 2 ? 0.22f : 0.12f, 2000 + static_cast<std::uint64_t>(e));
    });

    for (int bar = 0; bar < kMenuBars; ++bar) {
        const BarParts& p = partsFor(kChords[bar]);
        const size_t b0 = mix.frameAt(bar * 4.0);
        score.place(keys, p.keys, b0);
        score.place(padBus, p.pad, b0);
        score.place(bassBus, p.bass, b0);
        score.place(drums, percussion, b0);
    }

    for (const Note& n : kTune) {
        auto seconds = static_cast<float>(mix.secondsFor(n.beats) + 0.35);
        const size_t start = mix.frameAt(swung(n.beat));
        const float hz = noteHz(n.midi);
        score.placeNote(tune, start, framesFor(seconds + 1.0),
                        [hz, seconds](std::span<float> dst) { marimba(dst, hz, seconds, 0.34f); });
        if (n.beat >= 32.0) {
            const float bellHz = noteHz(n.midi + 12);
            score.placeNote(tune, start, framesFor(2.0),
                            [bellHz](std::span<float> dst) { bell(dst, bellHz, 0.9f, 0.07f); });
        }
    }

    score.duckOnBeats(padBus, 0.2f, 0.25f);
    score.roomSize = 0.75f;
    score.roomWet = 1.0f;
    score.peakLevel = 0.5f;
    return score;
}

std::vector<std::int16_t> menuTrack() {
    return renderWhole(menuScore());
}

}  // namespace hoop::synth
