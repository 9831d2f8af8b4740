#pragma once
// The loading scene's controller: a second after the scene starts it loads "GameScene"
// in the background and waits for the switch. No operation of the game opens the
// loading scene; `--scene Loading` does.
#include "engine/core/component.hpp"
#include "engine/routine/routine.hpp"

namespace hoop {

class TalLoadingController : public eng::Component {
public:
    void Start() override;

private:
    eng::Routine LoadingScene();
};

}  // namespace hoop
