#pragma once
// The start-up scene: the persistent object with the long-lived services (configuration,
// effects, music), which survives every scene load.
namespace eng {
class Engine;
class Object;
}  // namespace eng

namespace hoop {

inline constexpr const char* kStartupScene = "Startup";
inline constexpr const char* kPersistentObjectName = "GameController";

void buildStartupScene(eng::Engine& engine);
// The persistent object and its services, as the start-up scene makes them; scene tests
// that start elsewhere call it themselves.
eng::Object& buildPersistentServices(eng::Engine& engine);

}  // namespace hoop
