// The stage and ball tables: the reading rules, the derived stages above 5 and the
// lookups. The tables are read from text straight into a service that is not on an
// object (reading and lookups need no engine).
#include <climits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "game/config/tal_game_config.hpp"

namespace hoop {
// Readable failures.
void PrintTo(const StageConfig& s, std::ostream* os) {
    *os << "[" << s.id << ", " << s.target << ", " << s.time << ", " << s.passReward << "]";
}
void PrintTo(const BallConfig& b, std::ostream* os) {
    *os << "[" << b.id << ", \"" << b.image << "\", " << b.price << ", \"" << b.groundImage1
        << "\", \"" << b.groundImage2 << "\", \"" << b.groundImage3 << "\"]";
}
}  // namespace hoop

namespace {

using hoop::BallConfig;
using hoop::StageConfig;

// A service with the given table texts read in, as Awake reads them.
struct Tables {
    // The config holds the addresses of these two strings, so they sit beside it and live as long
    // as it does. Being declared before it, they are also destroyed after it.
    std::string stageText;
    std::string ballText;
    hoop::TalGameConfig config;

    // Both reads run in the constructor, so a test that captures the log has to start its capture
    // first. The default ball text is a valid table with no rows, and the ball tests pass "{}" for
    // the stages.
    explicit Tables(std::string stages, std::string balls = R"({"BallsData": []})")
        : stageText(std::move(stages)), ballText(std::move(balls)) {
        // The pointer has to be in place before the read, which takes its text from there.
        config.stageFileData = &stageText;
        config.ReadStageConfig();
        config.ballFileData = &ballText;
        config.ReadBallsConfig();
    }
};

// Supplies the last part of a parameterized test's name. It works for a case type with a name
// member; gtest needs these names to be unique, non-empty and free of spaces and punctuation.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

// ---- one integer value, as the target of a stage row

struct IntegerCase {
    const char* name;
    // Pasted into the JSON unquoted, so a case that means a JSON string carries its own quotes.
    const char* literal;  // as it stands in the row's text
    int expected;
};

// Whole-number literals and strings holding a whole number are read; other values give 0. A value
// outside the int range is neither clamped nor wrapped: 2147483648 is INT_MAX + 1 and reads 0,
// while -2147483648 still fits.
const IntegerCase kIntegerCases[] = {
    {"Number", "12", 12},
    {"DigitString", R"("15")", 15},
    {"Fraction", "12.5", 0},
    {"Exponent", "1e2", 0},
    {"True", "true", 0},
    {"Null", "null", 0},
    {"EmptyString", R"("")", 0},
    {"AboveInt32", "2147483648", 0},
    {"Negative", "-3", -3},
    {"Int32Min", "-2147483648", INT_MIN},
    {"SignedString", R"("+7")", 7},
    {"StringWithSpace", R"(" 12")", 0},
    {"Object", R"({"v": 12})", 0},
};

// gtest finds this by argument lookup, so it must stay in the namespace of IntegerCase. Without it
// a failure would show the parameter as raw bytes.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << c.literal;
}

class StageIntegerReading : public testing::TestWithParam<IntegerCase> {};

TEST_P(StageIntegerReading, TargetReadsAsTheTableSays) {
    const IntegerCase& c = GetParam();
    // The literal lands in second place, the target. For "12.5" the text becomes {"StageData":
    // [[1, 12.5, 45, 10]]}.
    Tables t(std::string(R"({"StageData": [[1, )") + c.literal + ", 45, 10]]}");
    ASSERT_EQ(t.config.stageConfigs.size(), 1u);
    EXPECT_EQ(t.config.stageConfigs[0].target, c.expected);
    // A value that reads as 0 still uses up its position. The Object case checks this too: its
    // inner 12 must not slip into the time.
    EXPECT_EQ(t.config.stageConfigs[0].time, 45) << "the neighbours are unaffected";
}

INSTANTIATE_TEST_SUITE_P(Table, StageIntegerReading, testing::ValuesIn(kIntegerCases), CaseName());

// ---- rows

TEST(StageRows, ShortRowsReadZeroAndLongRowsIgnoreTheRest) {
    // The first row has three values, so its passReward is 0. The empty row at the end still
    // counts, which makes four rows and not three.
    Tables t(R"({"StageData": [[1, 15, 45], [2], [3, 40, 45, 15, 99, "x"], []]})");
    ASSERT_EQ(t.config.stageConfigs.size(), 4u);
    EXPECT_EQ(t.config.stageConfigs[0], (StageConfig{1, 15, 45, 0}));
    EXPECT_EQ(t.config.stageConfigs[1], (StageConfig{2, 0, 0, 0}));
    EXPECT_EQ(t.config.stageConfigs[2], (StageConfig{3, 40, 45, 15}));
    EXPECT_EQ(t.config.stageConfigs[3], (StageConfig{}));
}

TEST(StageRows, ObjectRowIsReadByPositionInTextOrder) {
    // Names are ignored: the first member (called "target") is the id.
    Tables t(R"({"StageData": [{"target": 15, "id": 1, "time": 45, "passReward": 10}]})");
    ASSERT_EQ(t.config.stageConfigs.size(), 1u);
    // By position 15 becomes the id and 1 the target, whatever the members are called.
    EXPECT_EQ(t.config.stageConfigs[0], (StageConfig{15, 1, 45, 10}));
    // The text says "id": 1, yet the row's id is 15, so a lookup of 1 finds nothing.
    EXPECT_FALSE(t.config.GetStageConfigById(1));
}

TEST(StageRows, RowThatIsNeitherArrayNorObjectReadsAsZeros) {
    // A bad row keeps its slot as zeros instead of being dropped, and the good row after it is
    // read normally.
    Tables t(R"({"StageData": [7, "row", [2, 30, 40, 5]]})");
    ASSERT_EQ(t.config.stageConfigs.size(), 3u);
    EXPECT_EQ(t.config.stageConfigs[0], (StageConfig{}));
    EXPECT_EQ(t.config.stageConfigs[1], (StageConfig{}));
    EXPECT_EQ(t.config.stageConfigs[2], (StageConfig{2, 30, 40, 5}));
}

TEST(StageRows, MissingOrUnreadableTableGivesNoRows) {
    struct Case {
        const char* text;
        // Well-formed JSON of the wrong shape gives no rows silently; text that fails to parse
        // logs an error.
        bool logsError;
    };
    const Case cases[] = {
        {"{}", false},
        {R"({"StageData": {"a": [1, 15, 45, 10]}})", false},  // not an array
        {R"([[1, 15, 45, 10]])", false},                      // no object around it
        {"{\"StageData\": [[1, 15, 45, 10]", true},           // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Must exist before Tables, whose constructor does the reading and so the logging.
        eng::LogCapture log;
        Tables t(c.text);
        EXPECT_TRUE(t.config.stageConfigs.empty());
        EXPECT_EQ(log.contains("Config/StageData: line 1", eng::LogLevel::Error), c.logsError);
    }
}

TEST(StageRows, ReadingAgainReplacesTheRows) {
    Tables t(R"({"StageData": [[1, 15, 45, 10], [2, 40, 45, 15]]})");
    // The config still points at this string, so assigning to it in place is enough for the next
    // read to see the new text.
    t.stageText = R"({"StageData": [[1, 20, 30, 5]]})";
    t.config.ReadStageConfig();
    // One row, not three: a read starts from an empty list instead of appending.
    ASSERT_EQ(t.config.stageConfigs.size(), 1u);
    EXPECT_EQ(t.config.stageConfigs[0], (StageConfig{1, 20, 30, 5}));
}

TEST(BallRows, TextsAndIntegersByPosition) {
    // The second row stops after five values, so true, null and the missing sixth all leave empty
    // ground images. The third row is an object and goes by text order: "price" gives the id 3,
    // "id" the image "x" and "image" the price 300.
    Tables t("{}", R"({"BallsData": [
        [1, "ball_classic", 0, "court_maple", "trim_navy", "arena_blue"],
        ["2", 7, "150", true, null],
        {"price": 3, "id": "x", "image": 300, "a": "", "b": [], "c": 2.5}
    ]})");
    ASSERT_EQ(t.config.ballsConfig.size(), 3u);
    EXPECT_EQ(t.config.ballsConfig[0],
              (BallConfig{1, "ball_classic", 0, "court_maple", "trim_navy", "arena_blue"}));
    // A number reads as its literal where a text is due; anything else is no text.
    EXPECT_EQ(t.config.ballsConfig[1], (BallConfig{2, "7", 150, "", "", ""}));
    EXPECT_EQ(t.config.ballsConfig[2], (BallConfig{3, "x", 300, "", "", "2.5"}));
}

TEST(BallRows, MissingMemberLoadsNoBalls) {
    Tables t("{}", R"({"Balls": [[1, "ball_classic", 0, "a", "b", "c"]]})");
    EXPECT_TRUE(t.config.ballsConfig.empty());
    EXPECT_EQ(t.config.GetBallDataWithId(1), nullptr);
}

// ---- lookups

constexpr const char* kStagesWithRow7 = R"({"StageData": [
    [1, 15, 45, 10], [2, 40, 45, 15], [3, 70, 50, 20], [4, 105, 50, 25],
    [5, 145, 55, 30], [7, 999, 10, 1]
]})";

TEST(StageLookup, TableAnswersOneToFive) {
    // Ids 1 to 5 come straight from the rows. An id of zero or below gives an empty result, not a
    // default row.
    Tables t(kStagesWithRow7);
    auto s5 = t.config.GetStageConfigById(5);
    ASSERT_TRUE(s5);
    EXPECT_EQ(*s5, (StageConfig{5, 145, 55, 30}));
    EXPECT_FALSE(t.config.GetStageConfigById(0));
    EXPECT_FALSE(t.config.GetStageConfigById(-1));
}

TEST(StageLookup, StagesAboveFiveDeriveFromFiveEvenWhenTheTableHasThem) {
    struct Case {
        int id;
        int target;
    };
    // The target grows by 50 for each stage above 5, from row 5's 145: stage 6 is 145 + 50 = 195
    // and stage 20 is 145 + 15 * 50 = 895. Stage 7 gives 245 although the table has a row 7 with
    // 999. For INT_MAX the sum would overflow, so the target stops at INT_MAX.
    const Case cases[] = {{6, 195}, {7, 245}, {20, 895}, {INT_MAX, INT_MAX}};
    Tables t(kStagesWithRow7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto s = t.config.GetStageConfigById(c.id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->target, c.target);
        // Time and reward are row 5's own, unscaled; row 7 of the table would have given 10 and 1.
        EXPECT_EQ(s->time, 55);
        EXPECT_EQ(s->passReward, 30);
        EXPECT_EQ(s->id, c.id);
    }
    EXPECT_EQ(t.config.stageConfigs.size(), 6u) << "derived rows are not added to the table";
}

TEST(StageLookup, EachDerivedRowIsTheCallersOwn) {
    Tables t(kStagesWithRow7);
    auto first = t.config.GetStageConfigById(6);
    auto second = t.config.GetStageConfigById(6);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    // Stage results are copies, so a change to one reaches neither the table nor another result.
    first->target = 1;  // the caller may change its row ...
    EXPECT_EQ(second->target, 195);
    EXPECT_EQ(t.config.GetStageConfigById(6)->target, 195);  // ... without touching later ones
    EXPECT_EQ(t.config.GetStageConfigById(5)->target, 145);
}

TEST(StageLookup, WithoutStageFiveThereAreNoHigherStages) {
    // Row 6 is in the table but is not used: ids above 5 are derived from row 5, and without that
    // row there is nothing to derive from.
    Tables t(R"({"StageData": [[1, 15, 45, 10], [6, 50, 45, 10]]})");
    EXPECT_FALSE(t.config.GetStageConfigById(5));
    EXPECT_FALSE(t.config.GetStageConfigById(6));
}

TEST(StageLookup, DuplicateIdAnswersTheFirstInFileOrder) {
    // Two rows share the id 3. The first one wins, so the target is 70 and not 1.
    Tables t(R"({"StageData": [[3, 70, 50, 20], [1, 15, 45, 10], [3, 1, 1, 1]]})");
    EXPECT_EQ(*t.config.GetStageConfigById(3), (StageConfig{3, 70, 50, 20}));
    EXPECT_EQ(t.config.GetStageConfigById(1)->target, 15) << "ids need not be sorted";
}

TEST(BallLookup, FirstRowWithTheIdAndNoneWithout) {
    Tables t("{}", R"({"BallsData": [[2, "b", 100], [1, "a", 0], [2, "c", 5]]})");
    const BallConfig* two = t.config.GetBallDataWithId(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->image, "b");
    // Unlike a stage result, this points into ballsConfig itself, so it is good only while that
    // element stays in place; do not keep it across another read.
    EXPECT_EQ(two, &t.config.ballsConfig[0]) << "the service's own row";
    EXPECT_EQ(t.config.GetBallDataWithId(1)->image, "a");
    EXPECT_EQ(t.config.GetBallDataWithId(3), nullptr);
    EXPECT_EQ(t.config.GetBallDataWithId(0), nullptr);
}

}  // namespace
