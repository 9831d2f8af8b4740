/*
 * Button and slider callbacks that play the click and then act on the engine, the stored settings
 * or the adverts. The two switch handlers share one path: the slider's float becomes an int, is
 * compared with the stored switch and, when it differs, is saved and passed on to the matching
 * player. The services are looked up at each call, and a step whose service is absent is skipped.
 */
#include "game/layers/tal_ui_manager.hpp"

#include <cmath>
#include <limits>

#include "engine/core/engine.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {

constexpr const char* kStartScene = "StartScene";

void click() {
    if (TalSoundController::data) TalSoundController::data->playButton();
}

}  // namespace

int sliderToSwitch(float value) {
    // Converting NaN or an out-of-range float to int is undefined; sliders never give
    // those, code might.
    if (std::isnan(value)) return 0;
    // 2147483648.0f is exactly 2^31. The largest int, 2147483647, has no exact float, so the test
    // is made against the next value up.
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);  // truncates toward zero
}

void TalUIManager::ReplayBtnCallfun() {
    click();
    TalGameConfig* config = TalGameConfig::s_Instance;
    // Set before the load, so that the reloaded scene does not inherit a stopped or changed speed.
    engine().time().setTimeScale(config ? config->gameTimeScale : 1.0f);
    engine().loadScene(engine().activeSceneName());
}

void TalUIManager::MenuBtnCallfun() {
    GoolgeAdmob::HideBanner();
    click();
    engine().loadScene(kStartScene);
}

void TalUIManager::MusicSetting(float val) {
    click();
    const int n = sliderToSwitch(val);
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config) return;
    // A value of 2.5 becomes 2, which equals neither 0 nor 1, so it gets past this test, is saved
    // as 2 and pauses the music.
    if (n == (config->IsBMGOn() ? 1 : 0)) return;
    config->SaveBMGPrefs(n);
    if (TalBmgController* music = TalBmgController::s_Instance) {
        if (n == 1)
            music->Resume();
        else
            music->Pause();
    }
}

void TalUIManager::EffectSetting(float val) {
    click();  // requested before the switch changes, so it sounds with the old setting
    const int n = sliderToSwitch(val);
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config) return;
    if (n == (config->IsAudioOn() ? 1 : 0)) return;
    config->SaveAudioPrefs(n);
    if (TalSoundController* sound = TalSoundController::data) {
        if (n == 1)
            sound->Resume();
        else
            sound->Pause();
    }
}

void TalUIManager::closeDialog(eng::Object* obj) {
    click();
    if (obj) obj->setActive(false);
}

void TalUIManager::ButtonClick() {
    click();
}

void TalUIManager::GetMoreCoinButtonClick() {
    click();
    GoolgeAdmob::ShowVideo(reward_type::kCoins, kMoreCoins);
}

}  // namespace hoop
