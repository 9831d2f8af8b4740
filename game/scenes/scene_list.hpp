#pragma once
// The scenes of the build, in build order (the first one starts the game).
namespace eng {
class Engine;
}

namespace hoop {

void registerScenes(eng::Engine& engine);

}  // namespace hoop
