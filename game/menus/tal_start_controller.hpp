#pragma once
// The start-up scene's controller: keeps the persistent object (the long-lived
// services) across scene loads and, half a second after the scene starts, moves on to the
// start menu.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/routine/routine.hpp"

namespace hoop {

class TalStartController : public eng::Component {
public:
    eng::Ref<eng::Object> gameController;  // the persistent object

    void Start() override;

private:
    eng::Routine WaitFun();
};

}  // namespace hoop
