/*
 * Passes the game's requests to hooks that the page hangs on Emscripten's Module object. The hooks
 * are looked up at call time, and a missing one turns the request into nothing, or into "no
 * storage" for the availability question. PageHost also writes its requests to the console as JSON
 * lines.
 */
#include "engine/platform/web/browser_page.hpp"

#include <cstdio>
#include <string>

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace eng::web {
namespace {

// clang-format off
EM_JS(int, js_storage_available, (), {
    return Module.hrStorage && Module.hrStorage.ok ? 1 : 0;
});
EM_JS(void, js_sync_storage, (), {
    if (Module.hrSyncStorage) Module.hrSyncStorage();
});
EM_JS(void, js_not_saved, (const char* why), {
    if (Module.hrNotSaved) Module.hrNotSaved(UTF8ToString(why));
});
EM_JS(void, js_unsupported, (const char* why), {
    if (Module.hrUnsupported) Module.hrUnsupported(UTF8ToString(why));
});
EM_JS(void, js_first_frame, (), {
    if (Module.hrFirstFrame) Module.hrFirstFrame();
});
EM_JS(void, js_open_url, (const char* url), {
    const u = UTF8ToString(url);
    // Only web addresses: the game has no business opening anything else.
    if (u.startsWith("https://") || u.startsWith("http://")) window.open(u, "_blank", "noopener");
});
// clang-format on

}  // namespace

bool storageAvailable() {
    return js_storage_available() != 0;
}

void syncStorage() {
    js_sync_storage();
}

void sayProgressNotSaved(std::string_view why) {
    // The copy supplies the terminating NUL that a string_view does not promise; the temporary
    // lives until the call returns.
    js_not_saved(std::string(why).c_str());
}

void showUnsupported(std::string_view why) {
    js_unsupported(std::string(why).c_str());
}

void firstFrameDrawn() {
    js_first_frame();
}

void consoleJsonLine(std::string_view json) {
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PageHost::openURL(std::string_view url) {
    log::infof("host: open %.*s", static_cast<int>(url.size()), url.data());
    // With the default handler dump() throws on invalid UTF-8; here bad bytes are replaced
    // instead. The indent of -1 keeps the JSON on one line.
    consoleJsonLine(nlohmann::json{{"hostRequest", "openURL"}, {"args", std::string(url)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace));
    // The scheme is checked on the JavaScript side, so an address declined there has still been
    // logged and reported.
    js_open_url(std::string(url).c_str());
}

void PageHost::moveTaskToBack() {
    // A page cannot send itself to the background; the request is reported.
    consoleJsonLine(nlohmann::json{{"hostRequest", "moveTaskToBack"}, {"args", ""}}.dump());
}

}  // namespace eng::web
