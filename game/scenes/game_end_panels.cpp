#include <string>

#include "engine/core/engine.hpp"
#include "engine/ui/ui_builder.hpp"
#include "game/art/ui_theme.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/scenes/game_panels.hpp"
#include "game/scenes/game_scene.hpp"

namespace hoop {

namespace ui = eng::ui;

// The relive offer and the game-over panel get their behaviour with the adverts work;
// until then they are plain panels the controller opens.
void buildEndOfGamePanels(eng::Canvas& canvas, TalGameController& controller) {
    const art::UiTheme& theme = art::uiTheme(canvas.engine());
    auto plain = [&](const char* name, float parkedY, const char* title) -> eng::Object& {
        auto& panel = ui::createPanel(canvas, name);
        auto& bg = panelBackground(panel, {0, parkedY, 0}, {900, 1100});
        auto& t = ui::createText(bg, "Title", {.anchors = ui::Anchors::top(), .position = {0, -120}, .size = {800, 120}}, title,
                                 theme.type.title);
        t.color = theme.accent;
        panel.object().setActive(false);
        return panel.object();
    };
    controller.reliveLayer = &plain(names::kRelivePanel, 640, "EXTRA TIME?");
    controller.overLayer = &plain(names::kOverPanel, 834, "GAME OVER");
}

}  // namespace hoop
