#pragma once
// Every sound effect of the game, synthesized: mono, kSampleRate, finished (starts and
// ends on silence, levelled). The same call always gives the same samples.
//
// Levels: the ball's contact sounds are played louder the faster the ball goes (up to
// 3.75 times), so the impacts peak low (kImpactPeak) and reach full scale only on the
// hardest hits; the throw whoosh is played at 1 and the interface cues sit in between.
#include "game/sound/synth/dsp.hpp"

namespace hoop::synth {

inline constexpr float kImpactPeak = 0.26f;
inline constexpr float kWhooshPeak = 0.5f;
inline constexpr float kCuePeak = 0.6f;
inline constexpr float kWindPeak = 0.3f;

inline constexpr int kFloorVariants = 3;
inline constexpr int kNetVariants = 3;
inline constexpr int kRingVariants = 3;
inline constexpr int kBoardVariants = 2;
inline constexpr int kPoleVariants = 2;
inline constexpr int kWhooshVariants = 3;
// Length of the seamless wind loop.
inline constexpr double kWindLoopSeconds = 6.0;

// The ball on the court: a rubbery thump of a basketball on a wooden floor.
Samples floorBounce(int variant);
// Through the nylon net.
Samples netSwish(int variant);
// The steel ring: a bright clang with beating partials.
Samples ringClang(int variant);
// The backboard: a panel thud.
Samples boardThud(int variant);
// The post of the hoop: a hollow metal clank.
Samples poleClank(int variant);
// The air of a throw; variant 1 is the swipe throw's.
Samples whoosh(int variant);
// A gusting wind, a seamless loop of kWindLoopSeconds.
Samples windLoop();

// Game flow and interface cues.
Samples goalChime();
Samples cleanGoalChime();
Samples specialGoalFanfare();
Samples newRecordFanfare();
Samples gameOverTune();
Samples buttonClick();
Samples countdownTick();
Samples readyGo();
Samples coins();

}  // namespace hoop::synth
