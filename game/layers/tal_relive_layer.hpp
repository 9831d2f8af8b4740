#pragma once
// The relive offer. The game controller opens it when a stage's clock runs out short of
// the target while the game's relive allowance lasts and a rewarded video is ready. It
// pauses the game, offers extra seconds for a video (30, then 20, then 10: the three
// relives of a game) and runs a bar that empties over `delayTime` real seconds. The
// relive button asks for the video (type 2, the seconds as the value); the close button,
// or the bar running out, ends the game. The video's reward reaches the controller's
// Relive(seconds) through the bridge, which closes the panel and restarts the clock.
#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace hoop {

class TalReliveLayer : public eng::Component {
public:
    eng::Ref<eng::Image> bg;           // slides in
    eng::Ref<eng::Image> progressBar;  // a filled image: 1 full .. 0 empty
    float delayTime = 5;               // real seconds the bar takes to run out
    float currentTime = 0;             // real seconds since the bar started
    bool countDown = false;            // the bar is running
    std::int32_t releiveTime = 30;     // the largest grant; the others are derived
    eng::Ref<eng::Text> releiveSecText;
    eng::Ref<eng::Text> releiveInsText;

    // Where the background waits between openings.
    static constexpr eng::Vec3 kParkedPosition{0, 640, 0};

    void ReliveBtnCallback();
    void CloseBtnCallback();
    // Closes the panel and ends the game.
    void GameOver();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    eng::TweenId slide_ = 0;
};

}  // namespace hoop
