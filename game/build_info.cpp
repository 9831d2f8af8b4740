/*
 * Returns the game's title and version as string literals.
 */
#include "game/build_info.hpp"

namespace hoop {

const char* gameTitle() {
    return "Hoop Rush";
}
const char* gameVersion() {
    return "0.1.0";
}

}  // namespace hoop
