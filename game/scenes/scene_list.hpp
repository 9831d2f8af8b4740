#pragma once
// The scenes of the build, in build order (the first one starts the game), and how the
// app starts in one of them.
#include <string_view>

namespace eng {
class Engine;
}

namespace hoop {

// Registers every scene; each load then writes a `scene` event to the event log.
void registerScenes(eng::Engine& engine);

// Starts in `name` right now. The start-up scene starts as the build does; any other
// scene finds the long-lived services the start-up scene would have made, and the game
// speed the start menu sets. False (nothing loaded) when the build has no such scene.
bool startInScene(eng::Engine& engine, std::string_view name);

}  // namespace hoop
