/*
 * Dumps the game's code-painted pictures to disk by calling the paint functions in turn and
 * handing each result to one local helper that writes a PNG. The folder is made first, and nothing
 * is painted if that fails. A picture that cannot be written does not stop the run: the rest are
 * still tried, and the failure shows in the messages and the exit code.
 */
#include "app/art_command.hpp"

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <system_error>

#include "engine/render/gl/png_writer.hpp"
#include "game/art/backdrops.hpp"
#include "game/art/ball_looks.hpp"
#include "game/art/ball_texture.hpp"
#include "game/art/court_looks.hpp"
#include "game/art/court_textures.hpp"
#include "game/art/floor_textures.hpp"
#include "game/art/hint_art.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/rank_art.hpp"
#include "game/art/ui_theme.hpp"

namespace hoop::app {

namespace fs = std::filesystem;

int runArtCommand(const std::string& dir, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        err << "hooprush art: cannot make the folder " << dir << ": " << ec.message() << "\n";
        return 1;
    }
    int written = 0;
    bool ok = true;
    // A null picture is reported like a failed write; it is tested first because the call after it
    // dereferences the pointer. With dir "out", the name "net" becomes out/net.png.
    auto write = [&](const std::string& name, const std::shared_ptr<eng::Texture>& picture) {
        const fs::path file = fs::path(dir) / (name + ".png");
        if (!picture || !eng::render::writePng(file.string(), picture->width(), picture->height(),
                                               picture->pixels())) {
            err << "hooprush art: cannot write " << file.string() << "\n";
            ok = false;
            return;
        }
        ++written;
    };

    for (const art::BallLook& look : art::ballLooks())
        write(look.name, art::paintBallTexture(look));
    // Court looks may share a floor or a backdrop: insert().second is true only for a name not
    // seen before, so a shared one is painted and counted once.
    std::set<std::string> floors, backdrops;
    for (const art::CourtLook& look : art::courtLooks()) {
        if (floors.insert(art::floorPatternName(look.floor)).second)
            write(std::string("floor-") + art::floorPatternName(look.floor),
                  art::paintFloorTexture(look.floor));
        if (backdrops.insert(look.backdropName).second)
            write(std::string("backdrop-") + look.backdropName, art::paintBackdrop(look));
    }
    write("backboard", art::paintBackboard(art::BoardFace{}));
    write("net", art::paintNet());
    write("interface-atlas", art::uiAtlas());
    write("menu-art", art::menuArt().texture);
    write("leaderboard", art::rankArt().texture);  // the medals and the default head
    write("first-throw-hint", art::paintHintTexture());

    out << "hooprush art: " << written << " pictures in " << dir << "\n";
    return ok ? 0 : 1;
}

}  // namespace hoop::app
