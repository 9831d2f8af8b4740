#pragma once
// The game scene's interface: the HUD and the overlay panels, each built closed
// (inactive) except the HUD, and wired to the game controller.
#include "engine/core/math.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class TalGameController;

struct Hud {
    eng::Text* stage = nullptr;
    eng::Text* target = nullptr;
    eng::Text* score = nullptr;
    eng::Text* time = nullptr;
};

Hud buildHud(eng::Canvas& canvas);
eng::Object& buildCountDownPanel(eng::Canvas& canvas);
eng::Object& buildPassPanel(eng::Canvas& canvas, TalGameController& controller);

// The end-of-game side: the relive offer, the game-over panel, the pause button and
// panel. Fills the controller's reliveLayer and overLayer.
void buildEndOfGamePanels(eng::Canvas& canvas, TalGameController& controller);

// A panel's background, parked at `parked` (its local position between openings).
eng::Image& panelBackground(eng::RectTransform& panel, eng::Vec3 parked, eng::Vec2 size);

}  // namespace hoop
