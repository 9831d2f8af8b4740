#pragma once
// The developer overlay: plays the phone's native host by hand. F1 (the engine's
// developer overlay key) shows or hides a small panel whose rows send a host message to
// the bridge (the object "GameSDKManager"), exactly as a host line would:
//
//   Google log-in        OnMessageGoogleLogin true
//   Facebook log-in      OnMessageFacebookLogin true
//   Offer-wall reward    OnMessageOfferReward 25
//   Check video          OnMessageCheckVideo true
//
// A press on a row sends it (the press also reaches the game under it). Headless, the
// same is reached through the host line protocol, addressed to this object:
//
//   DevOverlay Toggle
//   DevOverlay Send offer-reward        (google-login, facebook-login, offer-reward, check-video)
#include <array>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/platform.hpp"

namespace eng {
class Painter2D;
}

namespace hoop::app {

class DevOverlay : public eng::Component {
public:
    static constexpr const char* kObjectName = "DevOverlay";
    static constexpr int kDrawOrder = 1000;  // over everything, the ads included

    struct Action {
        std::string_view key;
        std::string_view label;
        std::string_view message;
        std::string_view payload;
    };
    static constexpr std::array<Action, 4> kActions{{
        {"google-login", "Google log-in", "OnMessageGoogleLogin", "true"},
        {"facebook-login", "Facebook log-in", "OnMessageFacebookLogin", "true"},
        {"offer-reward", "Offer-wall reward: 25 coins", "OnMessageOfferReward", "25"},
        {"check-video", "Check video: true", "OnMessageCheckVideo", "true"},
    }};

    bool visible = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // "Toggle"; "Send" with an action's key.
    bool OnMessage(std::string_view name, std::string_view payload) override;

    // Sends the action with this key to the bridge; false for an unknown key or when the
    // scene has no bridge (a warning says so).
    bool send(std::string_view key);
    // Where row `index` is drawn and pressed, in pixels (lower-left origin).
    static eng::Rect rowRect(int index, eng::ScreenSize size);

private:
    void paint(eng::Painter2D& painter) const;
    int drawer_ = 0;
};

}  // namespace hoop::app
