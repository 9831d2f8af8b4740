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
}  // namespace names

}  // namespace hoop
