#pragma once
// A player's touches written down, one step a line, for replaying a bug report or
// driving the whole app from a test (`hooprush --input FILE|-`):
//
//   # into a game and one throw
//   wait 1                      seconds of the game's clock (see ScriptPlayer)
//   tap 0.5 0.47                X Y: fractions of the screen from its top-left corner
//   tap-object PlayButton       the centre of a named UI object or scene object
//   swipe 0.5 0.8 0.5 0.4 0.2   X1 Y1 X2 Y2 SECONDS
//   swipe-ball 3 0 -0.3 0.15    the 3rd ball of the rack from the left; DX DY SECONDS
//   swipe-ball middle 0 -0.3 0.15  the ball nearest the bottom middle (also: front)
//   key back                    the phone's back key
//
// Coordinates run 0..1 with y downward, as on a phone's screen, so a script fits every
// window size. Offsets of swipe-ball run -1..1 (an upward flick has a negative DY).
// Seconds run 0..3600; ball numbers 1..6, or `middle` / `front` for the front ball. Blank lines and
// lines starting with # are skipped; anything else is an error naming its line.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace hoop {

struct ScriptStep {
    enum class Kind { Wait, Tap, Swipe, TapObject, SwipeBall, Back };
    Kind kind = Kind::Wait;
    int line = 0;          // in the script, from 1
    float x1 = 0, y1 = 0;  // tap, swipe start; swipe-ball: DX DY
    float x2 = 0, y2 = 0;  // swipe end
    float seconds = 0;     // wait, swipe, swipe-ball
    int ball = 0;          // swipe-ball: 1..6, or kFrontBall
    std::string name;      // tap-object
};

// swipe-ball's `middle` (or `front`): the ball at rest drawn nearest the bottom middle
// of the picture that a press there picks up (see game/ball/front_ball.hpp).
inline constexpr int kFrontBall = 0;

struct ScriptError {
    int line = 0;
    std::string message;  // "line 4: tap needs X and Y, each 0..1"
};

// The steps of `text`, or false with the first bad line in `error`.
bool parseInputScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);
// The same from a stream (a file, standard input), read to its end.
bool parseInputScript(std::istream& in, std::vector<ScriptStep>& steps, ScriptError& error);

}  // namespace hoop
