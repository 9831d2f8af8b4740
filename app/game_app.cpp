#include "app/game_app.hpp"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/outside_parties.hpp"
#include "app/window_run.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/build_info.hpp"
#include "game/config/table_check.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/scene_list.hpp"

namespace hoop::app {
namespace fs = std::filesystem;

namespace {

fs::path findAssets(const AppOptions& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    std::error_code ec;
    if (fs::is_directory("assets", ec)) return "assets";
    return HR_DEFAULT_ASSETS_DIR;  // the source tree this binary was built from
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

}  // namespace

int runGame(const AppOptions& options) {
    fs::path dataDir = options.dataDir.empty() ? eng::defaultDataDir() : fs::path(options.dataDir);
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!eng::log::openFile((dataDir / "hooprush.log").string()))
        eng::log::warningf("cannot write the log file in %s; logging to standard error only",
                           dataDir.string().c_str());

    // The window comes first: the engine (and its renderer's GL objects) must go before it.
    std::unique_ptr<eng::GameWindow> window;
    if (!options.headless || !options.screenshot.empty()) {
        std::string error;
        window = openGameWindow(options, error);
        if (!window) {
            std::cerr << noWindowAdvice(error);
            return kExitNoDisplay;
        }
    }

    eng::EngineConfig config;
    config.assetsDir = findAssets(options);
    config.seed = options.seed.value_or(clockSeed());
    config.platform = options.platform;
    eng::Engine engine(config);
    if (!engine.resources().checkAssetsDir()) return 2;
    // The game cannot run without its stage and ball tables.
    if (auto fault = validateTables(engine.resources())) {
        eng::log::errorf("cannot start: %s", fault->c_str());
        return 2;
    }
    engine.setPrefs(eng::openPrefStore(dataDir));

    // Headless runs make no sound and open no device.
    engine.addSystem<eng::PhysicsWorld>();
    const bool quiet = options.headless || !options.screenshot.empty();
    engine.addSystem<eng::AudioSystem>(quiet ? eng::AudioMode::Null : eng::AudioMode::Device);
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
        events->install();
        events->onFailure = [&engine, &options] {
            eng::log::errorf("cannot write the events file %s (%s); stopping",
                             options.eventsFile.c_str(), std::strerror(errno));
            engine.requestQuit();
        };
    }

    // The autoplayer swipes through the same input path a finger takes.
    eng::ScriptedInput scripted;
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

    if (!options.screenshot.empty()) return writeScreenshot(engine, *window, options);
    if (window) {
        runWindowedLoop(engine, *window, options, options.frames, suspensionOf(*parties), nullptr);
    } else if (options.autoplay) {
        int limit = options.frames >= 0 ? options.frames : kAutoplayFrameLimit;
        parties->runHeadless(limit, limit, gameIsOver);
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
