#pragma once
// What a run that draws asks for first, painted on workers while the game starts up:
// the interface atlas, the ball in use, its court (floor, trim, backdrop) and the
// court's own pictures. Each picture is still painted on first use when nothing asked
// ahead (a headless run paints nothing), and a first use that comes before its worker
// is done waits only for what is left.
//
// Each of them also goes on the engine's DrawAhead list (engine/render/draw_ahead.hpp),
// so the renderer uploads and first draws it during the start-up wait and the start
// menu, once its worker is done, not on the frame after the play button.
//
//   hoop::paintAheadForStart();           // first of all, before the window opens
//   hoop::paintAheadForDisplay(engine);   // once the long-lived services exist

namespace eng {
class Engine;
}

namespace hoop {

// The start menu's own pictures and the interface atlas: they need nothing but their
// looks, so their workers can start before anything else, while the window and the
// engine are made. Returns how many pictures were handed to workers.
int paintAheadForStart();

// Returns how many pictures were handed to workers.
int paintAheadForDisplay(eng::Engine& engine);

}  // namespace hoop
