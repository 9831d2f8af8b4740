// The game in the browser: the same engine, game and sandbox adverts as the desktop app,
// on the page's canvas, driven by the browser's animation frames. The page (web/) mounts
// the data folder on IndexedDB before this runs and passes options from the address's
// query: seed=N, scene=NAME, ads=SPEC|off.
//
// What the game does comes out as JSON lines on the console (the event log, and each
// request to the native host); the native host's messages come in through the page's
// hoopRush.send(object, message, payload).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <nlohmann/json.hpp>

#include "app/options.hpp"
#include "app/outside_parties.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/sqlite_prefs.hpp"
#include "engine/io/web_image.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/web/browser_page.hpp"
#include "engine/platform/web/browser_window.hpp"
#include "engine/platform/web/file_watch.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "game/build_info.hpp"
#include "game/config/table_check.hpp"
#include "game/gameplay/game_events.hpp"
#include "game/scenes/scene_list.hpp"
#include "host/desktop/host_messages.hpp"

namespace {

using namespace hoop;
using namespace hoop::app;

// A host message longer than this is refused (as on the desktop's message lines).
constexpr std::size_t kMaxHostField = 64 * 1024;

struct WebGame {
    std::unique_ptr<eng::web::BrowserWindow> window;  // first in, last out: the context
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<GameEventLog> events;
    std::unique_ptr<OutsideParties> parties;
    eng::GlRenderer* renderer = nullptr;
    // The saved progress's files: IndexedDB is brought up to date after each frame in
    // which the store committed a write (null while progress is kept in memory).
    std::unique_ptr<eng::web::FileWatch> saved;
    eng::InputFrame whileSuspended;
    bool drawn = false;
    // --measure: each frame's time with the GPU's work finished (a pixel read back), for the
    // budgets (web/tests/measure.mjs); the last kMeasuredFrames are kept.
    bool measure = false;
    std::vector<double> frameMs;
    std::size_t nextFrame = 0;
};

WebGame* g_game = nullptr;

void runFrame() {
    WebGame& g = *g_game;
    eng::Engine& engine = *g.engine;
    g.window->followCanvas(engine);
    if (g.parties->gameSuspended()) {
        // A full-screen advert holds the game: no engine frame; its close control takes
        // the player's presses.
        g.window->poll(g.whileSuspended);
        if (g.whileSuspended.pointerUp)
            g.parties->pressWhileSuspended(g.whileSuspended.pointerPosition, engine.screen());
        g.renderer->redrawWith(
            [&](eng::Painter2D& painter) { g.parties->paintSuspended(painter); });
        return;
    }
    engine.frame();
    if (g.saved && g.saved->changed()) eng::web::syncStorage();
    if (!g.drawn) {
        g.drawn = true;
        eng::web::firstFrameDrawn();
    }
}

constexpr std::size_t kMeasuredFrames = 1000;

// A frame that throws is said in the log (the page shows log errors) and the page goes on.
void frame() {
    try {
        WebGame& g = *g_game;
        if (!g.measure) {
            runFrame();
            return;
        }
        const double start = emscripten_get_now();
        runFrame();
        // WebGL's finish() does not wait for the GPU process; reading a pixel back does.
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        const double ms = emscripten_get_now() - start;
        if (g.frameMs.size() < kMeasuredFrames)
            g.frameMs.push_back(ms);
        else
            g.frameMs[g.nextFrame++ % kMeasuredFrames] = ms;
    } catch (const std::exception& e) {
        eng::log::errorf("a frame failed: %s", e.what());
    }
}

std::uint64_t clockSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The few options the page passes: --seed N, --scene NAME, --ads SPEC, --measure 1.
bool readOptions(int argc, char** argv, AppOptions& o, bool& measure) {
    for (int i = 1; i < argc; i += 2) {
        const std::string_view a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            eng::log::errorf("option %s needs a value", argv[i]);
            return false;
        }
        if (a == "--seed") {
            char* end = nullptr;
            const unsigned long long seed = std::strtoull(value, &end, 10);
            if (!*value || *end) {
                eng::log::errorf("--seed wants a whole number, not \"%s\"", value);
                return false;
            }
            o.seed = seed;
        } else if (a == "--scene") {
            o.scene = value;
        } else if (a == "--measure") {
            measure = std::string_view(value) == "1";
        } else if (a == "--ads") {
            if (std::string why = checkAdsSpec(value); !why.empty()) {
                eng::log::errorf("--ads: %s", why.c_str());
                return false;
            }
            o.ads = value;
        } else {
            eng::log::errorf("unknown option %s", argv[i]);
            return false;
        }
    }
    return true;
}

// The store in the IndexedDB-mirrored folder, or in memory when the browser refused
// storage (the player is told once).
std::unique_ptr<eng::PrefStore> openPrefs(WebGame& g) {
    if (!eng::web::storageAvailable()) {
        eng::web::sayProgressNotSaved("this browser does not let the game store anything");
        return std::make_unique<eng::MemoryPrefStore>();
    }
    std::unique_ptr<eng::PrefStore> store = eng::openPrefStore(eng::web::kDataDir);
    if (!store->persistent()) {
        eng::web::sayProgressNotSaved("the saved progress could not be opened");
        return store;
    }
    const std::filesystem::path db =
        std::filesystem::path(eng::web::kDataDir) / eng::kPrefsFileName;
    g.saved = std::make_unique<eng::web::FileWatch>(std::vector<std::filesystem::path>{
        db, std::filesystem::path(db) += "-wal", std::filesystem::path(db) += "-journal"});
    // Opening may have written (a fresh file, a salvaged one).
    eng::web::syncStorage();
    return store;
}

}  // namespace

// The page's hoopRush.send(object, message, payload): one native host message, handed to
// the game at the start of the next frame. False when it was refused.
extern "C" EMSCRIPTEN_KEEPALIVE int hr_web_send(const char* object, const char* message,
                                                const char* payload) {
    if (!g_game || !object || !message || !payload) return 0;
    const std::string_view o = object, m = message, p = payload;
    if (o.empty() || m.empty() || o.size() > kMaxHostField || m.size() > kMaxHostField ||
        p.size() > kMaxHostField) {
        eng::log::warning("host: a message with an empty or too long field was dropped");
        return 0;
    }
    eng::Engine* engine = g_game->engine.get();
    engine->mainThreadQueue().post(
        [engine, o = std::string(o), m = std::string(m), p = std::string(p)] {
            host::desktop::deliverHostMessage(*engine, o, m, p);
        });
    return 1;
}

// Where the active objects with `tag` are on the page: a JSON array of [x, y] in CSS
// pixels from the canvas's top-left corner (objects behind the camera left out). The
// browser tests aim their touches and pixel checks with it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hr_web_where(const char* tag) {
    static std::string out;
    out = "[]";
    if (!g_game || !tag) return out.c_str();
    eng::Engine& engine = *g_game->engine;
    eng::Camera* camera = eng::Camera::main(engine);
    if (!camera) return out.c_str();
    std::vector<eng::Object*> found;
    engine.findAllWithTag(tag, found);
    const eng::web::CanvasMapping& map = g_game->window->mapping();
    const float sx = map.cssWidth / static_cast<float>(map.drawable.width);
    const float sy = map.cssHeight / static_cast<float>(map.drawable.height);
    nlohmann::json points = nlohmann::json::array();
    for (eng::Object* o : found) {
        const eng::Vec3 p = camera->worldToScreenPoint(o->transform().position());
        if (p.z <= 0) continue;
        points.push_back({p.x * sx, (static_cast<float>(map.drawable.height) - p.y) * sy});
    }
    out = points.dump();
    return out.c_str();
}

// The measured frame times (--measure 1), in milliseconds, as a JSON array.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hr_web_frame_times() {
    static std::string out;
    out = g_game ? nlohmann::json(g_game->frameMs).dump() : "[]";
    return out.c_str();
}

// One saved value as the game sees it (the browser tests check what survives a reload).
extern "C" EMSCRIPTEN_KEEPALIVE int hr_web_pref(const char* key) {
    if (!g_game || !key) return 0;
    return g_game->engine->prefs().getInt(key);
}

int start(int argc, char** argv) {
    AppOptions options;
    bool measure = false;
    if (!readOptions(argc, argv, options, measure)) return 2;

    auto game = std::make_unique<WebGame>();
    game->measure = measure;
    if (game->measure) game->frameMs.reserve(kMeasuredFrames);
    std::string error;
    game->window = eng::web::BrowserWindow::open(error);
    if (!game->window) {
        eng::web::showUnsupported(error);
        return 3;
    }

    eng::EngineConfig config;
    config.assetsDir = "/assets";
    config.seed = options.seed.value_or(clockSeed());
    config.platform = options.platform;
    game->engine = std::make_unique<eng::Engine>(config);
    eng::Engine& engine = *game->engine;
    if (!engine.resources().checkAssetsDir()) return 2;
    if (auto fault = validateTables(engine.resources())) {
        eng::log::errorf("cannot start: %s", fault->c_str());
        return 2;
    }
    engine.setPrefs(openPrefs(*game));

    engine.addSystem<eng::PhysicsWorld>();
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Device);
    game->window->attach(engine);
    engine.setHost(std::make_unique<eng::web::PageHost>());
    game->renderer = &engine.addSystem<eng::GlRenderer>();
    if (!game->renderer->ok()) {
        eng::web::showUnsupported(game->renderer->error());
        return 3;
    }
    // Friends' pictures, through the page's fetch.
    engine.addSystem<eng::WebImageDownloads>();
    registerScenes(engine);

    game->events = std::make_unique<GameEventLog>(std::cout);
    game->events->install();
    game->parties = OutsideParties::start(options, engine, true, std::cerr);
    if (!game->parties) return 2;

    const std::string first = options.scene.empty() ? engine.sceneNames().front() : options.scene;
    if (!engine.hasScene(first)) {
        eng::log::errorf("no scene named \"%s\"", first.c_str());
        return 2;
    }
    eng::log::infof("%s %s in the browser: seed %llu, saved progress in %s", gameTitle(),
                    gameVersion(), static_cast<unsigned long long>(config.seed),
                    engine.prefs().location().c_str());
    startInScene(engine, first);

    // The page lives on after main() returns; the game with it.
    g_game = game.release();
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return start(argc, argv);
    } catch (const std::exception& e) {
        eng::log::errorf("cannot start: %s", e.what());
        eng::web::showUnsupported(std::string("the game could not start: ") + e.what());
        return 1;
    }
}
