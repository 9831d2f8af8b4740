#pragma once
// The stage-cleared panel. Opened by the game controller when a stage's clock runs out
// with the target reached: it pays the stage's coins, remembers them as the last stage's
// reward, shows the score, the reward and the next stage's target, and slides in. The
// controller's LevelUp (bound to its continue button) closes it.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class TalPassLayer : public eng::Component {
public:
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::Text> rewardText;
    eng::Ref<eng::Text> targetText;
    eng::Ref<eng::Image> bg;

    // Where the background waits above the screen between openings.
    static constexpr eng::Vec3 kParkedPosition{0, 800, 0};

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::TweenId slide_ = 0;
};

}  // namespace hoop
