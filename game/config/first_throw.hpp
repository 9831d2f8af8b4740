#pragma once
// Whether the player has ever made a throw, remembered under its own preference key so
// the first-throw hint shows to a new player only: "FirstThrowHint" holds 1 once the
// first throw was made. Absent, 0, or anything else (a damaged store, a value set by
// hand, text) reads as "not yet": the hint shows, and the next throw writes 1 over it.
// `hooprush prefs set FirstThrowHint 0` brings the hint back.
#include <string_view>

namespace eng {
class PrefStore;
}

namespace hoop {

inline constexpr std::string_view kFirstThrowHintKey = "FirstThrowHint";

bool firstThrowMade(const eng::PrefStore& prefs);
void storeFirstThrowMade(eng::PrefStore& prefs);

}  // namespace hoop
