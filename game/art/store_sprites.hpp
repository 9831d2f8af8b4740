#pragma once
// The few interface pictures only the ball store uses, beside the shared interface atlas
// (ui_theme.hpp): the selection frame around an item and the in-use badge. Painted once
// per process, when the store first opens.
#include <memory>

#include "engine/render/sprite.hpp"

namespace hoop::art {

struct StoreSprites {
    std::shared_ptr<eng::Sprite> selectFrame;  // nine-sliced glowing yellow frame
    std::shared_ptr<eng::Sprite> inUseBadge;   // nine-sliced green pill with a check at its left
};

const StoreSprites& storeSprites();

}  // namespace hoop::art
