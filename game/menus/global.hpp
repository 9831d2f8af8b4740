#pragma once
// A class-wide object "Global" that outlives every scene, with a second set of the
// long-lived services on it (music, effects, configuration, in that order). It is set up
// the first time a Global component is created or Global::Instance() is asked; no scene
// of the game carries one, so it never runs in play. Those services have none of the
// clips, outputs or materials that the start-up scene's services get from the scene,
// and each becomes its class-wide reference when created.
#include "engine/core/component.hpp"

namespace eng {
class Engine;
}

namespace hoop {

class Global : public eng::Component {
public:
    // The Global component of the object "Global"; none before the set-up.
    static inline Global* instance = nullptr;
    static constexpr const char* kObjectName = "Global";

    // instance, after the set-up (run here if it has not run yet).
    static Global& Instance(eng::Engine& engine);

    void Awake() override;
    void Start() override;  // writes "Start" to the debug log
    void OnDestroy() override;
    void DoSomeThings();  // writes "DoSomeThings" to the debug log

private:
    static void SetUp(eng::Engine& engine);
    static inline bool settingUp_ = false;
};

}  // namespace hoop
