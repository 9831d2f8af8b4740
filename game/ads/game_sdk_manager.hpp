#pragma once
// The bridge between the game and the phone's native host (the Android activity that
// carries the game and provides log-ins, likes, sharing, leaderboards, friends' scores,
// native ads and an offer wall).
//
// Game to host: one operation per request, all empty here: each only writes what it
// would have asked as one debug line ("host request: googleUploadLB(120, 0)"), since the
// desktop has no host to ask. NuvoCallAndroid is the one generic path into the host's
// activity; nothing in the game calls it.
//
// Host to game: named text messages delivered to the bridge's object ("GameSDKManager",
// names::kBridge) through Component::OnMessage; on the desktop they come from the host
// line protocol (`--host FILE|-`, host/desktop/). They set the log-in flags, grant coins,
// a relive or a double-up, and fill the friends' scores list:
//
//   GameSDKManager OnMessageOfferReward 25
//   GameSDKManager OnMessageFacebookGetScore
//   [{"data":[{"user":{"id":"7","name":"Ann"},"score":40}]}]
//
// Integer payloads: optional white space around, an optional sign, digits, within 32 bits;
// anything else counts as 0. JSON payloads: the root's first child is the envelope.
//
// One bridge per scene that needs it (both the start-up scene and the game scene carry
// one); the newest is s_instance, cleared when that one is destroyed. Main loop only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "game/ads/facebook_user_info.hpp"
#include "host/host_requests.hpp"

namespace hoop {

class GameSDKManager : public eng::Component {
public:
    // The newest bridge; none once it is destroyed (so no one calls a bridge of a scene
    // that is gone).
    static inline GameSDKManager* s_instance = nullptr;
    // The host's player class, whose static current-activity field NuvoCallAndroid calls.
    static constexpr const char* ANDROID_CLASS = "com.hooprush.game.HoopRushPlayerActivity";

    // The friends and their scores, in the order of the last scores message (the
    // leaderboard sorts it in place).
    std::vector<FacebookUserInfo> facebookRankList;
    bool isFacebookLogin = false;
    bool isGoogleLogin = false;
    bool hasVideo = false;  // the last answer about a ready rewarded video

    void Awake() override;
    void OnDestroy() override;
    // The back key on Android: hide the banner, back to the start menu.
    void Update() override;
    // The host's messages (the OnMessage... operations below), by name.
    bool OnMessage(std::string_view name, std::string_view payload) override;

    // ---- queries
    // Whether the shared rewarded video is loaded (false before any was requested).
    bool HasVideo();
    bool GetGoogleLoginStatus() const { return isGoogleLogin; }
    bool GetFacebookLoginStatus() const { return isFacebookLogin; }
    std::vector<FacebookUserInfo>& GetFacebookRankList() { return facebookRankList; }

    // ---- game to host: empty operations (one debug line each)
    void ShowBanner(bool isShow);
    void ShowBannerToTop(bool isTop);
    void ShowPauseInterstitial();
    void ShowNativeAds(int w, float posY);
    void HideNativeAds();
    void ShowOffer();
    void ShowMore();
    void ExitGame();
    void CheckHasVideo();
    void GoogleLogin();
    void GoogleLike();
    void GoogleShare();
    void GoogleLB();
    void googleUploadLB(int data, int index);
    void FacebookLogin();
    void FacebookShare();
    void FacebookUpload(int data);
    void FacebookInvite();
    void FacebookGetFriendsScore();
    void FacebookGetUserInfo(std::string_view id);
    void FacebookLike();

    // Calls `method` of the host's current activity with `args`. Off Android it does
    // nothing but say so in the debug log. On the desktop's Android emulation the
    // activity is the desktop host: the call is written to the debug log ("host request:
    // activity.<method>(...)"), and "moveTaskToBack" also sends the window to the
    // background through the engine's platform host.
    template <class... Args>
    void NuvoCallAndroid(std::string_view method, const Args&... args) {
        callActivity(method, host::hostArgs(args...));
    }

    // ---- host to game
    void OnMessageGoogleLogin(std::string_view payload);
    void OnMessageFacebookLogin(std::string_view payload);
    void OnMessageCheckVideo(std::string_view payload);
    void OnMessageOfferReward(std::string_view payload);
    void OnMessageVideoReward(std::string_view payload);
    void OnMessageVideoRelive(std::string_view payload);
    void OnMessageVideoDoubleUp(std::string_view payload);
    void OnMessageFacebookGetScore(std::string_view payload);
    void OnMessageFacebookGetUserInfo(std::string_view payload);

    // An integer payload: 32-bit decimal with optional surrounding white space and sign;
    // anything else is 0.
    static int payloadInt(std::string_view payload);

private:
    void callActivity(std::string_view method, const std::string& args);
    void addCoins(int amount);
};

}  // namespace hoop
