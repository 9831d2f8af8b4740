#pragma once
// What the game asks of the page around it (web/pre.js provides the other side):
// the IndexedDB mirror of the data folder, the notices a player must see, and the page
// as the phone's host (openURL opens a tab; moveTaskToBack has no browser equivalent and
// is reported). Browser build only.
#include <string>
#include <string_view>

#include "engine/core/platform.hpp"

namespace eng::web {

// The folder the page mounted on IndexedDB and loaded before main() ran.
inline constexpr const char* kDataDir = "/data";

// False when the browser refused storage (private mode, no IndexedDB, quota).
bool storageAvailable();
// Starts bringing IndexedDB up to date with the data folder (asynchronous; a sync asked
// for while one runs is done after it).
void syncStorage();
// Tells the player, once, that progress is kept only until the page closes.
void sayProgressNotSaved(std::string_view why);
// A page in place of the game: this browser cannot run it, and why.
void showUnsupported(std::string_view why);
// Once, after the first frame was drawn (the page measures its start-up by it).
void firstFrameDrawn();
// One line of JSON on the console (the page's log of what the game does).
void consoleJsonLine(std::string_view json);

class PageHost final : public PlatformHost {
public:
    void openURL(std::string_view url) override;
    void moveTaskToBack() override;
    bool isHeadless() const override { return false; }
};

}  // namespace eng::web
