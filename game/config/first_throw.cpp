/*
 * Reads and sets a one-time flag in the preference store, writing only while it is unset.
 */
#include "game/config/first_throw.hpp"

#include "engine/io/prefs.hpp"

namespace hoop {

bool firstThrowMade(const eng::PrefStore& prefs) {
    return prefs.getInt(kFirstThrowHintKey, 0) == 1;
}

void storeFirstThrowMade(eng::PrefStore& prefs) {
    if (!firstThrowMade(prefs)) prefs.setInt(kFirstThrowHintKey, 1);
}

}  // namespace hoop
