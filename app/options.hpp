#pragma once
// The command line of `hooprush`.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/platform.hpp"

namespace hoop::app {

struct AppOptions {
    bool headless = false;
    int frames = -1;  // -1: until the window closes (headless: see the README)
    std::optional<std::uint64_t> seed;
    std::string dataDir;  // empty: $XDG_DATA_HOME/hoop-rush
    eng::RuntimePlatform platform = eng::RuntimePlatform::Android;
    std::string scene;       // empty: the first scene of the build
    std::string assetsDir;   // empty: found next to the build
    bool autoplay = false;   // the game plays itself through scripted touches
    float skill = 0.7f;      // of the autoplayer, 0..1
    std::string eventsFile;  // "-": standard output
    std::string controls;    // --controls hold|swipe; empty: the settings' stored switch
    // The window (ignored headless).
    int windowWidth = 540;  // screen points, portrait like a phone
    int windowHeight = 960;
    bool vsync = true;  // --no-vsync: unpaced frames, for measuring
    // --announce-first-frame: a line "first-frame" on standard output once the first
    // frame is on the screen (for timing start-up from outside; scripts/bench).
    bool announceFirstFrame = false;
    // --msaa: samples of the 3D picture; -1 (auto): 4 on a graphics card, none on a
    // software rasterizer.
    int msaa = -1;
    std::string screenshot;  // a PNG of the last of --frames frames, then quit
    std::string frameTimes;  // --frame-times FILE: one line per windowed frame (frame_times.hpp)
    // The ad network: the sandbox's option string (docs/host.md) or "off".
    std::string ads = "fill=1,latency=1.5,video=5";
    std::string hostInput;    // --host FILE|-: the native host's message lines; empty: none
    std::string inputScript;  // --input FILE|-: scripted touches (game/autoplay/input_script.hpp)
    bool sizeGiven = false;   // --size was given (headless: the emulated screen)
    // `hooprush prefs ...`
    bool prefsCommand = false;
    std::vector<std::string> prefsArgs;
    // `hooprush art DIR`
    bool artCommand = false;
    std::string artDir;
    // `hooprush pictures DIR`
    bool bakeCommand = false;
    std::string bakeDir;
};

// The exit code of a windowed run that found no display (scripts/play then plays the
// headless demo instead).
inline constexpr int kExitNoDisplay = 3;

// Parses "WxH" (each 64..8192); false for anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

// Parses a seed: decimal digits only, within 0..2^64-1; none for anything else.
std::optional<std::uint64_t> parseSeed(std::string_view text);

// Parses argv. Returns -1 when the game should go on, otherwise the exit code to end
// with: 0 after --help / --version, 2 after a bad argument (with a clear message on err).
int parseOptions(int argc, const char* const* argv, AppOptions& out, std::ostream& outStream,
                 std::ostream& errStream);

}  // namespace hoop::app
