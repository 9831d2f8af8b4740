#pragma once
// How the sandbox ad network behaves, and its option string.
//
// The option string is a comma-separated list of key=value pairs, any order, each key at
// most once; spaces around keys and values are allowed; an empty string keeps every default:
//
//   fill=0.7,latency=1.5,video=5,close=2,seed=42,autoclose=1
//
//   fill       chance that a load fills, 0 to 1                         (default 1)
//   latency    seconds from a load to its loaded / failed-to-load event   (default 1)
//   video      seconds a rewarded video plays before it pays, > 0         (default 5)
//   close      seconds before an interstitial's close control appears     (default 2)
//   seed       seed of the fill decisions, a whole number >= 0            (default 1)
//   autoclose  0/1 (or false/true): a full-screen ad closes itself as soon as it may
//              (an interstitial after `close`, a video at its end, after paying); for
//              headless runs, where nobody clicks the close control      (default 0)
//
// Times are real seconds, at most one hour each. Anything else (an unknown key, a missing
// '=', a value that is not a number or out of range, NaN) is an error with a message that
// names the pair, for the app to print before it exits with code 2.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::ads {

struct SandboxAdConfig {
    double fillRate = 1.0;
    double latencySeconds = 1.0;
    double videoSeconds = 5.0;
    double interstitialCloseSeconds = 2.0;
    std::uint64_t seed = 1;
    bool autoClose = false;
    // What a finished rewarded video reports (the game pays its own amount).
    std::string rewardType = "coins";
    double rewardAmount = 10;
};

// Fills `out` (starting from the defaults) and returns true, or returns false with a
// one-line `error` and leaves `out` unchanged.
bool parseSandboxAdConfig(std::string_view text, SandboxAdConfig& out, std::string& error);

// The option string that gives `config` back (for the log).
std::string describe(const SandboxAdConfig& config);

}  // namespace host::ads
