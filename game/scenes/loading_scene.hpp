#pragma once
// The loading scene: only TalLoadingController, which leads into "GameScene". No
// operation of the game opens it; `--scene Loading` does.
namespace eng {
class Engine;
}

namespace hoop {

inline constexpr const char* kLoadingScene = "Loading";

void buildLoadingScene(eng::Engine& engine);

}  // namespace hoop
