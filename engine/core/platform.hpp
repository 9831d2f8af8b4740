#pragma once
// The world around the game: which platform it believes it runs on, the screen, and the
// few requests it makes of the host (open an address, go to the background, quit).
// The desktop build emulates a phone, so it reports Android unless told otherwise.
#include <string>
#include <string_view>

namespace eng {

enum class RuntimePlatform { Android, IPhone, Desktop };

const char* platformName(RuntimePlatform p);
// "android", "iphone"/"ios", "desktop"/"linux" (case-sensitive); false when unknown.
bool parsePlatform(std::string_view text, RuntimePlatform& out);

struct ScreenSize {
    int width = 1080;
    int height = 1920;
    bool operator==(const ScreenSize&) const = default;
};

// Requests from the game to its host. The default writes a log line for each, which is
// what a headless run wants; the window build overrides it.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;
    virtual void openURL(std::string_view url);
    // The phone's "send the app to the background" (the window is minimised).
    virtual void moveTaskToBack();
    virtual bool isHeadless() const { return true; }
};

}  // namespace eng
