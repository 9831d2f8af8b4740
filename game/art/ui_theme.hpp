#pragma once
// The look of the game's interface, in one place: the sprites and colours every panel,
// button and label is built with, and the type scale. Scene builders ask for these
// instead of choosing colours themselves, so the whole interface restyles together.
// The sprites are generated once per engine (crisp at the 1080 x 1920 reference).
#include <memory>

#include "engine/core/color.hpp"
#include "engine/io/resources.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"
#include "game/art/palette.hpp"

namespace eng {
class Engine;
}

namespace hoop::art {

struct TypeScale {
    int title = 84;     // panel titles
    int hudValue = 72;  // the HUD's numbers
    int body = 48;      // panel rows
    int caption = 34;   // small labels
    int button = 54;
    int huge = 150;  // READY / GO
};

struct UiTheme : eng::Resource {
    // Every sprite below is a rectangle of this one texture, so a panel with its
    // buttons and icons goes out in few draw calls.
    std::shared_ptr<eng::Texture> atlas;
    std::shared_ptr<eng::Sprite> panel;   // nine-sliced panel background
    std::shared_ptr<eng::Sprite> button;  // nine-sliced, the main action
    std::shared_ptr<eng::Sprite> buttonSecondary;
    std::shared_ptr<eng::Sprite> hudFrame;       // behind each HUD figure
    std::shared_ptr<eng::Sprite> barBackground;  // a progress bar's track
    std::shared_ptr<eng::Sprite> barFill;        // its filled part (a filled image)
    std::shared_ptr<eng::Sprite> knob;           // a slider's handle
    std::shared_ptr<eng::Sprite> pill;           // nine-sliced white bar: a slider's fill
    std::shared_ptr<eng::Sprite> ready;          // the countdown's pictures
    std::shared_ptr<eng::Sprite> go;
    std::shared_ptr<eng::Sprite> iconPause, iconPlay, iconMusic, iconEffects, iconCoin, iconVideo,
        iconHome, iconReplay, iconClose, iconRecord;
    // Colours from the one palette (game/art/palette.hpp, PALETTE.md).
    eng::Color panelTint = eng::Color::white();  // the panel shows its painted colours
    eng::Color text = palette::kUiText;
    eng::Color textDim = palette::kUiTextDim;
    eng::Color accent = palette::kUiYellow;
    eng::Color buttonText = palette::kUiInk;
    eng::Color dimmer = palette::kUiOutline.withAlpha(0.55f);  // full-screen shade behind a panel
    TypeScale type;
};

// The interface atlas: painted once per process, shared by every engine of a run.
std::shared_ptr<eng::Texture> uiAtlas();

// The theme of this engine's game: a resource ("_UI/Theme") made on first use.
const UiTheme& uiTheme(eng::Engine& engine);

}  // namespace hoop::art
