/*
 * Renders pitched notes and drum hits sample by sample, adding them into the caller's span so that
 * overlapping voices mix in one buffer. The voices are built from decaying modes, phase-driven
 * oscillators or seeded noise, shaped by an envelope or a closing fade and often a filter.
 * Oscillators, filters and envelopes are locals of the call, so nothing carries over between
 * notes. They advance by being stepped, so a loop has to step each of them once a frame to keep
 * pitch and timing right.
 */
#include "game/sound/synth/instruments.hpp"

#include <algorithm>

namespace hoop::synth {
namespace {

// Turns per radian: sinTurns takes its phase in turns, so a modulation depth given in radians is
// scaled by this.
constexpr float kInvTwoPi = 0.15915494f;

// Linear attack, exponential fall (60 dB over `decay` seconds; 0 holds), linear release
// over the last `release` seconds of `length`. One multiply-add a sample.
class Envelope {
public:
    // Attack and release are at least one frame long, so the ramps in next() never divide by zero.
    Envelope(float attack, float decay, float length, float release)
        : attackFrames_(std::max<size_t>(1, framesFor(attack))),
          total_(framesFor(length)),
          releaseFrames_(std::max<size_t>(1, framesFor(release))),
          fall_(decay > 0 ? decayFactor(decay) : 1.0f) {
        // A note no longer than its release ramps down from frame 0: 0.05 s with a 0.08 s release
        // has no level part at all.
        releaseStart_ = total_ > releaseFrames_ ? total_ - releaseFrames_ : 0;
    }
    size_t frames() const { return total_; }
    // Call once per frame and at most frames() times: beyond that total_ - n_ wraps round, being
    // unsigned, and the gain explodes. The fall waits for the attack to end, so the peak is
    // reached at full level; the first value is 0.
    float next() {
        float a =
            n_ < attackFrames_ ? static_cast<float>(n_) / static_cast<float>(attackFrames_) : 1.0f;
        if (n_ >= attackFrames_) level_ *= fall_;
        float r = n_ >= releaseStart_
                      ? static_cast<float>(total_ - n_) / static_cast<float>(total_ - releaseStart_)
                      : 1.0f;
        ++n_;
        return a * level_ * r;
    }

private:
    size_t attackFrames_, total_, releaseFrames_, releaseStart_ = 0;
    float fall_;
    float level_ = 1;
    size_t n_ = 0;
};

// Frames a voice may write. Where an Envelope shapes the note, a span shorter than the note cuts
// it off before its release, because the envelope keeps the nominal length.
size_t limit(std::span<float> dst, size_t frames) {
    return std::min(dst.size(), frames);
}

}  // namespace

void bell(std::span<float> dst, float hz, float seconds, float amp) {
    // Modal, like a real bell or glockenspiel bar: inharmonic partials, the high ones
    // dying first, so the strike is bright and the ring mellows.
    const size_t n = limit(dst, framesFor(seconds));
    ModeBank modes;
    modes.add(hz, seconds, 1.0f);
    modes.add(hz * 2.0f, seconds * 0.5f, 0.3f);
    modes.add(hz * 2.76f, seconds * 0.3f, 0.35f);
    modes.add(hz * 5.40f, seconds * 0.12f, 0.22f);
    modes.add(hz * 8.93f, std::min(seconds * 0.06f, 0.08f), 0.12f);
    // The fade is measured from the clipped count, so a bell cut short by its span still ends
    // smoothly. Taking the smaller value keeps r from starting below 1 on very short notes.
    const size_t release = std::min(n, framesFor(0.02f));
    for (size_t i = 0; i < n; ++i) {
        float r = i + release >= n ? static_cast<float>(n - i) / static_cast<float>(release) : 1.0f;
        dst[i] += amp * r * modes.next();
    }
}

void electricPiano(std::span<float> dst, float hz, float seconds, float amp) {
    Envelope env(0.003f, 3.5f, seconds, 0.08f);
    size_t n = limit(dst, env.frames());
    Phase carrier;
    SineOsc modulator(hz);
    // The tine's metallic bark: a quick high partial, gone in a tenth of a second.
    Mode tine(hz * 4.0f, 0.09f, 0.22f);
    const float ci = hz * kInvRate;
    // Phase modulation by a sine at the note's own pitch, which keeps the overtones harmonic. The
    // depth starts at 1.6 radians, about 0.25 turns, and dies away; the 0.05 turns added in the
    // loop remain, so a held note mellows without becoming a pure sine.
    float index = 1.6f * kInvTwoPi;
    const float indexFall = decayFactor(1.6f);
    for (size_t i = 0; i < n; ++i) {
        float e = env.next();
        float body = sinTurns(carrier.advance(ci) + modulator.next() * (index + 0.05f));
        index *= indexFall;
        dst[i] += amp * e * (body + tine.next());
    }
}

void vibes(std::span<float> dst, float hz, float seconds, float amp) {
    const size_t n = limit(dst, framesFor(seconds));
    ModeBank bars;
    // The bar's decay outlasts the note, so it is still ringing when the release damps it: a 1 s
    // note decays over 1.2 s, and a 0.1 s note still gets 0.36 s.
    bars.add(hz, std::max(seconds, 0.3f) * 1.2f, 1.0f);
    bars.add(hz * 4.0f, 0.35f, 0.25f);
    bars.add(hz * 10.0f, 0.06f, 0.06f);
    SineOsc tremolo(5.0f);
    const size_t release = std::min(n, framesFor(0.06f));
    for (size_t i = 0; i < n; ++i) {
        float r = i + release >= n ? static_cast<float>(n - i) / static_cast<float>(release) : 1.0f;
        dst[i] += amp * r * (1.0f + 0.18f * tremolo.next()) * bars.next();
    }
}

void marimba(std::span<float> dst, float hz, float seconds, float amp) {
    size_t n = limit(dst, framesFor(seconds));
    // Long notes do not sustain: a 3 s marimba note still decays over 0.9 s.
    Mode fundamental(hz, std::min(seconds, 0.9f), 1.0f);
    Mode overtone(hz * 3.93f, 0.09f, 0.35f);
    Mode knock(hz * 9.2f, 0.02f, 0.08f);
    const size_t release = std::min(n, framesFor(0.01f));
    for (size_t i = 0; i < n; ++i) {
        float v = fundamental.next() + overtone.next() + knock.next();
        float r = i + release >= n ? static_cast<float>(n - i) / static_cast<float>(release) : 1.0f;
        dst[i] += amp * r * v;
    }
}

void pulseLead(std::span<float> dst, float hz, float seconds, float amp, float width) {
    Envelope env(0.008f, 2.5f, seconds, 0.06f);
    size_t n = limit(dst, env.frames());
    Phase osc;
    SineOsc vibrato(5.5f);
    Svf tone(std::max(1600.0f, hz * 4.0f), 0.8f);
    const size_t vibratoStart = framesFor(0.15f);
    for (size_t i = 0; i < n; ++i) {
        // Vibrato enters after 0.15 s, so short notes stay steady; 0.004 is about 7 cents either
        // way. The oscillator is stepped from the start regardless.
        float depth = i > vibratoStart ? 0.004f : 0.0f;
        // The bent step goes to both the phase and blepSquare, whose edge smoothing has to match
        // the actual step.
        float inc = hz * kInvRate * (1.0f + depth * vibrato.next());
        float v = blepSquare(osc.advance(inc), inc, width);
        dst[i] += amp * env.next() * tone.run(v).low;
    }
}

void brass(std::span<float> dst, std::span<const float> hz, float seconds, float amp) {
    constexpr size_t kMaxNotes = 6;
    // Notes past the sixth are dropped, and an empty chord returns before hz[0] is read.
    const size_t notes = std::min(hz.size(), kMaxNotes);
    if (notes == 0) return;
    Envelope env(0.025f, 4.0f, seconds, 0.08f);
    size_t n = limit(dst, env.frames());
    // One saw a note, each a few cents off the next: the section's chorus.
    Phase a[kMaxNotes];
    float ia[kMaxNotes];
    float lowest = hz[0];
    for (size_t k = 0; k < notes; ++k) {
        ia[k] = hz[k] * (k % 2 ? 1.003f : 0.997f) * kInvRate;
        lowest = std::min(lowest, hz[k]);
    }
    if (notes == 1) {  // a lone note gets its chorus partner back
        // The partner starts at another phase, so the two saws do not begin stacked on each other.
        a[1].value = 0.37f;
        ia[1] = hz[0] * 1.003f * kInvRate;
    }
    const size_t voices = std::max<size_t>(notes, 2);
    SineOsc vibrato(5.2f);
    Svf tone;
    const size_t vibratoStart = framesFor(0.2f);
    const size_t bright = framesFor(0.08f);
    float open = 0;  // the filter opens quickly, then settles a little lower
    const float openRate = 1.0f - decayFactor(0.06f);
    // Only the doubled lone note is halved. A chord is not scaled by its size, so more notes sound
    // louder at the same amp.
    const float level = notes == 1 ? amp * 0.5f : amp;
    for (size_t i = 0; i < n; ++i) {
        if ((i & 15) == 0) {
            float target = i < bright ? 1.0f : 0.7f;
            // One step stands in for sixteen single-frame ones, hence the factor 16. The cutoff
            // heads for 6.2 times the lowest note, then settles towards 4.7 times (1.2 + 5 * 0.7).
            open = std::clamp(open + (target - open) * openRate * 16.0f, 0.0f, 1.0f);
            tone.set(lowest * (1.2f + 5.0f * open), 0.9f);
        }
        float wobble = vibrato.next();
        float vib = i > vibratoStart ? 1.0f + 0.003f * wobble : 1.0f;
        float v = 0;
        for (size_t k = 0; k < voices; ++k)
            v += blepSaw(a[k].advance(ia[k] * vib), ia[k]);
        dst[i] += level * env.next() * tone.run(v).low;
    }
}

void pad(std::span<float> dst, float hz, float seconds, float amp, std::uint64_t seed) {
    // Attack and release together take at most 70% of the note, so some level part remains: a 1 s
    // pad rises for 0.3 s, holds for 0.3 s and falls for 0.4 s.
    float attack = std::min(0.5f, seconds * 0.3f);
    float release = std::min(0.8f, seconds * 0.4f);
    Envelope env(attack, 0.0f, seconds, release);
    size_t n = limit(dst, env.frames());
    // The seed sets only the three starting phases; different seeds keep stacked chord tones from
    // beginning in step.
    Noise start(seed);
    Phase p[3];
    for (Phase& ph : p)
        ph.value = start.range(0.0f, 1.0f);
    const float detune[3] = {0.9960f, 1.0f, 1.0041f};
    Svf tone(std::min(2200.0f, hz * 3.0f), 0.7f);
    for (size_t i = 0; i < n; ++i) {
        float v = 0;
        for (int k = 0; k < 3; ++k) {
            float inc = hz * detune[k] * kInvRate;
            v += blepSaw(p[k].advance(inc), inc);
        }
        dst[i] += amp * 0.33f * env.next() * tone.run(v).low;
    }
}

void bass(std::span<float> dst, float hz, float seconds, float amp, float bite) {
    Envelope env(0.005f, 2.0f, seconds, 0.03f);
    size_t n = limit(dst, env.frames());
    Phase sine, saw;
    Svf tone;
    float cutoff = hz * 6.0f;
    const float cutoffFall = decayFactor(0.25f);
    const float inc = hz * kInvRate;
    for (size_t i = 0; i < n; ++i) {
        // Frame 0 passes this test, so the filter is tuned before its first run. The cutoff starts
        // at 7.5 times the pitch and closes towards 1.5 times: 750 Hz down to 150 Hz for a 100 Hz
        // note. The sine bypasses the filter, so the fundamental stays firm whatever the bite.
        if ((i & 15) == 0) tone.set(hz * 1.5f + cutoff, 0.9f);
        cutoff *= cutoffFall;
        float body = sinTurns(sine.advance(inc));
        float edge = tone.run(blepSaw(saw.advance(inc), inc)).low;
        dst[i] += amp * env.next() * (body + bite * edge);
    }
}

void pluck(std::span<float> dst, float hz, float seconds, float amp, float brightness) {
    // The decay equals the length, so the note has all but died away when its release comes.
    Envelope env(0.002f, seconds, seconds, 0.02f);
    size_t n = limit(dst, env.frames());
    Phase osc;
    Svf tone;
    // Brightness sets only where the cutoff starts: at 0.8 it falls from 6.8 towards 1.2 times the
    // pitch.
    float cutoff = hz * 7.0f * brightness;
    const float cutoffFall = decayFactor(0.35f);
    const float inc = hz * kInvRate;
    for (size_t i = 0; i < n; ++i) {
        if ((i & 15) == 0) tone.set(hz * 1.2f + cutoff, 1.1f);
        cutoff *= cutoffFall;
        dst[i] += amp * env.next() * tone.run(blepSaw(osc.advance(inc), inc)).low;
    }
}

void kick(std::span<float> dst, float amp) {
    const size_t n = limit(dst, framesFor(0.42f));
    Phase osc;
    float sweep = 1.0f;
    const float sweepFall = decayFactor(0.16f);
    // The length must match the 0.42 s that bounds the loop, or the envelope would be stepped past
    // its end or cut before its release.
    Envelope env(0.001f, 0.45f, 0.42f, 0.03f);
    for (size_t i = 0; i < n; ++i) {
        // The pitch drops from 166 Hz towards 46 Hz, most of it early on, which gives the punch.
        float hz = 46.0f + 120.0f * sweep;
        sweep *= sweepFall;
        float click = i < 90 ? 0.25f * (1.0f - static_cast<float>(i) / 90.0f) : 0.0f;
        dst[i] += amp * env.next() * (sinTurns(osc.advance(hz * kInvRate)) + click);
    }
}

void snare(std::span<float> dst, float amp, std::uint64_t seed) {
    const size_t n = limit(dst, framesFor(0.26f));
    Noise noise(seed);
    Mode low(190.0f, 0.12f, 0.55f), high(330.0f, 0.08f, 0.3f);
    Svf rattle(4200.0f, 0.6f);
    Envelope env(0.001f, 0.2f, 0.26f, 0.02f);
    for (size_t i = 0; i < n; ++i) {
        float e = env.next();
        // The envelope shapes only the noise; the two drum-head modes fade by their own decay
        // times.
        float v = low.next() + high.next() + 0.8f * e * rattle.run(noise.next()).band * 2.0f;
        dst[i] += amp * v;
    }
}

void clap(std::span<float> dst, float amp, std::uint64_t seed) {
    const size_t n = limit(dst, framesFor(0.25f));
    Noise noise(seed);
    Svf band(1300.0f, 1.4f);
    const size_t burst = framesFor(0.009f);
    const float tailFall = decayFactor(0.16f);
    float tail = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        size_t b = i / burst;
        float e;
        // Three 9 ms bursts, each falling from 1 towards 0, imitate several hands; the tail then
        // starts again near full level at 27 ms.
        if (b < 3) {
            float k = static_cast<float>(i % burst) / static_cast<float>(burst);
            e = 1.0f - k;
        } else {
            tail *= tailFall;
            e = tail;
        }
        float r = i + 200 >= n ? static_cast<float>(n - i) / 200.0f : 1.0f;
        dst[i] += amp * e * r * 2.5f * band.run(noise.next()).band;
    }
}

void hat(std::span<float> dst, float amp, float seconds, std::uint64_t seed) {
    // The extra 0.02 s holds the release, so the fade begins about when the decay has reached 60
    // dB down and does not shorten the audible hit.
    Envelope env(0.0005f, seconds, seconds + 0.02f, 0.02f);
    const size_t n = limit(dst, env.frames());
    Noise noise(seed);
    Svf high(7500.0f, 0.7f), shine(10500.0f, 2.0f);
    for (size_t i = 0; i < n; ++i) {
        float x = noise.next();
        float v = high.run(x).high + 0.6f * shine.run(x).band;
        dst[i] += amp * env.next() * v;
    }
}

void shaker(std::span<float> dst, float amp, std::uint64_t seed) {
    // The slow 18 ms attack makes this a swish instead of a strike; the decay is nearly done at
    // 0.088 s, just before the release starts at 0.09 s.
    Envelope env(0.018f, 0.07f, 0.11f, 0.02f);
    const size_t n = limit(dst, env.frames());
    Noise noise(seed);
    Svf band(6500.0f, 1.2f);
    for (size_t i = 0; i < n; ++i)
        dst[i] += amp * env.next() * band.run(noise.next()).band;
}

void rim(std::span<float> dst, float amp) {
    const size_t n = limit(dst, framesFor(0.08f));
    Mode a(1750.0f, 0.045f, 0.7f), b(820.0f, 0.035f, 0.5f);
    for (size_t i = 0; i < n; ++i) {
        // Fades the last 100 frames so the hit does not end on a step.
        float r = i + 100 >= n ? static_cast<float>(n - i) / 100.0f : 1.0f;
        dst[i] += amp * r * (a.next() + b.next());
    }
}

}  // namespace hoop::synth
