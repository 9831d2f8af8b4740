#pragma once
// Builds the first-throw hint (game/layers/first_throw_hint.hpp) on the game scene's
// canvas: the hand, the press ripple and the flick's trail, none of them taking touches.
namespace eng {
class Canvas;
}

namespace hoop {

class FirstThrowHint;

inline constexpr const char* kFirstThrowHintName = "FirstThrowHint";

FirstThrowHint& buildFirstThrowHint(eng::Canvas& canvas);

}  // namespace hoop
