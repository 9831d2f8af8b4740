/*
 * Records each game-to-host request in the debug log and, in a browser build, also prints it as
 * one JSON line. The appendArg overloads turn single values into the text that hostArgs joins.
 */
#include "host/host_requests.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#ifdef __EMSCRIPTEN__
#include <nlohmann/json.hpp>
#endif

namespace host {

void logHostRequest(std::string_view name, std::string_view args) {
    // A string_view need not end in a null, so each length goes along.
    eng::log::debugf("host request: %.*s(%.*s)", static_cast<int>(name.size()), name.data(),
                     static_cast<int>(args.size()), args.data());
#ifdef __EMSCRIPTEN__
    // In the browser the page is the host: each request is a JSON line on its console.
    nlohmann::json line{{"hostRequest", std::string(name)}, {"args", std::string(args)}};
    // The replace handler swaps invalid UTF-8 for U+FFFD; the default one would throw.
    std::printf("%s\n",
                line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::fflush(stdout);
#endif
}

namespace detail {

void appendArg(std::string& out, long long value) {
    out += std::to_string(value);
}

void appendArg(std::string& out, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    out += buf;
}

void appendArg(std::string& out, bool value) {
    out += value ? "true" : "false";
}

void appendArg(std::string& out, std::string_view text) {
    out += '"';
    out += text;
    out += '"';
}

}  // namespace detail
}  // namespace host
