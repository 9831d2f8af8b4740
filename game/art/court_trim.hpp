#pragma once
// The pads of the court (front bumper, back wall) wear the trim colour of the court in
// use: each frame this copies one material slot of the ramp's renderer (the game
// controller sets the ramp's two ground materials from the ball in use) into a slot of
// its own object's renderer. Assigning a shared material allocates nothing.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace eng {
class MeshRenderer;
}

namespace hoop::art {

class WearCourtTrim : public eng::Component {
public:
    eng::Ref<eng::MeshRenderer> court;
    int courtSlot = 1;  // the trim
    int slot = 0;       // of this object's renderer

    void LateUpdate() override;
};

}  // namespace hoop::art
