#include "app/picture_bake.hpp"

#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/options.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/prefs.hpp"
#include "engine/physics/physics_world.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/picture_scale.hpp"
#include "game/art/picture_store.hpp"
#include "game/config/table_check.hpp"
#include "game/scenes/paint_ahead.hpp"
#include "game/scenes/scene_list.hpp"
#include "game/scenes/startup_scene.hpp"

namespace hoop::app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kPictureFileEnd = ".pixels";

// The picture files in `dir`, and with `torn` the temporary files a save cut short
// may have left.
std::vector<fs::path> pictureFiles(const fs::path& dir, bool torn) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(kPictureFileEnd) ||
            (torn && name.find(std::string(kPictureFileEnd) + ".tmp-") != std::string::npos))
            files.push_back(it->path());
    }
    return files;
}

}  // namespace

int runPictureBake(const fs::path& dir, const fs::path& assets, std::ostream& out,
                   std::ostream& err) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        err << "hooprush pictures: cannot make the folder " << dir.string() << ": " << ec.message()
            << "\n";
        return 1;
    }
    // Whatever an earlier build left is stale now: its stamp is another binary's.
    for (const fs::path& f : pictureFiles(dir, true))
        fs::remove(f, ec);
    if (art::PictureStore::buildStamp().empty()) {
        out << "hooprush pictures: this binary has no build id to stamp pictures with; "
               "none written\n";
        return 0;
    }

    // Painted by the same calls as a first start, in a folder that starts empty, so
    // every picture those calls ask for is painted and kept there.
    art::keepPicturesIn(dir);
    // The interface's pictures are painted for the window they are shown in: those of a
    // window of the default size.
    const AppOptions defaults;
    art::setInterfaceDrawScale(
        art::interfaceDrawScaleFor(defaults.windowWidth, defaults.windowHeight));
    struct Done {
        ~Done() {
            art::finishPaintingAhead();
            art::keepPicturesIn({});
            art::setInterfaceDrawScale(0);
        }
    } done;
    int asked = paintAheadForStart();

    eng::EngineConfig config;
    config.assetsDir = assets;
    eng::Engine engine(config);
    engine.setFramesSeen(false);
    if (!engine.resources().checkAssetsDir()) return 1;
    if (auto fault = validateTables(engine.resources())) {
        err << "hooprush pictures: " << *fault << "\n";
        return 1;
    }
    // A first start is a new player's: the first ball, its court, the first-throw hand.
    engine.setPrefs(std::make_unique<eng::MemoryPrefStore>());
    engine.addSystem<eng::PhysicsWorld>();
    engine.addSystem<eng::AudioSystem>(eng::AudioMode::Null);
    registerScenes(engine);
    {
        eng::Engine::BuildScope scope(engine);
        buildPersistentServices(engine);
    }
    asked += paintAheadForDisplay(engine);
    art::finishPaintingAhead();

    const size_t written = pictureFiles(dir, false).size();
    if (written != static_cast<size_t>(asked)) {
        err << "hooprush pictures: " << written << " of " << asked << " pictures written in "
            << dir.string() << "\n";
        return 1;
    }
    out << "hooprush pictures: " << written << " pictures in " << dir.string() << "\n";
    return 0;
}

}  // namespace hoop::app
