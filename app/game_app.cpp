#include "app/game_app.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "app/install_layout.hpp"
#include "app/outside_parties.hpp"
#include "app/window_run.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "engine/io/web_image.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/gl/program_binaries.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/picture_scale.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/autoplay/input_script.hpp"
#include "game/autoplay/script_player.hpp"
#include "game/build_info.hpp"
#include "game/config/controls.hpp"
#include "game/config/table_check.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/paint_ahead.hpp"
#include "game/scenes/scene_list.hpp"

namespace hoop::app {
namespace fs = std::filesystem;

fs::path findAssets(const AppOptions& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    std::error_code ec;
    if (fs::is_directory("assets", ec)) return "assets";
    if (fs::path installed = installedAssets(runningExecutable()); !installed.empty())
        return installed;
    return HR_DEFAULT_ASSETS_DIR;  // the source tree this binary was built from
}

namespace {

// $XDG_CACHE_HOME/hoop-rush/shaders, else ~/.cache/hoop-rush/shaders, else the data
// folder's shaders/.
fs::path programCacheFolder(const fs::path& dataDir) {
    for (const char* variable : {"XDG_CACHE_HOME", "HOME"}) {
        const char* v = std::getenv(variable);
        if (!v || !*v || !fs::path(v).is_absolute()) continue;
        fs::path base = std::string(variable) == "HOME" ? fs::path(v) / ".cache" : fs::path(v);
        return base / "hoop-rush" / "shaders";
    }
    return dataDir / "shaders";
}

std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Headless runs stop after this many frames unless told otherwise: one minute of play.
constexpr int kDefaultHeadlessFrames = 60 * 60;
// An autoplayed game ends at game over; this only stops a game that never would.
constexpr int kAutoplayFrameLimit = 60 * 60 * 60;

bool gameIsOver() {
    TalGameController* g = TalGameController::data;
    return g && g->gameStatus == GameStatus::Status_Over;
}

// A script's finger in a window: the script moves the pointer until it has played, the
// window's closing and back key count throughout, and the player's mouse takes over
// once the script is done.
class ScriptThenWindow final : public eng::InputSource {
public:
    ScriptThenWindow(eng::InputSource& window, ScriptPlayer& script)
        : window_(window), script_(script) {}
    void poll(eng::InputFrame& frame) override {
        if (script_.finished()) {
            window_.poll(frame);
            return;
        }
        windowFrame_.pointerDown = windowFrame_.pointerUp = windowFrame_.escapeUp = false;
        window_.poll(windowFrame_);
        script_.poll(frame);
        frame.quit = frame.quit || windowFrame_.quit;
        frame.escapeUp = frame.escapeUp || windowFrame_.escapeUp;
    }

private:
    eng::InputSource& window_;
    ScriptPlayer& script_;
    eng::InputFrame windowFrame_;
};

// The steps of --input, or an exit code (2, after saying which line is wrong).
std::optional<int> readInputScript(const std::string& source, std::vector<ScriptStep>& steps) {
    ScriptError error;
    bool ok = false;
    if (source == "-") {
        ok = parseInputScript(std::cin, steps, error);
    } else {
        std::ifstream in(source);
        if (!in) {
            std::cerr << "hooprush: cannot read the input script " << source << "\n";
            return 2;
        }
        ok = parseInputScript(in, steps, error);
    }
    if (ok) return std::nullopt;
    std::cerr << "hooprush: input script " << (source == "-" ? "(standard input)" : source) << ", "
              << error.message << "\n";
    return 2;
}

}  // namespace

int runGame(const AppOptions& options) {
    // However the run ends (no window, a bad option, the last frame), the pictures still
    // being painted on workers are finished before the program's statics go.
    struct PaintersDone {
        ~PaintersDone() { art::finishPaintingAhead(); }
    } paintersDone;
    std::vector<ScriptStep> scriptSteps;
    if (!options.inputScript.empty())
        if (auto code = readInputScript(options.inputScript, scriptSteps)) return *code;

    fs::path dataDir = options.dataDir.empty() ? eng::defaultDataDir() : fs::path(options.dataDir);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!eng::log::openFile((dataDir / "hooprush.log").string()))
        eng::log::warningf("cannot write the log file in %s; logging to standard error only",
                           dataDir.string().c_str());

    // The window comes first: the engine (and its renderer's GL objects) must go before it.
    std::unique_ptr<eng::GameWindow> window;
    // Opened on workers while the window and its GL context come up (tens of
    // milliseconds of driver loading on this thread): the saved progress and, for a
    // player's window, the sound device.
    std::future<std::unique_ptr<eng::PrefStore>> prefsAhead;
    std::unique_ptr<eng::AudioDeviceOpening> soundAhead;
    if (!options.headless || !options.screenshot.empty()) {
        // The first pictures need nothing but their looks: workers paint them meanwhile,
        // or read them back from the last run, or from those the build painted.
        art::keepPicturesIn(dataDir / "pictures", bakedPictureFolders(runningExecutable()));
        // And the GL programs as the driver linked them, in the user's cache (as the
        // driver keeps its own): they belong to the machine's driver, not to a player.
        eng::gl::keepProgramBinariesIn(programCacheFolder(dataDir));
        // The interface's pictures are painted for the size the window shows them at.
        art::setInterfaceDrawScale(
            art::interfaceDrawScaleFor(options.windowWidth, options.windowHeight));
        paintAheadForStart();
        // A store that exists already, or one for a display that is named: a run that
        // finds no display must not leave a new store behind (scripts/play then plays its
        // headless demo in a folder of its own).
        auto named = [](const char* variable) {
            const char* v = std::getenv(variable);
            return v && *v;
        };
        if (fs::exists(dataDir / eng::kPrefsFileName, ec) || named("SDL_VIDEODRIVER") ||
            named("DISPLAY") || named("WAYLAND_DISPLAY"))
            prefsAhead =
                std::async(std::launch::async, [dataDir] { return eng::openPrefStore(dataDir); });
        if (options.screenshot.empty()) soundAhead = std::make_unique<eng::AudioDeviceOpening>();
        std::string error;
        window = openGameWindow(options, error);
        if (window) {
            // A high-density display gives more pixels than asked for: pictures made from
            // here on are painted for those (the ones painted ahead were for the size asked).
            const eng::ScreenSize drawn = window->drawableSize();
            if (drawn.width != options.windowWidth || drawn.height != options.windowHeight)
                art::setInterfaceDrawScale(art::interfaceDrawScaleFor(drawn.width, drawn.height));
        }
        if (!window) {
            // Opening the device keeps the sound libraries' chatter off standard error
            // for a moment: done before the advice is written there.
            soundAhead.reset();
            std::cerr << noWindowAdvice(error);
            return kExitNoDisplay;
        }
    }

    eng::EngineConfig config;
    config.assetsDir = findAssets(options);
    config.seed = options.seed.value_or(clockSeed());
    config.platform = options.platform;
    // Headless, --size is the emulated phone's screen.
    if (!window && options.sizeGiven) config.screen = {options.windowWidth, options.windowHeight};
    eng::Engine engine(config);
    // Headless without a screenshot, nobody sees a frame: draw-only work is skipped.
    engine.setFramesSeen(window != nullptr);
    if (!engine.resources().checkAssetsDir()) return 2;
    // The game cannot run without its stage and ball tables.
    if (auto fault = validateTables(engine.resources())) {
        eng::log::errorf("cannot start: %s", fault->c_str());
        return 2;
    }
    engine.setPrefs(prefsAhead.valid() ? prefsAhead.get() : eng::openPrefStore(dataDir));

    // Headless runs make no sound and open no device.
    engine.addSystem<eng::PhysicsWorld>();
    const bool quiet = options.headless || !options.screenshot.empty();
    if (soundAhead && !quiet)
        engine.addSystem<eng::AudioSystem>(*soundAhead);
    else
        engine.addSystem<eng::AudioSystem>(quiet ? eng::AudioMode::Null : eng::AudioMode::Device);
    // Friends' pictures for the leaderboard (workers start with the first download).
    engine.addSystem<eng::WebImageDownloads>();
    if (window && !attachWindow(engine, *window, options)) return kExitNoDisplay;
    registerScenes(engine);

    // What happens in the game, as JSON lines.
    std::ofstream eventsFile;
    std::unique_ptr<GameEventLog> events;
    if (!options.eventsFile.empty()) {
        if (options.eventsFile != "-") {
            eventsFile.open(options.eventsFile, std::ios::trunc);
            if (!eventsFile) {
                eng::log::errorf("cannot write the events file %s", options.eventsFile.c_str());
                return 2;
            }
        }
        events = std::make_unique<GameEventLog>(options.eventsFile == "-" ? std::cout : eventsFile);
        events->install(&engine);
        events->onFailure = [&engine, &options] {
            eng::log::errorf("cannot write the events file %s (%s); stopping",
                             options.eventsFile.c_str(), std::strerror(errno));
            engine.requestQuit();
        };
    }

    // The autoplayer swipes through the same input path a finger takes.
    eng::ScriptedInput scripted;
    // How this run's game scenes shoot: --controls, else the settings' switch. The
    // autoplayer swipes, so an autoplayed run always plays the swipe variant.
    if (options.autoplay) {
        if (options.controls == "hold")
            eng::log::warning("--autoplay plays by swiping: --controls hold is ignored");
        hoop::setControlsForRun(hoop::Controls::Swipe);
    } else if (hoop::Controls controls{}; hoop::parseControls(options.controls, controls)) {
        hoop::setControlsForRun(controls);
    }
    std::unique_ptr<WindowedScript> windowedScript;
    if (options.autoplay) {
        if (window && options.screenshot.empty()) {
            windowedScript = std::make_unique<WindowedScript>(window->input(), scripted);
            engine.input().setSource(windowedScript.get());
        } else {
            engine.input().setSource(&scripted);
        }
        eng::Object& autoObject = engine.createObject("AutoPlayer");
        auto& player = autoObject.addComponent<AutoPlayer>();
        player.input = &scripted;
        player.skill = options.skill;
        engine.dontDestroyOnLoad(autoObject);
    }
    // A script's touches take the same path.
    std::unique_ptr<ScriptPlayer> script;
    std::unique_ptr<ScriptThenWindow> windowedInput;
    if (!options.inputScript.empty()) {
        script = std::make_unique<ScriptPlayer>(engine, std::move(scriptSteps));
        if (window && options.screenshot.empty()) {
            windowedInput = std::make_unique<ScriptThenWindow>(window->input(), *script);
            engine.input().setSource(windowedInput.get());
        } else {
            engine.input().setSource(script.get());
        }
    }
    // The ad network and the native host; the loops honour their suspension.
    const bool playerWindow = window && options.screenshot.empty();
    std::unique_ptr<OutsideParties> parties =
        OutsideParties::start(options, engine, playerWindow, std::cerr);
    if (!parties) return 2;
    std::string first = options.scene.empty() ? engine.sceneNames().front() : options.scene;
    if (!engine.hasScene(first)) {
        eng::log::errorf("no scene named \"%s\"; the scenes are:", first.c_str());
        for (const auto& n : engine.sceneNames())
            eng::log::errorf("  %s", n.c_str());
        return 2;
    }
    eng::log::infof("%s %s: seed %llu, platform %s, saved progress in %s", gameTitle(),
                    gameVersion(), static_cast<unsigned long long>(config.seed),
                    eng::platformName(config.platform), engine.prefs().location().c_str());
    // Any scene starts with the long-lived services the start-up scene would have made.
    startInScene(engine, first);
    // A run that draws has the pictures of the scenes to come painted on workers: a
    // screenshot before its frames, a window once the first one is on the screen (the
    // workers and the pictures drawn ahead would only slow that frame down).
    auto paintAhead = [&engine] { paintAheadForDisplay(engine); };
    if (window && !options.screenshot.empty()) paintAhead();

    if (!options.screenshot.empty()) return writeScreenshot(engine, *window, options);
    if (window) {
        runWindowedLoop(engine, *window, options, options.frames, suspensionOf(*parties), nullptr,
                        paintAhead);
    } else if (options.autoplay) {
        int limit = options.frames >= 0 ? options.frames : kAutoplayFrameLimit;
        parties->runHeadless(limit, limit, gameIsOver);
    } else if (script && options.frames < 0) {
        // Until the script has played, and one frame more for what its last step asked.
        int after = 0;
        parties->runHeadless(kAutoplayFrameLimit, kAutoplayFrameLimit,
                             [&] { return script->finished() && ++after > 1; });
    } else {
        // With --host and no --frames: until the host's input ends.
        parties->runHeadless(options.frames, kDefaultHeadlessFrames);
    }
    if (events && events->failed()) return 1;
    eng::log::infof("ran %llu frames (%.1f s of game time) in scene \"%s\"",
                    static_cast<unsigned long long>(engine.time().frameCount()),
                    static_cast<double>(engine.time().time()), engine.activeSceneName().c_str());
    return 0;
}

}  // namespace hoop::app
