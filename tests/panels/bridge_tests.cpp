// The native host bridge's payload rules, message by message, on a bridge object beside
// the persistent services: integer payloads, the log-in and video-check flags, the
// friends' scores envelope and the picture update of the first matching friend.
#include <algorithm>
#include <climits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "game/ads/game_sdk_manager.hpp"
#include "game/config/pref_keys.hpp"
#include "game/config/tal_game_config.hpp"
#include "game/sound/tal_sound_controller.hpp"
#include "tests/panels/panel_scene.hpp"
#include "tests/support/game_scene_test.hpp"

namespace {

using hoop::FacebookUserInfo;
using hoop::GameSDKManager;
namespace prefkeys = hoop::prefkeys;

// The bridge hangs on an object whose name send uses as the address, so the two names have to stay
// the same. Coins are written straight to the store and read through the game's configuration.
class Bridge : public hr::test::GameSceneTest {
protected:
    Bridge() { bridge = &engine.createObject("GameSDKManager").addComponent<GameSDKManager>(); }

    int coins() { return hoop::TalGameConfig::s_Instance->GetCoin(); }
    void setCoins(int n) { engine.prefs().setInt(prefkeys::kCoin, n); }
    // False means that nothing took the message; a malformed payload still counts as taken.
    bool send(const char* message, std::string_view payload) {
        return engine.sendMessage("GameSDKManager", message, payload);
    }

    GameSDKManager* bridge = nullptr;
};

// ---------------------------------------------------------------- integer payloads

struct IntCase {
    const char* name;
    const char* payload;
    int value;
};
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.name;
}

// A payload is read whole or not at all: 12a gives 0, not 12. White space around the number is
// dropped, but not inside it or after the sign, and one sign is allowed. Out of range is 0 as
// well, not the nearest limit, so 2147483648 gives 0 while 2147483647 is kept.
const IntCase kIntCases[] = {
    {"Digits", "25", 25},
    {"LeadingZeros", "007", 7},
    {"SpacesAround", "  25 ", 25},
    {"TabsAndNewlinesAround", "\t-7\r\n", -7},
    {"PlusSign", "+12", 12},
    {"MinusSign", "-5", -5},
    {"Largest", "2147483647", INT_MAX},
    {"Smallest", "-2147483648", INT_MIN},
    {"OneAboveTheLargest", "2147483648", 0},
    {"OneBelowTheSmallest", "-2147483649", 0},
    {"FarTooLong", "99999999999999999999999", 0},
    {"Letters", "abc", 0},
    {"TrailingLetters", "12a", 0},
    {"Fraction", "12.5", 0},
    {"WholeFraction", "12.0", 0},
    {"Exponent", "1e2", 0},
    {"Hexadecimal", "0x10", 0},
    {"Empty", "", 0},
    {"OnlySpace", "   ", 0},
    {"SignAlone", "-", 0},
    {"SpaceAfterTheSign", "- 5", 0},
    {"TwoSigns", "+-5", 0},
    {"SpaceInside", "1 2", 0},
    {"QuotedJson", "\"12\"", 0},
};

class IntegerPayload : public Bridge, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntegerPayload, ReadsAs32BitDecimalOrZero) {
    const IntCase& c = GetParam();
    EXPECT_EQ(GameSDKManager::payloadInt(c.payload), c.value);
}

// The same reading decides what the coin messages grant (the store keeps within 0 and
// the largest int).
TEST_P(IntegerPayload, GrantsThatManyCoins) {
    const IntCase& c = GetParam();
    for (const char* message : {"OnMessageVideoReward", "OnMessageOfferReward"}) {
        SCOPED_TRACE(message);
        setCoins(100);
        ASSERT_TRUE(send(message, c.payload));
        // Worked out in 64 bits so the expected value cannot overflow: 100 + 2147483647 is
        // 2147483747, cut to INT_MAX, and 100 - 2147483648 is negative, cut to 0.
        const long long expected = std::clamp<long long>(100LL + c.value, 0, INT_MAX);
        EXPECT_EQ(coins(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IntegerPayload, ::testing::ValuesIn(kIntCases),
                         hr::panels::CaseName());

TEST_F(Bridge, TheOfferRewardPlaysTheGetCoinsSoundOnceEvenForNoCoins) {
    eng::AudioSource& out = *hoop::TalSoundController::data->thisAudio;
    for (const char* payload : {"25", "abc"}) {
        SCOPED_TRACE(payload);
        // Counted as a difference, because the scene may have played sounds before this.
        const auto before = out.startCount();
        ASSERT_TRUE(send("OnMessageOfferReward", payload));
        EXPECT_EQ(out.startCount(), before + 1);
        EXPECT_EQ(out.lastStart().clip, hoop::TalSoundController::data->getCoins);
    }
    const auto before = out.startCount();
    ASSERT_TRUE(send("OnMessageVideoReward", "25"));
    EXPECT_EQ(out.startCount(), before) << "a video's coins come without a sound";
}

// Two large rewards in a row: the sum would wrap negative in 32 bits and the store's
// floor of 0 would then take every coin; it saturates instead.
TEST_F(Bridge, CoinsSaturateAtTheLargestIntInsteadOfWrapping) {
    // Five below the top: the first reward goes far past the limit, and the second arrives when
    // there is no room left at all.
    setCoins(INT_MAX - 5);
    ASSERT_TRUE(send("OnMessageVideoReward", "2147483647"));
    EXPECT_EQ(coins(), INT_MAX);
    ASSERT_TRUE(send("OnMessageOfferReward", "10"));
    EXPECT_EQ(coins(), INT_MAX);
    // Reads the store itself; the default of -1 would tell a missing key from a stored value.
    EXPECT_EQ(engine.prefs().getInt(prefkeys::kCoin, -1), INT_MAX);
}

// ---------------------------------------------------------------- flags

struct FlagCase {
    const char* name;
    const char* payload;
    bool set;
};
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

// The text is compared exactly, with no trimming and no folding of case, unlike the integers,
// where surrounding spaces are dropped.
const FlagCase kFlagCases[] = {
    {"ExactlyTrue", "true", true},
    {"Capitals", "TRUE", false},
    {"Capitalised", "True", false},
    {"TrailingSpace", "true ", false},
    {"LeadingSpace", " true", false},
    {"False", "false", false},
    {"Empty", "", false},
    {"One", "1", false},
};

class FlagPayload : public Bridge, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(FlagPayload, OnlyExactlyTrueSetsTheFlag) {
    const FlagCase& c = GetParam();
    struct Flag {
        const char* message;
        bool GameSDKManager::*field;
    };
    const Flag flags[] = {{"OnMessageGoogleLogin", &GameSDKManager::isGoogleLogin},
                          {"OnMessageFacebookLogin", &GameSDKManager::isFacebookLogin},
                          {"OnMessageCheckVideo", &GameSDKManager::hasVideo}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.message);
        // From either earlier value: the message decides alone (a failed log-in clears it).
        for (bool before : {false, true}) {
            // Starting from true catches a handler that sets the flag but never clears it;
            // starting from false catches one that does nothing for true.
            bridge->*f.field = before;
            ASSERT_TRUE(send(f.message, c.payload));
            EXPECT_EQ(bridge->*f.field, c.set) << "was " << before;
        }
    }
    // The last pass started from true, so for a payload such as false the getters must show a
    // cleared flag, not one that was never set.
    EXPECT_EQ(bridge->GetGoogleLoginStatus(), c.set);
    EXPECT_EQ(bridge->GetFacebookLoginStatus(), c.set);
}

INSTANTIATE_TEST_SUITE_P(Table, FlagPayload, ::testing::ValuesIn(kFlagCases),
                         hr::panels::CaseName());

TEST_F(Bridge, HasVideoIsFalseBeforeAnyVideoWasRequestedWhateverTheHostSaid) {
    // Clears ad state that is static and would otherwise carry over from whatever requested a
    // video before.
    hoop::GoolgeAdmob::resetState();
    ASSERT_TRUE(send("OnMessageCheckVideo", "true"));
    EXPECT_FALSE(bridge->HasVideo()) << "the next question recomputes the flag";
    // The getter writes its answer back, so the host's true is gone from the field too.
    EXPECT_FALSE(bridge->hasVideo);
}

TEST_F(Bridge, AMessageOfAnotherNameIsNotTaken) {
    EXPECT_FALSE(bridge->OnMessage("OnMessageNothing", "1"));
    EXPECT_FALSE(bridge->OnMessage("onmessagevideoreward", "1")) << "names are case-sensitive";
}

// ---------------------------------------------------------------- friends' scores

FacebookUserInfo fr(std::optional<std::string> id, std::optional<std::string> name, int score) {
    // The picture address stays absent, as in an entry fresh from a scores message, which carries
    // none.
    return FacebookUserInfo{std::move(id), std::move(name), score, std::nullopt};
}

struct ScoresCase {
    const char* name;
    std::string payload;
    std::vector<FacebookUserInfo> list;
};
void PrintTo(const ScoresCase& c, std::ostream* os) {
    *os << c.name;
}

// The second score is the text "12", which shows that a quoted integer reads as a number. The
// string has to stand before the table below, whose rows are built from it when the program
// starts.
const std::string kThree = R"({"data":[{"user":{"id":"7","name":"Ann"},"score":40},)"
                           R"({"user":{"id":"8","name":"Bo"},"score":"12"},)"
                           R"({"user":{"id":"9","name":"Cy"},"score":3}]})";

// The list is the data array inside the first child of the root, whether the root is an array or
// an object. Unwrapped, kThree's first child is the data array itself, which has no member called
// data, so nothing is found. Entries with missing or wrongly typed parts are kept, with absent
// text or a score of 0; true does not count as 1. The row of 100000 open brackets must end as an
// empty list and not exhaust the stack.
const ScoresCase kScoresCases[] = {
    {"WrappedInAnArray",
     "[" + kThree + "]",
     {fr("7", "Ann", 40), fr("8", "Bo", 12), fr("9", "Cy", 3)}},
    {"WrappedInAnObject",
     R"({"friends":)" + kThree + "}",
     {fr("7", "Ann", 40), fr("8", "Bo", 12), fr("9", "Cy", 3)}},
    {"OnlyTheFirstChildCounts",
     "[" + kThree + R"(,{"data":[{"user":{"id":"1"}}]}])",
     {fr("7", "Ann", 40), fr("8", "Bo", 12), fr("9", "Cy", 3)}},
    {"NotWrapped", kThree, {}},
    {"DuplicatesKept",
     R"([{"data":[{"user":{"id":"7","name":"A"},"score":1},{"user":{"id":"7","name":"A"},"score":1}]}])",
     {fr("7", "A", 1), fr("7", "A", 1)}},
    {"MissingPartsReadAsAbsentOrZero",
     R"([{"data":[{"score":5},{"user":{"name":"N"}},{"user":{"id":"3"},"score":null},{}]}])",
     {fr(std::nullopt, std::nullopt, 5), fr(std::nullopt, "N", 0), fr("3", std::nullopt, 0),
      fr(std::nullopt, std::nullopt, 0)}},
    {"ScoresThatAreNotIntegersReadAsZero",
     R"([{"data":[{"score":12.5},{"score":"12a"},{"score":true},{"score":4294967296},{"score":-8}]}])",
     {fr(std::nullopt, std::nullopt, 0), fr(std::nullopt, std::nullopt, 0),
      fr(std::nullopt, std::nullopt, 0), fr(std::nullopt, std::nullopt, 0),
      fr(std::nullopt, std::nullopt, -8)}},
    {"IdsAndNamesThatAreNotTextAreAbsent",
     R"([{"data":[{"user":{"id":7,"name":["Ann"]},"score":1}]}])",
     {fr(std::nullopt, std::nullopt, 1)}},
    {"OtherMembersIgnored",
     R"([{"paging":{},"data":[{"rank":1,"user":{"id":"7","name":"Ann","x":1},"score":2}]}])",
     {fr("7", "Ann", 2)}},
    {"DataNotAnArray", R"([{"data":{"user":{"id":"7"}}}])", {}},
    {"EmptyArray", "[]", {}},
    {"EmptyObject", "{}", {}},
    {"ScalarRoot", "42", {}},
    {"NotJson", "[{\"data\":[", {}},
    {"Empty", "", {}},
    {"NestedFarTooDeep", std::string(100000, '['), {}},
};

class FriendsScores : public Bridge, public ::testing::WithParamInterface<ScoresCase> {};

TEST_P(FriendsScores, RebuildTheListFromTheEnvelope) {
    const ScoresCase& c = GetParam();
    bridge->facebookRankList = {fr("old", "Old", 99)};  // replaced wholesale, whatever comes
    // The message counts as taken even when the payload is not JSON; the old entry must be gone
    // all the same.
    ASSERT_TRUE(send("OnMessageFacebookGetScore", c.payload));
    EXPECT_EQ(bridge->GetFacebookRankList(), c.list);
}

INSTANTIATE_TEST_SUITE_P(Table, FriendsScores, ::testing::ValuesIn(kScoresCases),
                         hr::panels::CaseName());

// ---------------------------------------------------------------- a friend's picture

struct PictureCase {
    const char* name;
    std::string payload;
    int updated;  // index of the entry that gets the address; -1: none
    std::optional<std::string> address;
};
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

// The address goes by the id in the first child of the root. In NotWrapped that child is the text
// "7", which has neither id nor address, so it matches entry 3, the friend without an id, and
// clears its picture. A number as id counts as absent in the same way. Entry 4 shares the id of
// entry 0 and is never the one updated.
const PictureCase kPictureCases[] = {
    {"FirstOfTwoMatches", R"([{"id":"7","picture":{"data":{"url":"http://p/7"}}}])", 0,
     "http://p/7"},
    {"WrappedInAnObject", R"({"me":{"id":"8","picture":{"data":{"url":"http://p/8"}}}})", 1,
     "http://p/8"},
    {"NoSuchFriend", R"([{"id":"9","picture":{"data":{"url":"http://p/9"}}}])", -1, std::nullopt},
    {"CaseMatters", R"([{"id":"ann","picture":{"data":{"url":"u"}}}])", -1, std::nullopt},
    {"AbsentIdMatchesTheFriendWithoutOne", R"([{"picture":{"data":{"url":"u"}}}])", 3, "u"},
    {"NumberIdIsAbsent", R"([{"id":7,"picture":{"data":{"url":"u"}}}])", 3, "u"},
    {"NoAddressClearsTheMatch", R"([{"id":"Ann"}])", 2, std::nullopt},
    {"NotWrapped", R"({"id":"7","picture":{"data":{"url":"u"}}})", 3, std::nullopt},
    {"NotJson", R"([{"id":"7",)", -1, std::nullopt},
    {"NestedFarTooDeep", std::string(100000, '['), -1, std::nullopt},
    // No first child: no envelope, so no id; it must not match the friend without one.
    {"EmptyArray", "[]", -1, std::nullopt},
    {"EmptyObject", "{}", -1, std::nullopt},
    {"BareText", R"("7")", -1, std::nullopt},
};

class FriendsPicture : public Bridge, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(FriendsPicture, GoesToTheFirstEntryWithThatId) {
    const PictureCase& c = GetParam();
    // Id 7 appears at 0 and 4 to show that the first match wins, and Ann with a capital at 2 so
    // that ann must miss.
    const std::vector<FacebookUserInfo> before = {fr("7", "A", 1), fr("8", "B", 2),
                                                  fr("Ann", "C", 3), fr(std::nullopt, "D", 4),
                                                  fr("7", "E", 5)};
    bridge->facebookRankList = before;
    // A starting value for each entry makes an untouched picture (old) differ from a cleared one
    // (absent).
    for (auto& f : bridge->facebookRankList)
        f.imageSource = "old";
    ASSERT_TRUE(send("OnMessageFacebookGetUserInfo", c.payload));
    const auto& list = bridge->GetFacebookRankList();
    ASSERT_EQ(list.size(), before.size());
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].id, before[i].id);
        EXPECT_EQ(list[i].score, before[i].score);
        // The index is cast to int so that -1 compares as a signed number and matches no entry.
        if (static_cast<int>(i) == c.updated)
            EXPECT_EQ(list[i].imageSource, c.address);
        else
            EXPECT_EQ(list[i].imageSource, "old");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FriendsPicture, ::testing::ValuesIn(kPictureCases),
                         hr::panels::CaseName());

TEST_F(Bridge, APicturePayloadWithoutAnEnvelopeIsIgnoredWithAWarning) {
    // The one entry has no id, so it is just the one a payload read as having no id would hit.
    bridge->facebookRankList = {fr(std::nullopt, "D", 4)};
    bridge->facebookRankList[0].imageSource = "old";
    for (const char* payload : {"[]", "{}", "12"}) {
        SCOPED_TRACE(payload);
        eng::LogCapture log;
        ASSERT_TRUE(send("OnMessageFacebookGetUserInfo", payload));
        EXPECT_EQ(bridge->facebookRankList[0].imageSource, "old");
        EXPECT_EQ(log.count("no envelope; nothing changed", eng::LogLevel::Warning), 1);
    }
}

}  // namespace
