#include "game/scenes/paint_ahead.hpp"

#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/scene_art.hpp"
#include "game/art/ui_theme.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

int paintAheadForStart() {
    int started = art::paintAhead(art::menuArt().texture.get()) ? 1 : 0;
    return started + (art::paintAhead(art::uiAtlas().get()) ? 1 : 0);
}

int paintAheadForDisplay() {
    int started = 0;
    auto ahead = [&](const eng::Texture* t) { started += art::paintAhead(t) ? 1 : 0; };
    ahead(art::uiAtlas().get());
    if (TalGameConfig* config = TalGameConfig::s_Instance) {
        if (const auto& ball = config->GetBallMaterial()) ahead(ball->mainTexture.get());
        for (const auto& ground : config->GetGroundMaterials())
            if (ground) ahead(ground->mainTexture.get());
        if (const auto& backdrop = config->GetGameBackground()) ahead(backdrop->texture().get());
    }
    return started + art::paintCourtAhead();
}

}  // namespace hoop
