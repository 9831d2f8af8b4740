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
#include "game/sound/synth/music_mix.hpp"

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

std::vector<std::int16_t> gameTrack() {
    LoopMix mix(kGameBpm, kGameBars, 4, 2.5);
    const int drums = mix.addBus({0.0f, 1.0f, 0.08f});
    const int hats = mix.addBus({0.3f, 0.5f, 0.05f});
    const int bassBus = mix.addBus({0.0f, 0.9f, 0.0f});
    const int arp = mix.addBus({-0.45f, 0.42f, 0.3f});
    const int lead = mix.addBus({0.15f, 0.75f, 0.25f});
    const int padBus = mix.addBus({0.0f, 0.32f, 0.45f});

    const auto sixteenth = static_cast<float>(mix.secondsFor(0.25));

    // A bar's bass, arpeggio and pad depend only on its chord: each distinct chord's bar
    // is rendered once and added wherever that chord plays.
    struct BarParts {
        const Chord* chord;
        Samples bass, arp, pad;
    };
    std::vector<BarParts> parts;
    parts.reserve(kGameBars);
    auto partsFor = [&](const Chord* c) -> const BarParts& {
        for (const BarParts& p : parts)
            if (p.chord == c) return p;
        BarParts p{c, mix.partBuffer(4), mix.partBuffer(4), mix.partBuffer(4)};
        auto at = [&](Samples& buffer, double beat) { return from(buffer, mix.frameAt(beat)); };
        // Bass: eighths, root and octave.
        for (int e = 0; e < 8; ++e)
            bass(at(p.bass, e * 0.5), noteHz(c->root + (e % 2 ? 12.0f : 0.0f)),
                 static_cast<float>(mix.secondsFor(0.42)), 0.5f, 0.45f);
        // Arpeggio: sixteenths.
        for (int st = 0; st < 16; ++st)
            pluck(at(p.arp, st * 0.25), noteHz(arpTone(*c, kArpSteps[st])), sixteenth * 1.6f,
                  st % 4 == 0 ? 0.2f : 0.14f, 0.8f);
        // Pad: the chord's upper tones, held.
        for (int k = 1; k < 4; ++k)
            pad(p.pad, noteHz(c->tones[k]), static_cast<float>(mix.secondsFor(4)) + 0.2f, 0.2f,
                3400 + static_cast<std::uint64_t>(parts.size() * 4 + static_cast<size_t>(k)));
        parts.push_back(std::move(p));
        return parts.back();
    };

    // Drums: the plain bar and the bar with a fill (every fourth).
    auto drumBar = [&](bool fill) {
        Samples d = mix.partBuffer(4), h = mix.partBuffer(4);
        auto at = [&](Samples& buffer, double beat) { return from(buffer, mix.frameAt(beat)); };
        const std::uint64_t seed = fill ? 3500 : 3000;
        for (int beat = 0; beat < 4; ++beat) {
            kick(at(d, beat), 0.9f);
            if (beat == 1 || beat == 3) {
                snare(at(d, beat), 0.45f, seed + static_cast<std::uint64_t>(beat));
                clap(at(d, beat), 0.35f, seed + 10 + static_cast<std::uint64_t>(beat));
            }
        }
        for (int e = 0; e < 8; ++e) {
            if (fill && e >= 6) continue;
            bool off = e % 2 == 1;
            hat(at(h, e * 0.5), off ? 0.5f : 0.28f, off ? 0.09f : 0.04f,
                seed + 20 + static_cast<std::uint64_t>(e));
        }
        if (fill)  // a snare run into the next phrase
            for (int k = 0; k < 4; ++k)
                snare(at(d, 3.0 + 0.25 * k), 0.2f + 0.08f * static_cast<float>(k),
                      seed + 40 + static_cast<std::uint64_t>(k));
        return std::pair<Samples, Samples>(std::move(d), std::move(h));
    };
    const auto plain = drumBar(false);
    const auto fill = drumBar(true);

    for (int bar = 0; bar < kGameBars; ++bar) {
        const double b0 = bar * 4.0;
        const BarParts& p = partsFor(kBars[bar]);
        mix.addPart(bassBus, b0, p.bass);
        mix.addPart(arp, b0, p.arp);
        mix.addPart(padBus, b0, p.pad);
        const auto& kit = bar % 4 == 3 ? fill : plain;
        mix.addPart(drums, b0, kit.first);
        mix.addPart(hats, b0, kit.second);
    }

    for (const Note& n : kLead)
        pulseLead(mix.at(lead, n.beat), noteHz(n.midi),
                  static_cast<float>(mix.secondsFor(n.beats * 0.92)), 0.3f, 0.3f);

    mix.duckOnBeats(bassBus, 0.45f, 0.12f);
    mix.duckOnBeats(padBus, 0.5f, 0.18f);
    mix.duckOnBeats(arp, 0.25f, 0.12f);
    return mix.mixdown(0.55f, 0.8f, 0.5f);
}

}  // namespace hoop::synth
