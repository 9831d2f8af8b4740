#pragma once
// The message dialog template of the scenes: a root as big as the reference screen with
// a box that starts above the middle and slides down into it (MessageDialog), showing one
// line of text. Copied by the game-over panel ("Videos not available!") and, later, by
// the ball store.
#include <string>

#include "engine/core/prefab.hpp"

namespace hoop {

// `text` is what the dialog shows unless the caller sets its content (the store does not).
eng::Prefab messageDialogTemplate(std::string text = "Message");

}  // namespace hoop
