#include "game/scenes/paint_ahead.hpp"

#include "engine/render/draw_ahead.hpp"
#include "engine/render/material.hpp"
#include "engine/render/sprite.hpp"
#include "game/art/hint_art.hpp"
#include "game/art/menu_art.hpp"
#include "game/art/paint_cache.hpp"
#include "game/art/scene_art.hpp"
#include "game/art/ui_theme.hpp"
#include "game/config/first_throw.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

int paintAheadForStart() {
    int started = art::paintAhead(art::menuArt().texture.get()) ? 1 : 0;
    started += art::paintAhead(art::menuArt().backdrop->texture().get()) ? 1 : 0;
    return started + (art::paintAhead(art::uiAtlas().get()) ? 1 : 0);
}

int paintAheadForDisplay(eng::Engine& engine) {
    int started = 0;
    eng::DrawAhead& draw = eng::drawAhead(engine);
    auto ahead = [&](const std::shared_ptr<eng::Texture>& t) {
        if (!t) return;
        started += art::paintAhead(t.get()) ? 1 : 0;
        // The list holds the texture; the check looks at it only while it is listed.
        draw.add(t, [raw = t.get()] { return art::pictureReady(raw); });
    };
    ahead(art::uiAtlas());
    if (TalGameConfig* config = TalGameConfig::s_Instance) {
        if (const auto& ball = config->GetBallMaterial()) ahead(ball->mainTexture);
        for (const auto& ground : config->GetGroundMaterials())
            if (ground) ahead(ground->mainTexture);
        if (const auto& backdrop = config->GetGameBackground()) ahead(backdrop->texture());
    }
    for (const auto& t : art::courtPictures())
        ahead(t);
    // A new player's first game shows the hand once the countdown is over: painted then,
    // it would cost that frame.
    if (!firstThrowMade(engine.prefs())) ahead(art::hintArt().texture);
    return started;
}

}  // namespace hoop
