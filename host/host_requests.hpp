#pragma once
// Requests from the game to the phone's native host. The desktop build has no host to
// ask, so the bridge's game-to-host operations only write what they would have asked:
//
//   host::logHostRequest("googleUploadLB", host::hostArgs(score, 0));
//   // debug log: host request: googleUploadLB(120, 0)
#include <string>
#include <string_view>
#include <type_traits>

namespace host {

// Writes one debug-log line "host request: <name>(<args>)".
void logHostRequest(std::string_view name, std::string_view args = {});

namespace detail {
void appendArg(std::string& out, long long value);
void appendArg(std::string& out, double value);
void appendArg(std::string& out, bool value);
void appendArg(std::string& out, std::string_view text);  // quoted, as written

template <class T>
void appendAny(std::string& out, const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        appendArg(out, value);
    else if constexpr (std::is_integral_v<T>)
        appendArg(out, static_cast<long long>(value));
    else if constexpr (std::is_floating_point_v<T>)
        appendArg(out, static_cast<double>(value));
    else
        appendArg(out, std::string_view(value));
}
}  // namespace detail

// The arguments as the log shows them, separated by ", ": whole numbers in decimal,
// fractions with up to 6 significant digits, true / false, text in double quotes.
template <class... Args>
std::string hostArgs(const Args&... args) {
    std::string out;
    [[maybe_unused]] bool first = true;
    ((out += first ? "" : ", ", first = false, detail::appendAny(out, args)), ...);
    return out;
}

}  // namespace host
