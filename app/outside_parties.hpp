#pragma once
// The app's two outside parties, wired up: the ad network (`--ads SPEC`, the sandbox by
// default, docs/host.md) with its events queued to the main loop, and the phone's native
// host played by another program through message lines (`--host FILE|-`). Also the two
// views that go with them on a persistent object: the sandbox's banner and full-screen
// ads (SandboxAdsView) and the developer overlay (DevOverlay, F1).
//
// What the app loop must do, each iteration:
//
//   if (parties->gameSuspended()) {   // a full-screen ad is up: the app is "under" it
//       // run NO engine frame (no game time passes, no event is handled);
//       // windowed: draw parties->paintSuspended(painter) over the last picture and send
//       // the player's presses to parties->pressWhileSuspended(point);
//       // headless: parties->waitWhileSuspended() (the sandbox closes its own ads there)
//       continue;
//   }
//   engine.frame();
//
// runHeadless() is that loop for headless runs. Headless runs always use the sandbox's
// autoclose=1 (nobody could press a close control), so a shown ad ends by itself after
// its `close` (interstitial) or `video` seconds. Headless, the sandbox also runs on the
// game's clock: each frame's (unscaled) time moves it on after the frame, and while an ad
// is up each wait moves it on by one frame's worth, so a seed and the options decide
// every ad event's frame, whatever the machine and its load.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"

namespace eng {
class Engine;
class Painter2D;
}  // namespace eng

namespace host::ads {
class SandboxAdNetwork;
class EventQueueScope;
}  // namespace host::ads

namespace host::desktop {
class HostInput;
}

namespace hoop::app {

// The --ads value: "off" (no network: no ad ever loads) or the sandbox's option string.
// Empty when it reads; otherwise the one-line reason.
std::string checkAdsSpec(const std::string& spec);

class OutsideParties {
public:
    // Installs the ad client and the event queue, opens the host input, and puts the two
    // views on a persistent object of `engine` (call before the first scene loads).
    // `windowed`: a player can press an ad's close control. Null, with a message on
    // `err`, when the options do not read or the host input cannot be opened.
    static std::unique_ptr<OutsideParties> start(const AppOptions& options, eng::Engine& engine,
                                                 bool windowed, std::ostream& err);
    // Stops the host input, drops the ad manager's handles and uninstalls the client
    // (before the engine goes).
    ~OutsideParties();
    OutsideParties(const OutsideParties&) = delete;
    OutsideParties& operator=(const OutsideParties&) = delete;

    // True while a full-screen ad is up. When it ends, a real clock is replaced by a fresh
    // one so the time spent under the ad is not fed to the game.
    bool gameSuspended();
    // Headless: what to do instead of a frame while suspended (the game clock's sandbox
    // moves on by one frame's worth; a real-time one gets a short sleep).
    void waitWhileSuspended();
    // After a frame: a game-clock sandbox moves on by the frame's unscaled time and raises
    // what fell due (queued for the next frame). Nothing for a real-time one.
    void advanceGameClock();
    // Windowed, while suspended: the ad over the last picture, and the player's press.
    void paintSuspended(eng::Painter2D& painter) const;
    bool pressWhileSuspended(eng::Vec2 screen, eng::ScreenSize size);

    // A --host input is open.
    bool hostDriven() const { return hostInput_ != nullptr; }
    // The host input has ended and every one of its messages was posted.
    bool hostInputEnded() const;

    // Frames until `frameLimit` frames ran (-1: a host-driven run ends when its input has
    // ended and been delivered; otherwise -1 means `fallbackFrames`), the engine quits, or
    // `stop()` holds after a frame. Honours the suspension. Returns the frames run.
    int runHeadless(int frameLimit, int fallbackFrames, const std::function<bool()>& stop = {});

    // The sandbox network; null with --ads off.
    host::ads::SandboxAdNetwork* network() const { return network_.get(); }

private:
    explicit OutsideParties(eng::Engine& engine);

    eng::Engine& engine_;
    std::shared_ptr<host::ads::SandboxAdNetwork> network_;
    std::unique_ptr<host::ads::EventQueueScope> events_;
    std::unique_ptr<host::desktop::HostInput> hostInput_;
    bool wasSuspended_ = false;
    bool gameClock_ = false;  // the sandbox's clock is moved on by the loop (headless)
    static constexpr double kSuspendedStepSeconds = 1.0 / 60.0;
};

}  // namespace hoop::app
