#pragma once
// The operations the scenes' buttons and sliders are bound to: replay, back to the
// menu, the music and sound-effects switches, closing a dialog, the plain click and the
// get-more-coins video. No state; it does nothing when its scene starts.
#include "engine/core/component.hpp"

namespace eng {
class Object;
}

namespace hoop {

// A slider's value as a switch: truncated toward zero (0 .. <1 off, 1 .. <2 on, 2 and
// more their whole part, which reads as off). NaN counts as 0; values beyond the 32-bit
// range saturate.
int sliderToSwitch(float value);

class TalUIManager : public eng::Component {
public:
    // Click, the game speed back, reload the active scene.
    void ReplayBtnCallfun();
    // Hide the banner, click, load "StartScene" (the time scale is left to the menu).
    void MenuBtnCallfun();
    // Click; then the music switch from the slider's value (stored, music paused or
    // resumed) unless it already holds that value.
    void MusicSetting(float val);
    // The same for the sound effects.
    void EffectSetting(float val);
    // Click; deactivate `obj`.
    void closeDialog(eng::Object* obj);
    void ButtonClick();
    // Click; a rewarded video for 50 coins (type 1), not asking whether one is ready.
    void GetMoreCoinButtonClick();

    static constexpr int kMoreCoins = 50;
};

}  // namespace hoop
