#pragma once
// The panels' slide-in: the background glides to the middle of the screen over half a
// real second with the in-out back ease, so it also runs while the game is paused.
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"

namespace hoop {

eng::Tween& slideIn(eng::Image& background);

}  // namespace hoop
