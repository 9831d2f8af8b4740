#pragma once
// The game controller of the game scene: one game from the countdown to game over.
// (Declared early so the long-lived services can tell whether a game is running; the
// game logic fills this class in.)
#include "engine/core/component.hpp"

namespace hoop {

class TalGameController : public eng::Component {
public:
    // The controller of the loaded game scene; none when no game scene is loaded.
    static inline TalGameController* data = nullptr;

    void Awake() override { data = this; }
    void OnDestroy() override {
        if (data == this) data = nullptr;
    }
};

}  // namespace hoop
