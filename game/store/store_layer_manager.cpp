/*
 * Runs the store screen around the list of balls. Start adjusts the banner and music, Update turns
 * the preview ball, and UpdateBall, ShowMessage and BackBtnCallback answer requests through
 * s_instance or a control. The configuration, sound and ad manager instances are tested before
 * use, so a scene without them still runs.
 */
#include "game/store/store_layer_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/renderers.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/menus/message_dialog.hpp"
#include "game/sound/tal_bmg_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace {
constexpr const char* kStartScene = "StartScene";
}

void StoreLayerManager::Awake() {
    s_instance = this;
}

void StoreLayerManager::OnDestroy() {
    // Cleared only if it still points here, so a newer instance that has already registered stays
    // reachable.
    if (s_instance == this) s_instance = nullptr;
}

void StoreLayerManager::Start() {
    if (GameSDKManager::s_instance) GameSDKManager::s_instance->ShowBannerToTop(false);
    TalGameConfig* config = TalGameConfig::s_Instance;
    if (TalBmgController::s_Instance && config && config->IsBMGOn())
        TalBmgController::s_Instance->PlayOutGame();
}

void StoreLayerManager::Update() {
    if (eng::Object* b = ball.get())
        b->transform().rotate({kTurnDegreesPerSecond * engine().time().deltaTime(), 0, 0},
                              eng::Space::Self);
}

void StoreLayerManager::UpdateBall(int id) {
    TalGameConfig* config = TalGameConfig::s_Instance;
    eng::Object* b = ball.get();
    auto* look = b ? b->getComponent<eng::MeshRenderer>() : nullptr;
    if (!config || !look || config->ballMaterials.empty()) return;
    const auto& materials = config->ballMaterials;
    // Ids start at 1, so ball 3 uses materials[2]. For id 0 the index wraps to a huge value, which
    // the checks below reject before it is used.
    size_t index = static_cast<size_t>(id - 1);
    if (id < 1 || index >= materials.size() || !materials[index]) {
        if (!warned_)
            eng::log::warningf("store: no material for ball %d; the preview shows ball 1's", id);
        warned_ = true;
        index = 0;
    }
    const auto& m = materials[index];
    if (look->material() != m) look->setMaterial(m);
}

void StoreLayerManager::ShowMessage() {
    if (dialogTemplate) showMessageDialog(object(), dialogTemplate, nullptr);
}

void StoreLayerManager::BackBtnCallback() {
    if (TalSoundController::data) TalSoundController::data->playButton();
    eng::Engine& e = engine();
    if (!e.hasScene(kStartScene)) {
        eng::log::info("store: this build has no start menu; staying in the store");
        return;
    }
    // Hidden only once the scene is known to exist, so staying in the store leaves the banner as
    // it was.
    GoolgeAdmob::HideBanner();
    e.loadScene(kStartScene);
}

}  // namespace hoop
