/*
 * Carries messages between the game and its native host. Outgoing requests are passed by name,
 * with formatted arguments, to logHostRequest; incoming ones reach OnMessage as a name and a text
 * payload, and it picks the handler. The handlers parse the text and update the log-in and video
 * flags, the coins, an offered relive or facebookRankList, which the leaderboard panel later sorts
 * and shows. Scores have to arrive before pictures, because a picture is attached only to a friend
 * already listed. The other game objects are reached through static pointers that may be null, so
 * they are tested before use.
 */
#include "game/ads/game_sdk_manager.hpp"

#include <algorithm>
#include <array>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "game/ads/goolge_admob.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/gameplay/tal_game_controller.hpp"
#include "game/layers/tal_over_layer.hpp"
#include "game/menus/start_ui_controller.hpp"
#include "game/sound/tal_sound_controller.hpp"

namespace hoop {

namespace json = eng::json;
using host::hostArgs;
using host::logHostRequest;

namespace {

constexpr const char* kStartScene = "StartScene";
// Texts from outside are shown in log lines up to this length.
constexpr int kLogTextBytes = 120;

// Gives the precision for "%.*s", which takes an int and is needed because a string_view has no
// terminating NUL. A text of 300 bytes gives 120, one of 8 bytes gives 8.
int shown(std::string_view s) {
    return static_cast<int>(std::min<size_t>(s.size(), kLogTextBytes));
}

// A string member's content; absent for anything else (a number id is not an id).
std::optional<std::string> textOf(const json::Tree* v) {
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// Except for "(none)", the result points into `buffer`, so it is valid only until that buffer
// changes or goes away. Two texts in one log call need two buffers.
const char* quoted(const std::optional<std::string>& s, std::string& buffer) {
    if (!s) return "(none)";
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on the "a" + b + "c" form.
    buffer.assign(1, '"');
    buffer.append(*s, 0, kLogTextBytes);
    buffer.push_back('"');
    return buffer.c_str();
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameSDKManager::Awake() {
    s_instance = this;
}

void GameSDKManager::OnDestroy() {
    // When a newer bridge has already woken and taken the pointer, destroying the older one must
    // not clear it.
    if (s_instance == this) s_instance = nullptr;
}

void GameSDKManager::Update() {
    eng::Engine& e = engine();
    // Acts on the release of the key, and only on Android; elsewhere escape does nothing here.
    if (e.platform() != eng::RuntimePlatform::Android || !e.input().escapeUp()) return;
    GoolgeAdmob::HideBanner();
    e.loadScene(kStartScene);
}

// Compares the name exactly with each table entry and calls the matching handler. True means the
// name is known, not that the payload was usable: a handler that rejects its payload still counts.
// An unknown name gives false.
bool GameSDKManager::OnMessage(std::string_view name, std::string_view payload) {
    using Handler = void (GameSDKManager::*)(std::string_view);
    struct Entry {
        std::string_view name;
        Handler handler;
    };
    // The size must equal the number of rows. With 10 and nine rows, the last entry would have an
    // empty name and a null handler, and a message with an empty name would call it.
    static constexpr std::array<Entry, 9> kMessages{{
        {"OnMessageGoogleLogin", &GameSDKManager::OnMessageGoogleLogin},
        {"OnMessageFacebookLogin", &GameSDKManager::OnMessageFacebookLogin},
        {"OnMessageCheckVideo", &GameSDKManager::OnMessageCheckVideo},
        {"OnMessageOfferReward", &GameSDKManager::OnMessageOfferReward},
        {"OnMessageVideoReward", &GameSDKManager::OnMessageVideoReward},
        {"OnMessageVideoRelive", &GameSDKManager::OnMessageVideoRelive},
        {"OnMessageVideoDoubleUp", &GameSDKManager::OnMessageVideoDoubleUp},
        {"OnMessageFacebookGetScore", &GameSDKManager::OnMessageFacebookGetScore},
        {"OnMessageFacebookGetUserInfo", &GameSDKManager::OnMessageFacebookGetUserInfo},
    }};
    for (const Entry& m : kMessages)
        if (m.name == name) {
            (this->*m.handler)(payload);
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- queries

bool GameSDKManager::HasVideo() {
    // Worked out afresh from the reward video on each call, so it replaces whatever
    // OnMessageCheckVideo stored from the host.
    hasVideo = false;
    if (GoolgeAdmob::rewardBasedVideo && GoolgeAdmob::rewardBasedVideo->isLoaded()) hasVideo = true;
    return hasVideo;
}

// ---------------------------------------------------------------- game to host

void GameSDKManager::ShowBanner(bool isShow) {
    logHostRequest("ShowBanner", hostArgs(isShow));
}
void GameSDKManager::ShowBannerToTop(bool isTop) {
    logHostRequest("ShowBannerToTop", hostArgs(isTop));
}
void GameSDKManager::ShowPauseInterstitial() {
    logHostRequest("ShowPauseInterstitial");
}
void GameSDKManager::ShowNativeAds(int w, float posY) {
    logHostRequest("ShowNativeAds", hostArgs(w, posY));
}
void GameSDKManager::HideNativeAds() {
    logHostRequest("HideNativeAds");
}
void GameSDKManager::ShowOffer() {
    logHostRequest("ShowOffer");
}
void GameSDKManager::ShowMore() {
    logHostRequest("ShowMore");
}
void GameSDKManager::ExitGame() {
    logHostRequest("ExitGame");
}
void GameSDKManager::CheckHasVideo() {
    logHostRequest("CheckHasVideo");
}
void GameSDKManager::GoogleLogin() {
    logHostRequest("GoogleLogin");
}
void GameSDKManager::GoogleLike() {
    logHostRequest("GoogleLike");
}
void GameSDKManager::GoogleShare() {
    logHostRequest("GoogleShare");
}
void GameSDKManager::GoogleLB() {
    logHostRequest("GoogleLB");
}
void GameSDKManager::googleUploadLB(int data, int index) {
    logHostRequest("googleUploadLB", hostArgs(data, index));
}
void GameSDKManager::FacebookLogin() {
    logHostRequest("FacebookLogin");
}
void GameSDKManager::FacebookShare() {
    logHostRequest("FacebookShare");
}
void GameSDKManager::FacebookUpload(int data) {
    logHostRequest("FacebookUpload", hostArgs(data));
}
void GameSDKManager::FacebookInvite() {
    logHostRequest("FacebookInvite");
}
void GameSDKManager::FacebookGetFriendsScore() {
    logHostRequest("FacebookGetFriendsScore");
}
void GameSDKManager::FacebookGetUserInfo(std::string_view id) {
    logHostRequest("FacebookGetUserInfo", hostArgs(id));
}
void GameSDKManager::FacebookLike() {
    logHostRequest("FacebookLike");
}

// `args` is already formatted by the caller. Off Android the call ends after a debug line and does
// not reach the request log or the platform host.
void GameSDKManager::callActivity(std::string_view method, const std::string& args) {
    eng::Engine& e = engine();
    if (e.platform() != eng::RuntimePlatform::Android) {
        eng::log::debugf("host call %.*s: not running on Android; nothing called", shown(method),
                         method.data());
        return;
    }
    // The activity of ANDROID_CLASS is the desktop host here: it hears the call in the
    // log, and the one request it can carry out, going to the background, goes to the
    // platform host (the window build minimises the window).
    std::string name = "activity.";
    // The prefix is for the log only: "moveTaskToBack" is logged as "activity.moveTaskToBack",
    // while the test below compares the bare method name.
    name.append(method);
    logHostRequest(name, args);
    if (method == "moveTaskToBack") e.host().moveTaskToBack();
}

// ---------------------------------------------------------------- host to game

int GameSDKManager::payloadInt(std::string_view payload) {
    // The `true` allows surrounding space, so " 50 " gives 50. Text that is not a 32-bit integer
    // gives 0, which callers cannot tell from a real 0.
    return json::parseInt32(payload, true).value_or(0);
}

void GameSDKManager::addCoins(int amount) {
    TalGameConfig* config = TalGameConfig::s_Instance;
    // Without the service the amount is dropped after the warning; it is not kept for later.
    if (!config) {
        eng::log::warningf("host: %d coins to add, but there is no configuration service", amount);
        return;
    }
    config->AddCoin(amount);
    eng::log::infof("host: %d coins added (coins now %d)", amount, config->GetCoin());
}

void GameSDKManager::OnMessageGoogleLogin(std::string_view payload) {
    isGoogleLogin = payload == "true";  // exactly: "TRUE" or "true " is a failed log-in
    eng::log::infof("host: Google log-in: %s", isGoogleLogin ? "true" : "false");
    // The flag above is stored in any case; the dialog needs the start screen's controller to
    // exist at this moment.
    if (isGoogleLogin && StartUIController::s_instance)
        StartUIController::s_instance->ShowGoogleDialog();
}

void GameSDKManager::OnMessageFacebookLogin(std::string_view payload) {
    // The same exact comparison as for Google: any payload but "true" also resets an earlier
    // successful log-in.
    isFacebookLogin = payload == "true";
    eng::log::infof("host: Facebook log-in: %s", isFacebookLogin ? "true" : "false");
    if (isFacebookLogin && StartUIController::s_instance)
        StartUIController::s_instance->ShowFacebookDialog();
}

void GameSDKManager::OnMessageCheckVideo(std::string_view payload) {
    hasVideo = payload == "true";
    eng::log::infof("host: video check: %s", hasVideo ? "true" : "false");
}

void GameSDKManager::OnMessageOfferReward(std::string_view payload) {
    // The sound does not depend on the amount: it plays even when the payload is unreadable and 0
    // coins are added.
    if (TalSoundController::data) TalSoundController::data->playGetCoins();
    addCoins(payloadInt(payload));
}

void GameSDKManager::OnMessageVideoReward(std::string_view payload) {
    addCoins(payloadInt(payload));
}

void GameSDKManager::OnMessageVideoRelive(std::string_view payload) {
    const int seconds = payloadInt(payload);
    TalGameController* game = TalGameController::data;
    if (!game) {
        eng::log::warningf("host: a relive of %d s, but no game is running; ignored", seconds);
        return;
    }
    // A relive restarts the clock. Granted when no offer is open (a repeated or stray
    // message), it would start a second clock beside the running one, and the time would
    // run out twice as fast; so only the open offer takes it.
    if (!game->reliveLayer || !game->reliveLayer->activeInHierarchy()) {
        eng::log::warningf("host: a relive of %d s, but no relive is on offer; ignored", seconds);
        return;
    }
    // Reached only with a running game whose relive layer, and every parent of it, is active.
    eng::log::infof("host: relive of %d s", seconds);
    game->Relive(seconds);
}

void GameSDKManager::OnMessageVideoDoubleUp(std::string_view payload) {
    // Parsed once, so the coins added and the amount given to the game-over panel are the same
    // number.
    const int amount = payloadInt(payload);
    // The coins first: they are the player's even when the game-over panel is gone.
    addCoins(amount);
    if (TalOverLayer::bop) TalOverLayer::bop->DoubleUpReward(amount);
}

void GameSDKManager::OnMessageFacebookGetScore(std::string_view payload) {
    eng::log::debugf("host: friends' scores payload: %.*s", static_cast<int>(payload.size()),
                     payload.data());
    // Emptied before parsing, so a bad payload leaves no friends from an earlier message. Their
    // picture addresses go too, and new picture messages are needed after each scores message.
    facebookRankList.clear();
    json::ParseResult result = json::parse(payload);
    if (!result.ok()) {
        eng::log::warningf("host: friends' scores: %s; the list stays empty",
                           json::describe(*result.error, "payload").c_str());
        return;
    }
    // The envelope is the root's first child whatever its key: in {"x":{"data":[]}} it is the
    // object under "x". An empty root has none.
    const json::Tree* envelope = json::firstChild(&result.tree);
    if (!envelope) {
        eng::log::warning(
            "host: friends' scores: the payload has no envelope; the list stays empty");
        return;
    }
    const json::Tree* rows = json::member(envelope, "data");
    // A missing "data", or one that is not an array, is no error: the list stays empty and the log
    // reports 0 entries.
    if (rows && rows->is_array()) {
        for (const json::Tree& row : *rows) {
            FacebookUserInfo info;
            // A row without a user still becomes an entry, with id and name absent, so the list is
            // as long as the array.
            const json::Tree* user = json::member(&row, "user");
            info.id = textOf(json::member(user, "id"));
            info.name = textOf(json::member(user, "name"));
            // A missing score, or one whose text is not a 32-bit integer, counts as 0.
            info.score = json::asInt(json::member(&row, "score"));
            facebookRankList.push_back(std::move(info));
        }
    }
    eng::log::infof("host: friends' scores: %zu entries", facebookRankList.size());
    // One buffer for each quoted text, since both pointers are in use during the same log call.
    std::string a, b;
    for (size_t i = 0; i < facebookRankList.size(); ++i) {
        const FacebookUserInfo& f = facebookRankList[i];
        eng::log::debugf("host:   friend %zu: id %s, name %s, score %d", i + 1, quoted(f.id, a),
                         quoted(f.name, b), f.score);
    }
}

void GameSDKManager::OnMessageFacebookGetUserInfo(std::string_view payload) {
    eng::log::debugf("host: friend's picture payload: %.*s", static_cast<int>(payload.size()),
                     payload.data());
    json::ParseResult result = json::parse(payload);
    if (!result.ok()) {
        eng::log::warningf("host: friend's picture: %s; nothing changed",
                           json::describe(*result.error, "payload").c_str());
        return;
    }
    const json::Tree* envelope = json::firstChild(&result.tree);
    if (!envelope) {
        // Without an envelope there is no id either, and an absent id would match the first
        // friend without one: that friend's picture would be overwritten by nothing.
        eng::log::warning("host: friend's picture: the payload has no envelope; nothing changed");
        return;
    }
    // Friends are matched by id and not by position, because the leaderboard panel reorders this
    // list when it sorts it.
    std::optional<std::string> id = textOf(json::member(envelope, "id"));
    std::optional<std::string> url =
        textOf(json::member(json::member(json::member(envelope, "picture"), "data"), "url"));
    std::string a;
    for (size_t i = 0; i < facebookRankList.size(); ++i) {
        FacebookUserInfo& f = facebookRankList[i];
        if (f.id == id) {  // absent equals only absent
            // Only the first match is updated. A message without an address sets the picture back
            // to absent. The panel reads this value when it builds its rows, so rows already made
            // do not change.
            f.imageSource = std::move(url);
            eng::log::infof("host: friend's picture for id %s: entry %zu of %zu", quoted(id, a),
                            i + 1, facebookRankList.size());
            return;
        }
    }
    // The address is not kept: if the friend is listed later, the picture message has to come
    // again.
    eng::log::infof("host: friend's picture for id %s: no such friend; nothing changed",
                    quoted(id, a));
}

}  // namespace hoop
