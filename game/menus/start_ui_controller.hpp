#pragma once
// The start menu's controller, as far as the native host bridge needs it: the class-wide
// reference the bridge reaches the menu through, and the two social dialogs it opens when
// the host reports a log-in. The rest of the menu (its buttons, the settings panel, the
// adverts and music it starts) comes with the start menu itself.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace hoop {

class StartUIController : public eng::Component {
public:
    // The start menu; set in Awake, cleared in OnDestroy (none outside the menu).
    static inline StartUIController* s_instance = nullptr;

    eng::Ref<eng::Object> googleLayer;    // the Google dialog
    eng::Ref<eng::Object> facebookLayer;  // the Facebook dialog

    void Awake() override;
    void OnDestroy() override;

    // Open the dialogs (activate their objects).
    void ShowGoogleDialog();
    void ShowFacebookDialog();
};

}  // namespace hoop
