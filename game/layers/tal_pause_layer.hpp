#pragma once
// The pause panel: pauses the game while it is open (time scale 0) and restores the game
// speed when it closes. Its continue button puts the game back into play.
#include "engine/core/component.hpp"

namespace hoop {

class TalPauseLayer : public eng::Component {
public:
    // State Status_Normal, then the panel closes (which resumes the game).
    void ContinueGame();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hoop
