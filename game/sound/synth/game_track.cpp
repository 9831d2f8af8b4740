// The game track: upbeat arcade, 128 BPM, in C major, 16 bars (30 s):
//   A  C  G  Am F | C  G  Am F     the hook, twice
//   B  F  G  Em Am | F  G  C  G    the lift, turning back to the hook
// Four-on-the-floor kick, clap and snare on two and four, hats on the eighths with a
// fill every fourth bar, an octave bass that pumps with the kick, sixteenth-note plucked
// arpeggios and a pulse lead.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/sound/synth/instruments.hpp"
#include "game/sound/synth/music.hpp"
#include "game/sound/synth/music_score.hpp"

namespace hoop::synth {
namespace {

struct Chord {
    float root;
    float tones[4];  // arpeggio, low to high
};

constexpr Chord kC{36, {60, 64, 67, 72}}, kG{43, {59, 62, 67, 71}}, kAm{45, {57, 60, 64, 69}},
    kF{41, {57, 60, 65, 69}}, kEm{40, {59, 64, 67, 71}};

constexpr const Chord* kBars[kGameBars] = {&kC, &kG, &kAm, &kF,  &kC, &kG, &kAm, &kF,
                                           &kF, &kG, &kEm, &kAm, &kF, &kG, &kC,  &kG};

constexpr Note kLead[] = {
    // A: the hook
    {0.0, 0.5, 76},
    {0.5, 0.5, 79},
    {1.0, 1.0, 84},
    {2.0, 0.5, 83},
    {2.5, 0.5, 79},
    {3.0, 1.0, 76},
    {4.0, 0.5, 74},
    {4.5, 0.5, 79},
    {5.0, 1.0, 83},
    {6.0, 0.5, 81},
    {6.5, 0.5, 79},
    {7.0, 1.0, 74},
    {8.0, 0.5, 72},
    {8.5, 0.5, 76},
    {9.0, 1.0, 81},
    {10.0, 0.5, 79},
    {10.5, 0.5, 76},
    {11.0, 0.5, 72},
    {11.5, 0.5, 74},
    {12.0, 1.5, 72},
    {13.5, 0.5, 69},
    {14.0, 1.0, 72},
    {15.0, 1.0, 74},
    // A, answered higher
    {16.0, 0.5, 76},
    {16.5, 0.5, 79},
    {17.0, 1.0, 84},
    {18.0, 0.5, 83},
    {18.5, 0.5, 79},
    {19.0, 1.0, 79},
    {20.0, 0.5, 83},
    {20.5, 0.5, 86},
    {21.0, 1.0, 83},
    {22.0, 0.5, 81},
    {22.5, 0.5, 79},
    {23.0, 1.0, 83},
    {24.0, 1.0, 84},
    {25.0, 0.5, 83},
    {25.5, 0.5, 81},
    {26.0, 1.0, 76},
    {27.0, 1.0, 81},
    {28.0, 0.5, 79},
    {28.5, 0.5, 77},
    {29.0, 0.5, 76},
    {29.5, 0.5, 74},
    {30.0, 2.0, 72},
    // B: the lift
    {32.0, 0.75, 81},
    {32.75, 0.75, 81},
    {33.5, 0.5, 79},
    {34.0, 1.0, 81},
    {35.0, 1.0, 84},
    {36.0, 0.75, 83},
    {36.75, 0.75, 83},
    {37.5, 0.5, 81},
    {38.0, 1.0, 83},
    {39.0, 1.0, 86},
    {40.0, 1.0, 88},
    {41.0, 0.5, 86},
    {41.5, 0.5, 83},
    {42.0, 1.0, 79},
    {43.0, 1.0, 83},
    {44.0, 1.5, 84},
    {45.5, 0.5, 83},
    {46.0, 1.0, 81},
    {47.0, 1.0, 76},
    {48.0, 0.5, 77},
    {48.5, 0.5, 81},
    {49.0, 1.0, 84},
    {50.0, 0.5, 81},
    {50.5, 0.5, 84},
    {51.0, 1.0, 86},
    {52.0, 0.5, 86},
    {52.5, 0.5, 83},
    {53.0, 1.0, 79},
    {54.0, 0.5, 81},
    {54.5, 0.5, 83},
    {55.0, 1.0, 86},
    {56.0, 1.5, 88},
    {57.5, 0.5, 86},
    {58.0, 2.0, 84},
    {61.0, 0.5, 79},
    {61.5, 0.5, 81},
    {62.0, 0.5, 83},
    {62.5, 0.5, 86},
};

// Up and down the chord over two octaves, one tone per sixteenth.
constexpr int kArpSteps[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 4, 2};

float arpTone(const Chord& c, int step) {
    int octave = step / 4;
    return c.tones[step % 4] + 12.0f * static_cast<float>(octave);
}

}  // namespace

size_t gameTrackFrames() {
    return LoopMix(kGameBpm, kGameBars).loopFrames();
}

Score gameScore() {
    const LoopMix mix(kGameBpm, kGameBars, 4, 2.5);
    Score score(mix);
    const int drums = score.addBus({0.0f, 1.0f, 0.08f});
    const int hats = score.addBus({0.3f, 0.5f, 0.05f});
    const int bassBus = score.addBus({0.0f, 0.9f, 0.0f});
    const int arp = score.addBus({-0.45f, 0.42f, 0.3f});
    const int lead = score.addBus({0.15f, 0.75f, 0.25f});
    const int padBus = score.addBus({0.0f, 0.32f, 0.45f});
    const size_t barFrames = mix.partBuffer(4).size();

    // A bar's bass, arpeggio and pad depend only on its chord: each distinct chord's bar
    // is one part per bus, placed wherever that chord plays.
    struct BarParts {
        const Chord* chord;
        int bass, arp, pad;
    };
    std::vector<BarParts> parts;
    parts.reserve(kGameBars);
    auto partsFor = [&](const Chord* c) -> const BarParts& {
        for (const BarParts& p : parts)
            if (p.chord == c) return p;
        const std::uint64_t seed = 3400 + static_cast<std::uint64_t>(parts.size() * 4);
        const Chord chord = *c;
        BarParts p{c, 0, 0, 0};
        // Bass: eighths, root and octave.
        p.bass = score.addPart(barFrames, [mix, chord](std::span<float> buffer) {
            for (int e = 0; e < 8; ++e)
                bass(from(buffer, mix.frameAt(e * 0.5)),
                     noteHz(chord.root + (e % 2 ? 12.0f : 0.0f)),
                     static_cast<float>(mix.secondsFor(0.42)), 0.5f, 0.45f);
        });
        // Arpeggio: sixteenths.
        p.arp = score.addPart(barFrames, [mix, chord](std::span<float> buffer) {
            const auto sixteenth = static_cast<float>(mix.secondsFor(0.25));
            for (int st = 0; st < 16; ++st)
                pluck(from(buffer, mix.frameAt(st * 0.25)), noteHz(arpTone(chord, kArpSteps[st])),
                      sixteenth * 1.6f, st % 4 == 0 ? 0.2f : 0.14f, 0.8f);
        });
        // Pad: the chord's upper tones, held.
        p.pad = score.addPart(barFrames, [mix, chord, seed](std::span<float> buffer) {
            for (int k = 1; k < 4; ++k)
                pad(buffer, noteHz(chord.tones[k]), static_cast<float>(mix.secondsFor(4)) + 0.2f,
                    0.2f, seed + static_cast<std::uint64_t>(k));
        });
        parts.push_back(p);
        return parts.back();
    };

    // Drums: the plain bar and the bar with a fill (every fourth).
    auto drumBar = [&](bool fill) {
        const std::uint64_t seed = fill ? 3500 : 3000;
        int d = score.addPart(barFrames, [mix, fill, seed](std::span<float> buffer) {
            auto at = [&](double beat) { return from(buffer, mix.frameAt(beat)); };
            for (int beat = 0; beat < 4; ++beat) {
                kick(at(beat), 0.9f);
                if (beat == 1 || beat == 3) {
                    snare(at(beat), 0.45f, seed + static_cast<std::uint64_t>(beat));
                    clap(at(beat), 0.35f, seed + 10 + static_cast<std::uint64_t>(beat));
                }
            }
            if (fill)  // a snare run into the next phrase
                for (int k = 0; k < 4; ++k)
                    snare(at(3.0 + 0.25 * k), 0.2f + 0.08f * static_cast<float>(k),
                          seed + 40 + static_cast<std::uint64_t>(k));
        });
        int h = score.addPart(barFrames, [mix, fill, seed](std::span<float> buffer) {
            for (int e = 0; e < 8; ++e) {
                if (fill && e >= 6) continue;
                bool off = e % 2 == 1;
                hat(from(buffer, mix.frameAt(e * 0.5)), off ? 0.5f : 0.28f, off ? 0.09f : 0.04f,
                    seed + 20 + static_cast<std::uint64_t>(e));
            }
        });
        return std::pair<int, int>(d, h);
    };
    const auto plain = drumBar(false);
    const auto fill = drumBar(true);

    for (int bar = 0; bar < kGameBars; ++bar) {
        const size_t b0 = mix.frameAt(bar * 4.0);
        const BarParts& p = partsFor(kBars[bar]);
        score.place(bassBus, p.bass, b0);
        score.place(arp, p.arp, b0);
        score.place(padBus, p.pad, b0);
        const auto& kit = bar % 4 == 3 ? fill : plain;
        score.place(drums, kit.first, b0);
        score.place(hats, kit.second, b0);
    }

    for (const Note& n : kLead) {
        const float hz = noteHz(n.midi);
        const auto seconds = static_cast<float>(mix.secondsFor(n.beats * 0.92));
        score.placeNote(
            lead, mix.frameAt(n.beat), framesFor(seconds + 1.0),
            [hz, seconds](std::span<float> dst) { pulseLead(dst, hz, seconds, 0.3f, 0.3f); });
    }

    score.duckOnBeats(bassBus, 0.45f, 0.12f);
    score.duckOnBeats(padBus, 0.5f, 0.18f);
    score.duckOnBeats(arp, 0.25f, 0.12f);
    score.roomSize = 0.55f;
    score.roomWet = 0.8f;
    score.peakLevel = 0.5f;
    return score;
}

std::vector<std::int16_t> gameTrack() {
    return renderWhole(gameScore());
}

}  // namespace hoop::synth
