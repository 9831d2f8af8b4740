#pragma once
// "GameScene": one game. The court (a ramp that brings every ball back to the front
// wall), the sliding basket with its ring, board, pole, net and the two trigger volumes,
// the camera, the ball template, the HUD and the overlay panels, wired to the game
// controller and the swipe control.
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace hoop {

inline constexpr const char* kGameScene = "GameScene";

void buildGameScene(eng::Engine& engine);
// Only what a ball meets: the court, the basket (ring, board, pole, net, triggers) and the
// camera, undressed; for tests and tools that throw balls without a game.
void buildCourtForPhysics(eng::Engine& engine);

// Names of the scene's objects that tests and tools look up.
namespace names {
inline constexpr const char* kController = "GameController";
inline constexpr const char* kBasket = "Basket";
inline constexpr const char* kRing = "Ring";
inline constexpr const char* kNet = "Net";
inline constexpr const char* kCountDownPanel = "CountDownLayer";
inline constexpr const char* kPassPanel = "PassLayer";
inline constexpr const char* kRelivePanel = "ReliveLayer";
inline constexpr const char* kOverPanel = "OverLayer";
inline constexpr const char* kBridge = "GameSDKManager";
inline constexpr const char* kInterface = "GameUI";  // TalUIManager and GameUIController
inline constexpr const char* kPauseButton = "PauseButton";
inline constexpr const char* kPausePanel = "PauseLayer";
inline constexpr const char* kPauseContinue = "PauseContinue";
inline constexpr const char* kPauseReplay = "PauseReplay";
inline constexpr const char* kPauseMenu = "PauseMenu";
inline constexpr const char* kMusicSwitch = "MusicSwitch";
inline constexpr const char* kEffectsSwitch = "EffectsSwitch";
inline constexpr const char* kControlsSwitch = "ControlsSwitch";  // 0 swipe, 1 hold to throw
inline constexpr const char* kMoreCoinsButton = "MoreCoins";
inline constexpr const char* kReliveButton = "ReliveButton";
inline constexpr const char* kReliveClose = "ReliveClose";
inline constexpr const char* kDoubleUpButton = "DoubleUp";
inline constexpr const char* kOverReplay = "OverReplay";
inline constexpr const char* kOverMenu = "OverMenu";
}  // namespace names

}  // namespace hoop
