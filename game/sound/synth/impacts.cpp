// The ball against the court: floor, net, ring, backboard and post. Each is a small bank
// of decaying modes (the struck body) over a short filtered noise burst (the contact),
// with a little spread between variants so repeated hits do not sound stamped out.
#include <algorithm>
#include <cstdint>

#include "game/sound/synth/effects.hpp"

namespace hoop::synth {
namespace {

struct ModeSpec {
    float hz, decay, amp;
};

// Adds a bank of modes, each split in two slightly detuned copies (real bodies are never
// perfectly round), which gives metal its slow shimmer.
void addModes(Samples& out, std::span<const ModeSpec> modes, float detuneHz) {
    ModeBank bank;
    for (const ModeSpec& m : modes) {
        bank.add(m.hz - detuneHz * 0.5f, m.decay, m.amp * 0.5f);
        bank.add(m.hz + detuneHz * 0.5f, m.decay, m.amp * 0.5f);
    }
    for (float& v : out)
        v += bank.next();
}

// A burst of band-passed noise: the contact itself.
void addContact(Samples& out, std::uint64_t seed, float centerHz, float q, float seconds, float amp,
                size_t start = 0) {
    Noise noise(seed);
    Svf band(centerHz, q);
    size_t n = std::min(out.size() - std::min(out.size(), start), framesFor(seconds));
    float level = 1.0f;
    const float fall = decayFactor(seconds);
    for (size_t i = 0; i < n; ++i) {
        out[start + i] += amp * level * band.run(noise.next()).band;
        level *= fall;
    }
}

// A low sine whose pitch drops as it sounds: the weight of the ball landing.
void addThump(Samples& out, float fromHz, float toHz, float dropSeconds, float decay, float amp) {
    Phase osc;
    float sweep = 1.0f;
    const float sweepFall = decayFactor(dropSeconds);
    float level = 1.0f;
    const float fall = decayFactor(decay);
    size_t attack = framesFor(0.0015f);
    // Past 80 dB down it is inaudible under the rest; stop there.
    const size_t n = std::min(out.size(), framesFor(decay * 80.0f / 60.0f));
    for (size_t i = 0; i < n; ++i) {
        float hz = toHz + (fromHz - toHz) * sweep;
        sweep *= sweepFall;
        float a = i < attack ? static_cast<float>(i) / static_cast<float>(attack) : 1.0f;
        out[i] += amp * a * level * sinTurns(osc.advance(hz * kInvRate));
        level *= fall;
    }
}

Samples finish(Samples s, float peakLevel) {
    fadeEdges(s, 0.0005f, 0.03f);
    normalize(s, peakLevel);
    return s;
}

int wrap(int variant, int count) {
    return ((variant % count) + count) % count;
}

}  // namespace

Samples floorBounce(int variant) {
    struct Shape {
        float thumpHz, pingHz, pingDecay, slapHz;
    };
    constexpr Shape shapes[kFloorVariants] = {
        {108.0f, 1180.0f, 0.11f, 2600.0f},
        {96.0f, 1110.0f, 0.13f, 2300.0f},
        {120.0f, 1265.0f, 0.09f, 2900.0f},
    };
    const Shape& s = shapes[wrap(variant, kFloorVariants)];
    Samples out(framesFor(0.38));
    addThump(out, s.thumpHz * 1.9f, s.thumpHz, 0.025f, 0.2f, 1.0f);
    // The air inside the ball rings (the hollow "pong"); the floor boards answer low.
    const ModeSpec ball[] = {{s.pingHz, s.pingDecay, 0.32f},
                             {s.pingHz * 1.68f, s.pingDecay * 0.6f, 0.12f},
                             {s.pingHz * 2.33f, s.pingDecay * 0.4f, 0.06f}};
    addModes(out, ball, 6.0f);
    const ModeSpec boards[] = {{185.0f, 0.09f, 0.35f}, {430.0f, 0.06f, 0.18f}};
    addModes(out, boards, 0.0f);
    addContact(out, 101 + static_cast<std::uint64_t>(variant), s.slapHz, 0.9f, 0.012f, 0.5f);
    return finish(std::move(out), kImpactPeak);
}

Samples netSwish(int variant) {
    struct Shape {
        float seconds, fromHz, toHz, flutterHz;
    };
    constexpr Shape shapes[kNetVariants] = {
        {0.42f, 5200.0f, 2300.0f, 31.0f},
        {0.50f, 4600.0f, 2000.0f, 26.0f},
        {0.36f, 5800.0f, 2700.0f, 37.0f},
    };
    const Shape& s = shapes[wrap(variant, kNetVariants)];
    Samples out(framesFor(s.seconds));
    Noise noise(201 + static_cast<std::uint64_t>(variant));
    Svf band, sizzle(7800.0f, 0.7f);
    Phase flutter;
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) * kInvRate;
        float k = t / s.seconds;
        if ((i & 15) == 0) band.set(s.fromHz + (s.toHz - s.fromHz) * k, 1.1f);
        // Quick swell as the ball meets the cords, then a long soft fall.
        float env = std::min(1.0f, t / 0.018f) * (1.0f - k) * (1.0f - k);
        // The cords slap in a fast irregular flutter that settles.
        float f =
            0.65f + 0.35f * sinTurns(flutter.advance(s.flutterHz * (1.0f - 0.4f * k) * kInvRate));
        float x = noise.next();
        out[i] = env * f * (band.run(x).band + 0.25f * (1.0f - k) * sizzle.run(x).high);
    }
    return finish(std::move(out), kImpactPeak);
}

Samples ringClang(int variant) {
    // Flexural modes of a ring: f_n ~ n(n^2-1)/sqrt(n^2+1), n = 2, 3, 4, 5.
    struct Shape {
        float baseHz, decay, detune;
    };
    constexpr Shape shapes[kRingVariants] = {
        {470.0f, 0.85f, 2.2f},
        {512.0f, 0.75f, 3.1f},
        {438.0f, 0.95f, 1.6f},
    };
    const Shape& s = shapes[wrap(variant, kRingVariants)];
    Samples out(framesFor(s.decay + 0.1f));
    const ModeSpec ring[] = {{s.baseHz, s.decay, 0.5f},
                             {s.baseHz * 2.83f, s.decay * 0.7f, 0.38f},
                             {s.baseHz * 5.42f, s.decay * 0.45f, 0.22f},
                             {s.baseHz * 8.77f, s.decay * 0.25f, 0.12f}};
    addModes(out, ring, s.detune);
    // The rubber of the ball: a dull knock under the metal.
    addThump(out, 260.0f, 150.0f, 0.02f, 0.06f, 0.35f);
    addContact(out, 301 + static_cast<std::uint64_t>(variant), 3800.0f, 0.8f, 0.01f, 0.5f);
    return finish(std::move(out), kImpactPeak);
}

Samples boardThud(int variant) {
    struct Shape {
        float thumpHz, panelScale;
    };
    constexpr Shape shapes[kBoardVariants] = {{128.0f, 1.0f}, {116.0f, 0.92f}};
    const Shape& s = shapes[wrap(variant, kBoardVariants)];
    Samples out(framesFor(0.34));
    addThump(out, s.thumpHz * 1.7f, s.thumpHz, 0.02f, 0.16f, 0.9f);
    const float p = s.panelScale;
    const ModeSpec panel[] = {{245.0f * p, 0.14f, 0.45f},
                              {395.0f * p, 0.11f, 0.32f},
                              {612.0f * p, 0.08f, 0.22f},
                              {893.0f * p, 0.06f, 0.12f}};
    addModes(out, panel, 1.0f);
    const ModeSpec ball[] = {{1150.0f, 0.07f, 0.12f}};
    addModes(out, ball, 5.0f);
    // The frame rattles briefly.
    addContact(out, 401 + static_cast<std::uint64_t>(variant), 2100.0f, 1.6f, 0.05f, 0.25f);
    return finish(std::move(out), kImpactPeak);
}

Samples poleClank(int variant) {
    // A free tube: beam modes 1, 2.756, 5.404, 8.933.
    struct Shape {
        float baseHz, decay;
    };
    constexpr Shape shapes[kPoleVariants] = {{205.0f, 0.7f}, {232.0f, 0.6f}};
    const Shape& s = shapes[wrap(variant, kPoleVariants)];
    Samples out(framesFor(s.decay + 0.1f));
    const ModeSpec tube[] = {{s.baseHz, s.decay, 0.5f},
                             {s.baseHz * 2.756f, s.decay * 0.65f, 0.42f},
                             {s.baseHz * 5.404f, s.decay * 0.4f, 0.25f},
                             {s.baseHz * 8.933f, s.decay * 0.22f, 0.1f}};
    addModes(out, tube, 1.3f);
    addThump(out, 220.0f, 120.0f, 0.02f, 0.07f, 0.4f);
    addContact(out, 501 + static_cast<std::uint64_t>(variant), 2600.0f, 1.0f, 0.012f, 0.45f);
    return finish(std::move(out), kImpactPeak);
}

}  // namespace hoop::synth
