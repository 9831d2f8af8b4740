#pragma once
// Tuned and percussive voices shared by the jingles and the two music tracks. Each adds
// one note into `dst`, whose first sample is the note's start; a note that would run
// past the end of `dst` is cut there (callers leave room for the tails).
#include <cstdint>
#include <span>

#include "game/sound/synth/dsp.hpp"

namespace hoop::synth {

// Bell or glockenspiel: FM with an inharmonic ratio, bright strike mellowing as it rings.
void bell(std::span<float> dst, float hz, float seconds, float amp);
// Electric piano (FM at ratio 1, a tine-like attack), held for `seconds`.
void electricPiano(std::span<float> dst, float hz, float seconds, float amp);
// Vibraphone: metal bar (partials 1, 4, 10) with the motor's slow tremolo.
void vibes(std::span<float> dst, float hz, float seconds, float amp);
// Marimba: wooden bar, sine with its fourth partial, short.
void marimba(std::span<float> dst, float hz, float seconds, float amp);
// Soft pulse lead (band-limited square, lowpassed, slight vibrato).
void pulseLead(std::span<float> dst, float hz, float seconds, float amp, float width = 0.35f);
// Brass section: two detuned saws a note through one filter that opens on the attack
// (a chord shares the filter, so it costs little more than one note).
void brass(std::span<float> dst, std::span<const float> hz, float seconds, float amp);
inline void brass(std::span<float> dst, float hz, float seconds, float amp) {
    brass(dst, std::span<const float>(&hz, 1), seconds, amp);
}
// Warm pad: three detuned saws, slow attack and release, dark filter.
void pad(std::span<float> dst, float hz, float seconds, float amp, std::uint64_t seed);
// Round bass: sine plus a filtered saw for definition.
void bass(std::span<float> dst, float hz, float seconds, float amp, float bite = 0.3f);
// Plucked arpeggio voice: saw with a closing filter.
void pluck(std::span<float> dst, float hz, float seconds, float amp, float brightness = 1.0f);

// Drums.
void kick(std::span<float> dst, float amp);
void snare(std::span<float> dst, float amp, std::uint64_t seed);
void clap(std::span<float> dst, float amp, std::uint64_t seed);
void hat(std::span<float> dst, float amp, float seconds, std::uint64_t seed);
void shaker(std::span<float> dst, float amp, std::uint64_t seed);
void rim(std::span<float> dst, float amp);

}  // namespace hoop::synth
