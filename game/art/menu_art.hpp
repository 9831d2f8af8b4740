#pragma once
// The start menu's own pictures: the lettered title, the backdrop behind the menu and
// the icons of its buttons (settings, the two log-ins, share, like, spin, more games).
// Two lazy textures (the backdrop, stretched over the screen, apart from the rest, which
// is painted at the interface's scale: picture_scale.hpp), painted the first time a menu
// is drawn (or ahead on a worker), once per process, so the game scene's start-up pays
// nothing for them.
#include <memory>

#include "engine/render/sprite.hpp"
#include "engine/render/texture.hpp"

namespace eng {
class Engine;
}

namespace hoop::art {

struct MenuArt {
    std::shared_ptr<eng::Texture> texture;
    std::shared_ptr<eng::Sprite> titleHoop, titleRush;  // the two words of the title
    std::shared_ptr<eng::Sprite> backdrop;              // fills the portrait screen
    std::shared_ptr<eng::Sprite> iconSettings, iconGoogle, iconFacebook, iconShare, iconLike,
        iconSpin, iconMore;
};

// The menu's pictures (made on first use, shared by every engine of the process).
const MenuArt& menuArt();

}  // namespace hoop::art
