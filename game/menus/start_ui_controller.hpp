#pragma once
// The start menu's controller. When the menu starts it asks for a rewarded video and a
// banner (hidden at once: the menu shows none), sets the game speed and starts the menu
// track when music is on. Every frame the phone's back key (Android only) sends the app
// to the background; the menu stays. Its buttons' operations are below: click means the
// effects player's button sound, bridge means GameSDKManager::s_instance, whose
// requests to the host only log here.
//
// The social dialogs open when the bridge reports a log-in (through s_instance, which
// is none outside the menu: a log-in message then only sets the bridge's flag).
#include <string>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/object.hpp"

namespace hoop {

class StartUIController : public eng::Component {
public:
    // The start menu; set in Awake, cleared in OnDestroy (none outside the menu).
    static inline StartUIController* s_instance = nullptr;
    // The maker's page in the app store, opened by the more-games button.
    static constexpr const char* kDeveloperPage =
        "https://play.google.com/store/apps/developer?id=Hoop+Rush+Games";

    eng::Ref<eng::Object> settingLayer;   // the settings panel
    eng::Ref<eng::Object> googleLayer;    // the Google dialog
    eng::Ref<eng::Object> facebookLayer;  // the Facebook dialog
    // Where more games leads; only http and https addresses are opened.
    std::string moreGamesUrl = kDeveloperPage;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void playBtnCallback();      // click, load "GameScene"
    void ballsBtnCallback();     // click, load "BallScene"
    void moreGameBtnCallback();  // open moreGamesUrl (no click)
    void spinBtnCallback();      // click
    void settingBtnCallback();   // click, open the settings panel
    void shareBtnCallback();     // click, bridge GoogleShare
    void likeBtnCallback();      // click, bridge GoogleLike
    void rankBtnCallback();      // click, bridge GoogleLB
    // Click; the dialog when logged in, else the bridge's log-in request.
    void GoogleLoginBtnCallback();
    void FacebookBtnCallback();
    // Open the dialogs (activate their objects).
    void ShowGoogleDialog();
    void ShowFacebookDialog();

    // Whether `url` may be handed to the system's opener: http:// or https:// followed
    // by a host, and no white space or control characters anywhere.
    static bool isWebAddress(std::string_view url);
};

}  // namespace hoop
