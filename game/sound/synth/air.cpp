// Moving air: the whoosh of a throw and the gusting wind loop. Both are noise through a
// band-pass filter whose centre follows the motion.
#include <algorithm>
#include <cstdint>

#include "game/sound/synth/effects.hpp"

namespace hoop::synth {

Samples whoosh(int variant) {
    struct Shape {
        float seconds, lowHz, highHz, peakAt, q;
    };
    constexpr Shape shapes[kWhooshVariants] = {
        {0.30f, 350.0f, 1700.0f, 0.45f, 1.6f},  // short and low
        {0.38f, 420.0f, 2600.0f, 0.55f, 1.9f},  // the swipe: airy, rising
        {0.48f, 280.0f, 1400.0f, 0.5f, 1.3f},   // long and heavy
    };
    const Shape& s = shapes[((variant % kWhooshVariants) + kWhooshVariants) % kWhooshVariants];
    Samples out(framesFor(s.seconds));
    Noise noise(601 + static_cast<std::uint64_t>(variant));
    Svf band, body;
    const size_t n = out.size();
    for (size_t i = 0; i < n; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(n);
        // Up to the fastest moment, then away: centre and loudness follow a smooth hump.
        float rise = k < s.peakAt ? k / s.peakAt : (1.0f - k) / (1.0f - s.peakAt);
        float hump = rise * rise * (3.0f - 2.0f * rise);
        if ((i & 15) == 0) {
            band.set(s.lowHz + (s.highHz - s.lowHz) * hump, s.q);
            body.set(s.lowHz * 0.8f + 300.0f * hump, 0.8f);
        }
        float x = noise.next();
        out[i] = hump * (band.run(x).band + 0.5f * body.run(x).band);
    }
    fadeEdges(out, 0.01f, 0.03f);
    normalize(out, kWhooshPeak);
    return out;
}

Samples windLoop() {
    // Wind has nothing above a few kHz, so it is made at a quarter of the rate (filters
    // tuned four times higher to sound where they should) and then interpolated up.
    constexpr size_t kSlow = 4;
    constexpr float kTune = static_cast<float>(kSlow);
    const size_t loop = framesFor(kWindLoopSeconds) / kSlow;
    const size_t fade = framesFor(0.6) / kSlow;
    Samples slowRate(loop + fade);
    Noise noise(701);
    OnePole rumble(260.0f * kTune);
    Svf gust, whistle;
    // Every modulation completes whole cycles over the loop, so the loop's end flows
    // into its start. It moves slowly: worked out every 8 samples.
    constexpr size_t kBlock = 8;
    const float step = static_cast<float>(kBlock) / static_cast<float>(loop);
    Phase slow, mid, fast, pitch;
    float strength = 0;
    for (size_t i = 0; i < slowRate.size(); ++i) {
        if (i % kBlock == 0) {
            float a = sinTurns(slow.advance(1 * step));
            float b = sinTurns(mid.advance(3 * step));
            float c = sinTurns(fast.advance(7 * step));
            strength = 0.55f + 0.25f * a + 0.14f * b + 0.06f * c;  // 0.1 .. 1
            gust.set((420.0f + 700.0f * strength) * kTune, 0.9f);
            whistle.set((880.0f + 160.0f * sinTurns(pitch.advance(2 * step))) * kTune, 9.0f);
        }
        float x = noise.next();
        float low = rumble.lowpass(x) * 2.2f;
        float band = gust.run(x).band;
        float tone = whistle.run(x).band * 0.5f * std::max(0.0f, strength - 0.5f);
        slowRate[i] = strength * (low + band) + tone;
    }
    crossfadeLoop(slowRate, loop, fade);

    // Up to the full rate; the last stretch interpolates towards the first sample, so
    // the seam is as smooth as the rest. A gentle lowpass takes off the steps' edges.
    Samples out(loop * kSlow);
    for (size_t i = 0; i < loop; ++i) {
        float a = slowRate[i], b = slowRate[(i + 1) % loop];
        for (size_t k = 0; k < kSlow; ++k)
            out[i * kSlow + k] = a + (b - a) * (static_cast<float>(k) / kTune);
    }
    // The smoothing first hears the loop's last stretch (its memory is far shorter), so
    // it starts the loop in the state the end leaves behind.
    OnePole smooth(3500.0f);
    for (size_t i = out.size() - 256; i < out.size(); ++i)
        smooth.lowpass(out[i]);
    for (float& v : out)
        v = smooth.lowpass(v);
    normalize(out, kWindPeak);
    return out;
}

}  // namespace hoop::synth
