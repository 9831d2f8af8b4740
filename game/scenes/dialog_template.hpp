#pragma once
// The message dialog template of the scenes: a root as big as the reference screen with
// a box that starts above the middle and slides down into it (MessageDialog), showing one
// line of text. Copied by the game-over panel ("Videos not available!") and, later, by
// the ball store.
#include "engine/core/prefab.hpp"

namespace hoop {

eng::Prefab messageDialogTemplate();

}  // namespace hoop
