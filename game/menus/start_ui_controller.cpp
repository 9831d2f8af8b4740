#include "game/menus/start_ui_controller.hpp"

namespace hoop {

void StartUIController::Awake() {
    s_instance = this;
}

void StartUIController::OnDestroy() {
    if (s_instance == this) s_instance = nullptr;
}

void StartUIController::ShowGoogleDialog() {
    if (googleLayer) googleLayer->setActive(true);
}

void StartUIController::ShowFacebookDialog() {
    if (facebookLayer) facebookLayer->setActive(true);
}

}  // namespace hoop
