/*
 * Turns an option string into sandbox settings and prints settings in the same form. The parser
 * cuts the text at commas, splits each piece at its first '=', and hands the value to a strict
 * reader that must consume all of it. It works on a local config and copies it out only at the
 * end, so an error part-way leaves the caller's settings untouched.
 */
#include "host/ads/sandbox_config.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <system_error>

namespace host::ads {
namespace {

constexpr double kMaxSeconds = 3600;

// Strips spaces and tabs only and returns a view into the caller's characters, so the original
// text must outlive the result.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole text has to be a number: "1.5x" stops at the 'x' and fails, though `out` already holds
// 1.5 by then. The finite test matters because NaN would pass the callers' range checks, every
// comparison with it being false.
bool readNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    // from_chars takes no '+' and accepts "nan" / "inf"; neither is a sensible setting.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Parsing into an unsigned type rejects "-1", and a value of 2^64 or more fails with an
// out-of-range error instead of wrapping.
bool readWhole(std::string_view text, std::uint64_t& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool readSwitch(std::string_view text, bool& out) {
    if (text == "1" || text == "true") return out = true, true;
    if (text == "0" || text == "false") return out = false, true;
    return false;
}

// Appends the pieces (operator+ chains trip a false -Wrestrict of g++ 12 at -O3).
std::string join(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view p : pieces)
        out.append(p);
    return out;
}

constexpr std::string_view kKeys = " (keys: fill, latency, video, close, seed, autoclose)";

}  // namespace

bool parseSandboxAdConfig(std::string_view text, SandboxAdConfig& out, std::string& error) {
    SandboxAdConfig config;
    // One bit per key already read: after fill and video it is 1 | 4 = 5, so a second "video"
    // finds its bit set.
    unsigned seen = 0;
    enum Key : unsigned { Fill = 1, Latency = 2, Video = 4, Close = 8, Seed = 16, AutoClose = 32 };
    if (trim(text).empty()) {
        out = config;
        return true;
    }
    // Runs once per comma-separated piece. A trailing comma leaves an empty last piece, which
    // fails the '=' test below.
    while (true) {
        size_t comma = text.find(',');
        std::string_view pair = trim(text.substr(0, comma));
        size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            error = join({"ad options: \"", pair, "\" is not key=value", kKeys});
            return false;
        }
        std::string_view key = trim(pair.substr(0, eq));
        std::string_view value = trim(pair.substr(eq + 1));
        // Returns false so that a branch can set the message and leave in one statement.
        auto bad = [&](const char* wants) {
            error = join({"ad options: \"", pair, "\": ", key, " wants ", wants});
            return false;
        };
        Key k;
        if (key == "fill") {
            k = Fill;
            if (!readNumber(value, config.fillRate) || config.fillRate < 0 || config.fillRate > 1)
                return bad("a number from 0 to 1");
        } else if (key == "latency") {
            k = Latency;
            if (!readNumber(value, config.latencySeconds) || config.latencySeconds < 0 ||
                config.latencySeconds > kMaxSeconds)
                return bad("seconds from 0 to 3600");
        } else if (key == "video") {
            k = Video;
            if (!readNumber(value, config.videoSeconds) || config.videoSeconds <= 0 ||
                config.videoSeconds > kMaxSeconds)
                return bad("seconds above 0, at most 3600");
        } else if (key == "close") {
            k = Close;
            if (!readNumber(value, config.interstitialCloseSeconds) ||
                config.interstitialCloseSeconds < 0 ||
                config.interstitialCloseSeconds > kMaxSeconds)
                return bad("seconds from 0 to 3600");
        } else if (key == "seed") {
            k = Seed;
            if (!readWhole(value, config.seed)) return bad("a whole number from 0 to 2^64-1");
        } else if (key == "autoclose") {
            k = AutoClose;
            if (!readSwitch(value, config.autoClose)) return bad("0, 1, false or true");
        } else {
            error = join({"ad options: unknown key \"", key, "\"", kKeys});
            return false;
        }
        // Checked after the value, so a repeated key with a bad value reports the value first.
        if (seen & k) {
            error = join({"ad options: ", key, " is given twice"});
            return false;
        }
        seen |= k;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    out = config;
    return true;
}

std::string describe(const SandboxAdConfig& c) {
    char buf[160];
    // The longest possible result fits: at most 13 characters for each %g and 20 for the seed,
    // plus the key names. The defaults give "fill=1,latency=1,video=5,close=2,seed=1,autoclose=0".
    std::snprintf(buf, sizeof buf, "fill=%g,latency=%g,video=%g,close=%g,seed=%llu,autoclose=%d",
                  c.fillRate, c.latencySeconds, c.videoSeconds, c.interstitialCloseSeconds,
                  static_cast<unsigned long long>(c.seed), c.autoClose ? 1 : 0);
    return buf;
}

}  // namespace host::ads
