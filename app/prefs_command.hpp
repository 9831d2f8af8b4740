#pragma once
// `hooprush prefs ...`: lets a player or tester look at and change saved values without
// starting the game.
//
//   hooprush prefs list             every saved KEY=VALUE, sorted by key
//   hooprush prefs get KEY          the value; exit 1 when KEY is not set
//   hooprush prefs set KEY VALUE    VALUE is a 32-bit decimal integer
//   hooprush prefs reset            removes every saved value, without asking
//
// Exit codes: 0 done, 1 not found or not saved, 2 bad usage or a bad VALUE. A change is
// reported done only once it is stored; when the file stays locked by a running game
// for two seconds, or the disk refuses it, the command says why and changes nothing.
#include <ostream>
#include <string>
#include <vector>

#include "engine/io/prefs.hpp"

namespace hr {

// Whether the command changes the store (set, reset); the others open it to read only.
bool prefsCommandWrites(const std::vector<std::string>& args);

// `args` are the words after "prefs". Results go to `out`, complaints to `err`.
int runPrefsCommand(eng::PrefStore& store, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

}  // namespace hr
