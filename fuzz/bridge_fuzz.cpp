// Feeds arbitrary host messages to the game's real bridge (GameSDKManager) through the
// host message dispatcher, beside the real configuration service that keeps the coins:
// integer, flag and JSON payloads, and raw line streams through the line reader. Besides
// crashes, hangs and sanitizer reports it traps when a handler breaks the payload rules:
//   - a coin message grants exactly its payload read as a 32-bit decimal (checked against
//     a reading written here from the rules), and the coins stay within 0 and INT32_MAX;
//   - a flag message sets its flag exactly when the payload is "true";
//   - a payload that is not JSON leaves the friends' list empty (scores) or unchanged
//     (picture), a picture message changes at most one entry and nothing but its address,
//     and a scores message never makes more entries than its payload has bytes.
//
// Input: the first byte picks the form. Even: one message, named by the second byte,
// with the rest as its payload. Odd: the rest is a stream of host lines.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "engine/io/prefs.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/config/game_config_setup.hpp"
#include "game/config/tal_game_config.hpp"
#include "host/desktop/host_messages.hpp"
#include "host/desktop/line_reader.hpp"

namespace {

using hoop::FacebookUserInfo;
using hoop::GameSDKManager;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

// The integer payload rule, read independently of the engine's JSON helpers: optional
// ASCII white space around, an optional sign, at least one digit, within 32 bits.
std::optional<int> referenceInt(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        if (v > 1LL << 32) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

enum class Kind { Coins, Flag, Scores, Picture, Other };
struct Message {
    const char* name;
    Kind kind;
    bool GameSDKManager::*flag;
};
const Message kMessages[] = {
    {"OnMessageGoogleLogin", Kind::Flag, &GameSDKManager::isGoogleLogin},
    {"OnMessageFacebookLogin", Kind::Flag, &GameSDKManager::isFacebookLogin},
    {"OnMessageCheckVideo", Kind::Flag, &GameSDKManager::hasVideo},
    {"OnMessageOfferReward", Kind::Coins, nullptr},
    {"OnMessageVideoReward", Kind::Coins, nullptr},
    {"OnMessageVideoDoubleUp", Kind::Coins, nullptr},
    {"OnMessageVideoRelive", Kind::Other, nullptr},  // no game: ignored with a warning
    {"OnMessageFacebookGetScore", Kind::Scores, nullptr},
    {"OnMessageFacebookGetUserInfo", Kind::Picture, nullptr},
};
constexpr size_t kMessageCount = sizeof kMessages / sizeof kMessages[0];

struct Harness {
    eng::Engine engine;
    hoop::TalGameConfig* config;
    GameSDKManager* bridge;
    Harness() : engine(engineConfig()) {
        eng::log::setStderrLevel(eng::LogLevel::Off);
        engine.setPrefs(std::make_unique<eng::MemoryPrefStore>());
        config = &hoop::addGameConfig(engine.createObject("Persistent"));
        bridge = &engine.createObject("GameSDKManager").addComponent<GameSDKManager>();
    }
    static eng::EngineConfig engineConfig() {
        eng::EngineConfig c;
        c.assetsDir = HR_FUZZ_ASSETS_DIR;
        return c;
    }
};

Harness& harness() {
    static Harness h;
    return h;
}

// A friends' list with repeated and absent ids, for the picture messages to search.
std::vector<FacebookUserInfo> seededList() {
    return {{"7", "Ann", 40, std::nullopt},
            {"8", std::nullopt, 12, "old"},
            {std::nullopt, "Cy", 3, std::nullopt},
            {"7", "Di", 1, "old"}};
}

void oneMessage(Harness& h, const Message& m, std::string_view payload) {
    GameSDKManager& b = *h.bridge;
    const int coinsBefore = h.config->GetCoin();
    b.facebookRankList = seededList();
    const std::vector<FacebookUserInfo> before = b.facebookRankList;

    check(host::desktop::deliverHostMessage(h.engine, "GameSDKManager", m.name, payload));

    const int coins = h.config->GetCoin();
    check(coins >= 0);
    // Our reader also takes a number no double holds (as 0), which nlohmann refuses;
    // json_fuzz holds that this is the only text the two disagree on.
    const bool json =
        nlohmann::json::accept(payload.begin(), payload.end()) || eng::json::parse(payload).ok();
    switch (m.kind) {
        case Kind::Coins: {
            const long long expected =
                static_cast<long long>(coinsBefore) + referenceInt(payload).value_or(0);
            check(coins == std::clamp<long long>(expected, 0, INT_MAX));
            check(GameSDKManager::payloadInt(payload) == referenceInt(payload).value_or(0));
            break;
        }
        case Kind::Flag:
            check(b.*m.flag == (payload == "true"));
            check(coins == coinsBefore);
            break;
        case Kind::Scores:
            if (!json) check(b.facebookRankList.empty());
            check(b.facebookRankList.size() <= payload.size());
            for (const FacebookUserInfo& f : b.facebookRankList)
                check(!f.imageSource);
            break;
        case Kind::Picture: {
            check(b.facebookRankList.size() == before.size());
            int changed = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                const FacebookUserInfo& now = b.facebookRankList[i];
                check(now.id == before[i].id && now.name == before[i].name &&
                      now.score == before[i].score);
                if (now.imageSource != before[i].imageSource) ++changed;
            }
            check(changed <= 1);
            if (!json) check(changed == 0);
            break;
        }
        case Kind::Other:
            check(coins == coinsBefore);
            break;
    }
    // Keep the coins away from the ceiling so most inputs can still move them.
    if (coins > INT_MAX / 2) h.engine.prefs().setInt("Coin", 1000);
}

void lineStream(Harness& h, std::string_view bytes) {
    host::desktop::HostLineHandler handler(
        "fuzz", [&h](std::string_view o, std::string_view m, std::string_view p) {
            host::desktop::deliverHostMessage(h.engine, o, m, p);
        });
    host::desktop::LineReader reader;
    // In pieces of a size taken from the input itself.
    const size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 61;
    while (!bytes.empty()) {
        const size_t n = std::min(piece, bytes.size());
        reader.feed(bytes.substr(0, n), handler);
        bytes.remove_prefix(n);
    }
    reader.finish(handler);
    check(h.config->GetCoin() >= 0);
    if (h.config->GetCoin() > INT_MAX / 2) h.engine.prefs().setInt("Coin", 1000);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Harness& h = harness();
    // JSON nested far beyond the reader's limit, straight to both JSON handlers.
    const std::string deep(100000, '[');
    oneMessage(h, kMessages[7], deep);
    oneMessage(h, kMessages[8], deep);
    check(h.bridge->facebookRankList == seededList());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Harness& h = harness();
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] % 2 == 0)
        oneMessage(h, kMessages[data[1] % kMessageCount], rest);
    else
        lineStream(h, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    return 0;
}
