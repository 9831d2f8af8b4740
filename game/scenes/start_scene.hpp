#pragma once
// "StartScene": the start menu. The title, the coin counter, the big play button, the
// ball store, settings (the music and sound switches), the social buttons (Google share,
// like and leaderboard; the Google and Facebook log-ins), more games and spin, and the
// two social dialogs that open once the host reports a log-in. Carries a bridge of its
// own, so the host's log-in messages reach the menu.
namespace eng {
class Engine;
}

namespace hoop {

inline constexpr const char* kStartScene = "StartScene";

void buildStartScene(eng::Engine& engine);

// Names of the menu's objects that tests, scripts and the autoplayer look up.
namespace names {
inline constexpr const char* kStartMenu = "StartUI";  // StartUIController
inline constexpr const char* kPlayButton = "PlayButton";
inline constexpr const char* kBallsButton = "BallsButton";
inline constexpr const char* kSettingsButton = "SettingsButton";
inline constexpr const char* kMoreGamesButton = "MoreGamesButton";
inline constexpr const char* kSpinButton = "SpinButton";
inline constexpr const char* kShareButton = "ShareButton";
inline constexpr const char* kLikeButton = "LikeButton";
inline constexpr const char* kRankButton = "RankButton";
inline constexpr const char* kGoogleButton = "GoogleButton";
inline constexpr const char* kFacebookButton = "FacebookButton";
inline constexpr const char* kCoinCounter = "CoinCounter";
inline constexpr const char* kSettingsPanel = "SettingLayer";
inline constexpr const char* kSettingsClose = "SettingClose";
inline constexpr const char* kGoogleDialog = "GoogleLayer";
inline constexpr const char* kFacebookDialog = "FacebookLayer";
inline constexpr const char* kGoogleLike = "GoogleLike";
inline constexpr const char* kGoogleShare = "GoogleShare";
inline constexpr const char* kGoogleRank = "GoogleRank";
inline constexpr const char* kGoogleClose = "GoogleClose";
inline constexpr const char* kFacebookLike = "FacebookLike";
inline constexpr const char* kFacebookShare = "FacebookShare";
inline constexpr const char* kFacebookRank = "FacebookRank";
inline constexpr const char* kFacebookClose = "FacebookClose";
}  // namespace names

}  // namespace hoop
