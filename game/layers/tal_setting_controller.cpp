#include "game/layers/tal_setting_controller.hpp"

#include "engine/core/engine.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {

void TalSettingController::Start() {
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (!config) return;
    // Through the sliders' own setter: a change calls the value-change handlers, which
    // (finding the switch already there) only click.
    if (musicBar) musicBar->setValue(config->IsBMGOn() ? 1.0f : 0.0f);
    if (audioBar) audioBar->setValue(config->IsAudioOn() ? 1.0f : 0.0f);
}

void TalSettingController::OnEnable() {
    GameSDKManager* bridge = GameSDKManager::s_instance;
    if (!bridge) return;
    const eng::ScreenSize screen = engine().screen();
    float top = 0;
    if (rect) {
        eng::Rect r = rect->worldRect();
        top = static_cast<float>(screen.height) - (r.y + r.height);
    }
    bridge->ShowNativeAds(screen.width, top);
}

void TalSettingController::OnDisable() {
    if (GameSDKManager::s_instance) GameSDKManager::s_instance->HideNativeAds();
}

}  // namespace hoop
