#pragma once
// The two music loops, synthesized: stereo, kSampleRate, 16-bit, seamless (every note
// tail and the room's echo that run past the loop's end are folded back onto its start,
// which is exactly what the loop sounds like the second time round).
//
// Menu: relaxed, 90 BPM, 12 bars of electric piano, pad, round bass, marimba melody and
// soft percussion (32 s). Game: upbeat arcade, 128 BPM, 16 bars of four-on-the-floor
// drums, octave bass, plucked arpeggios and a pulse lead (30 s).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/sound/synth/music_score.hpp"

namespace hoop::synth {

inline constexpr double kMenuBpm = 90;
inline constexpr int kMenuBars = 12;
inline constexpr double kGameBpm = 128;
inline constexpr int kGameBars = 16;

size_t menuTrackFrames();
size_t gameTrackFrames();
// What each loop is made of (cheap: nothing is rendered until asked).
Score menuScore();
Score gameScore();
// Each whole loop, interleaved left, right: renderWhole of its score.
std::vector<std::int16_t> menuTrack();
std::vector<std::int16_t> gameTrack();

}  // namespace hoop::synth
