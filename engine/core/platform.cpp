/*
 * Maps the platform enum to and from its text names, and gives host requests a default that only
 * logs.
 */
#include "engine/core/platform.hpp"

#include "engine/core/log.hpp"

namespace eng {

const char* platformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android:
            return "android";
        case RuntimePlatform::IPhone:
            return "iphone";
        case RuntimePlatform::Desktop:
            return "desktop";
    }
    return "?";
}

// On failure out keeps its old value. "ios" reads as IPhone, which platformName writes back as
// "iphone".
bool parsePlatform(std::string_view text, RuntimePlatform& out) {
    if (text == "android")
        out = RuntimePlatform::Android;
    else if (text == "iphone" || text == "ios")
        out = RuntimePlatform::IPhone;
    else if (text == "desktop" || text == "linux")
        out = RuntimePlatform::Desktop;
    else
        return false;
    return true;
}

void PlatformHost::openURL(std::string_view url) {
    // A string_view need not end in a NUL, so its length is passed as well.
    log::infof("open address (no browser in a headless run): %.*s", static_cast<int>(url.size()),
               url.data());
}

void PlatformHost::moveTaskToBack() {
    log::info("host: moveTaskToBack (the app goes to the background)");
}

}  // namespace eng
