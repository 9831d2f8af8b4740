#pragma once
// The game-over panel. The game controller opens it when the game ends: it pauses the
// game, records a new best score (a tie counts), shows the game's statistics and the
// coin reward of the last cleared stage, and slides in. Its double-up button asks for a
// rewarded video that pays that reward once more (type 3); without a ready video it
// shows "Videos not available!" in a message dialog. The replay and menu buttons belong
// to the interface manager (TalUIManager).
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/prefab.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class TalOverLayer : public eng::Component {
public:
    eng::Ref<eng::Text> scoreText;
    eng::Ref<eng::Text> bestText;
    eng::Ref<eng::Text> stageText;
    eng::Ref<eng::Text> totalText;       // throws
    eng::Ref<eng::Text> fieldGoalText;   // baskets
    eng::Ref<eng::Text> cleanShotsText;  // baskets without touching the ring
    eng::Ref<eng::Text> percentText;
    eng::Ref<eng::Text> rewarText;      // the coin reward, doubled after a double-up
    eng::Ref<eng::Image> recoredImage;  // the new-record mark, hidden in the scene
    eng::Ref<eng::Button> doubleBtn;
    eng::Prefab dialogTemplate;  // a message dialog (MessageDialog on its root)
    eng::Ref<eng::Image> bg;     // slides in

    // The game-over panel of the loaded game scene; set in Awake (no later than its first
    // opening), cleared in OnDestroy. The bridge delivers the double-up through it.
    static inline TalOverLayer* bop = nullptr;

    static constexpr eng::Vec3 kParkedPosition{0, 834, 0};
    static constexpr const char* kNoVideoMessage = "Videos not available!";

    void DoubleUpBtnCallback();
    void ShowMessage();
    // rewarText = the stored reward + count (the bridge has added count coins already).
    void DoubleUpReward(int count);

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    eng::TweenId slide_ = 0;
};

}  // namespace hoop
