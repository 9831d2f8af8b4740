/*
 * Checks the JSON layer from four sides: reading values out of a parsed tree, the position and
 * wording of parse errors, the nesting limit, and the integer parser that the value reads are
 * defined by. Most checks parse a short text, then follow pointers through member, at and
 * firstChild to asInt or asText, where a null pointer stands for a missing value at each step.
 * Tables of named cases drive the parameterised suites, and the tree is also compared with what
 * nlohmann's parser builds. The tests share constant tables but no changing state, so they can run
 * in any order.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/json.hpp"
#include "tests/support/json_reference.hpp"

namespace {

using eng::json::ParseResult;
using eng::json::Tree;
namespace json = eng::json;

constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// Parses text that must be valid; the failure message says where it was not.
Tree parseValid(std::string_view text) {
    ParseResult result = json::parse(text);
    // A function that returns a value can't use ASSERT, so a failed parse is recorded and the test
    // goes on with the tree from the failed result. The streamed part is evaluated only on
    // failure, which is when result.error holds something to dereference.
    EXPECT_TRUE(result.ok()) << json::describe(*result.error, "test input");
    return result.tree;
}

// Test names for the parameterised tables: every case struct carries its own.
struct CaseName {
    // Works for any case struct with a `name` member. GoogleTest wants these names unique within a
    // table and made of letters, digits or underscores.
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

std::string repeat(std::string_view piece, int times) {
    std::string out;
    // Reserving up front avoids repeated regrowth for the texts of 100,000 pieces built further
    // down.
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// ---------------------------------------------------------------------------------------
// Reading one value: asInt and asText.

struct ScalarCase {
    const char* name;
    const char* json;  // the whole document is the value read
    // 0 stands both for a real zero and for a value that is no 32-bit integer; asText tells the
    // two apart.
    int32_t asInt;
    // nullopt means the value has no text at all, which differs from the empty string that ""
    // reads as.
    std::optional<std::string> asText;
};

const ScalarCase kScalarCases[] = {
    {"Integer", "12", 12, "12"},
    {"DigitString", R"("15")", 15, "15"},
    {"Fraction", "12.5", 0, "12.5"},
    {"FloatWithZeroFraction", "12.0", 0, "12.0"},
    {"Exponent", "1e2", 0, "1e2"},
    {"FractionWithTrailingZero", "1.50", 0, "1.50"},
    {"CapitalExponent", "-2.5E+3", 0, "-2.5E+3"},
    {"BeyondADouble", "1e400", 0, "1e400"},
    {"BelowADouble", "-1e400", 0, "-1e400"},
    {"True", "true", 0, std::nullopt},
    {"False", "false", 0, std::nullopt},
    {"Null", "null", 0, std::nullopt},
    {"EmptyObject", "{}", 0, std::nullopt},
    {"EmptyArray", "[]", 0, std::nullopt},
    {"ArrayHoldingNumber", "[12]", 0, std::nullopt},
    {"EmptyString", R"("")", 0, ""},
    {"StringLeadingSpace", R"(" 12")", 0, " 12"},
    {"StringTrailingSpace", R"("12 ")", 0, "12 "},
    {"StringTrailingLetter", R"("12a")", 0, "12a"},
    {"StringPlusSign", R"("+7")", 7, "+7"},
    {"StringMinusSign", R"("-5")", -5, "-5"},
    {"StringFraction", R"("12.0")", 0, "12.0"},
    {"StringHex", R"("0x10")", 0, "0x10"},
    {"StringLeadingZeros", R"("007")", 7, "007"},
    {"StringFullwidthDigits", "\"\xef\xbc\x91\xef\xbc\x92\"", 0, "\xef\xbc\x91\xef\xbc\x92"},
    {"StringEscapedDigits", R"("\u0031\u0032")", 12, "12"},
    {"NegativeInteger", "-5", -5, "-5"},
    {"NegativeZero", "-0", 0, "0"},
    {"Int32Max", "2147483647", kInt32Max, "2147483647"},
    {"Int32MaxPlusOne", "2147483648", 0, "2147483648"},
    {"Int32Min", "-2147483648", kInt32Min, "-2147483648"},
    {"Int32MinMinusOne", "-2147483649", 0, "-2147483649"},
    {"Uint64Max", "18446744073709551615", 0, "18446744073709551615"},
    {"Int64Min", "-9223372036854775808", 0, "-9223372036854775808"},
    {"BeyondUint64", "99999999999999999999", 0, "99999999999999999999"},
    {"HugeFloat", "1e300", 0, "1e300"},
    {"StringInt32MaxPlusOne", R"("2147483648")", 0, "2147483648"},
    {"StringInt32Min", R"("-2147483648")", kInt32Min, "-2147483648"},
    {"StringNonAscii", R"("caf\u00e9")", 0, "caf\xc3\xa9"},
};

void PrintTo(const ScalarCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonScalarRead : public testing::TestWithParam<ScalarCase> {};

TEST_P(JsonScalarRead, ReadsIntAndText) {
    const ScalarCase& c = GetParam();
    Tree tree = parseValid(c.json);
    EXPECT_EQ(json::asInt(&tree), c.asInt) << c.json;
    EXPECT_EQ(json::asText(&tree), c.asText) << c.json;
}

// asInt is defined as "the value's text read by parseInt32"; it takes a shortcut for
// numbers, which must agree with the definition.
TEST_P(JsonScalarRead, AsIntAgreesWithParsingItsText) {
    Tree tree = parseValid(GetParam().json);
    auto text = json::asText(&tree);
    // Two failures end in 0 here: a value without text, such as true or [], and text that
    // parseInt32 refuses, such as "12a".
    int32_t fromText = text ? json::parseInt32(*text).value_or(0) : 0;
    EXPECT_EQ(json::asInt(&tree), fromText) << GetParam().json;
}

// Each row runs through both tests above, so a new row must satisfy the expected columns and the
// agreement rule.
INSTANTIATE_TEST_SUITE_P(Table, JsonScalarRead, testing::ValuesIn(kScalarCases), CaseName());

TEST(JsonScalarReadExtra, NullPointerAndNonFiniteFloatsHaveNoValue) {
    EXPECT_EQ(json::asInt(nullptr), 0);
    EXPECT_EQ(json::asText(nullptr), std::nullopt);
    // Only a tree built in code can hold these; dump() would call them "null".
    for (double d : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")}) {
        Tree v = d;
        // Infinity and NaN have no JSON literal, so they are treated as having no text, and the
        // integer read then follows as 0.
        EXPECT_EQ(json::asText(&v), std::nullopt) << d;
        EXPECT_EQ(json::asInt(&v), 0) << d;
    }
}

// ---------------------------------------------------------------------------------------
// Table rows: by name and by position.

// The same stage row written as an object and as an array must read the same by position.
TEST(JsonRows, ObjectRowReadsByPositionLikeArrayRow) {
    const char* rows[] = {
        R"({"target": 30, "id": "7", "time": 45, "passReward": 120})",
        R"([30, "7", 45, 120])",
    };
    for (const char* text : rows) {
        SCOPED_TRACE(text);
        Tree row = parseValid(text);
        // ASSERT ends the test here on a wrong count, because the reads below rely on four
        // children.
        ASSERT_EQ(json::count(&row), 4u);
        EXPECT_EQ(json::asInt(json::at(&row, 0)), 30);
        EXPECT_EQ(json::asInt(json::firstChild(&row)), 30);
        EXPECT_EQ(json::asInt(json::at(&row, 1)), 7);
        EXPECT_EQ(json::asText(json::at(&row, 1)), "7");
        EXPECT_EQ(json::asInt(json::at(&row, 2)), 45);
        EXPECT_EQ(json::asInt(json::at(&row, 3)), 120);
        // Index 4 equals the count, the first position past the end.
        EXPECT_EQ(json::at(&row, 4), nullptr);
    }
}

TEST(JsonRows, ObjectMembersByNameAndPositionAreTheSameValue) {
    Tree row = parseValid(R"({"target": 30, "id": "7", "time": 45, "passReward": 120})");
    const char* names[] = {"target", "id", "time", "passReward"};
    for (size_t i = 0; i < std::size(names); ++i) {
        // This compares pointers, so both lookups must return the same node in the tree and not
        // merely equal values.
        EXPECT_EQ(json::member(&row, names[i]), json::at(&row, i)) << names[i];
    }
    // Names match by exact case, and an empty name is an ordinary name that this row doesn't have.
    EXPECT_EQ(json::member(&row, "Target"), nullptr);
    EXPECT_EQ(json::member(&row, ""), nullptr);
}

TEST(JsonRows, ShortRowReadsMissingElementsAsNothing) {
    Tree row = parseValid("[5, 6, 7]");
    ASSERT_EQ(json::count(&row), 3u);
    EXPECT_EQ(json::asInt(json::at(&row, 2)), 7);
    const Tree* missing = json::at(&row, 3);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(json::asInt(missing), 0);
    EXPECT_EQ(json::asText(missing), std::nullopt);
    // The largest index would slip through a bounds check that adds to the index or narrows it to
    // a smaller type.
    EXPECT_EQ(json::at(&row, std::numeric_limits<size_t>::max()), nullptr);
}

// Every member stays where it stands, so a row read by position sees them all; a lookup by
// name finds the last of a name.
TEST(JsonRows, MembersSharingANameAllStayInTextOrder) {
    Tree row = parseValid(R"({"a": 1, "b": 2, "a": 3, "c": 4})");
    ASSERT_EQ(json::count(&row), 4u);
    // The values were chosen as 1 to 4 in text order, so position i must read i + 1. Replacing the
    // first "a" by the second would leave three children and shift the rest.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(json::asInt(json::at(&row, static_cast<size_t>(i))), i + 1);
    EXPECT_EQ(json::asInt(json::member(&row, "a")), 3);
    EXPECT_EQ(json::asInt(json::member(&row, "b")), 2);
}

// A number no double holds is no error: it keeps its literal and reads as 0, and a fault
// after it is still reported where it stands.
TEST(JsonRows, NumbersBeyondADoubleReadAsZeroAndKeepTheirPlaces) {
    Tree row = parseValid("[1e400, 7, {\"x\": -9e999, \"y\": 2.50}, 1e300, 1e401]");
    EXPECT_EQ(json::asText(json::at(&row, 0)), "1e400");
    EXPECT_EQ(json::asInt(json::at(&row, 0)), 0);
    EXPECT_EQ(json::asInt(json::at(&row, 1)), 7);
    EXPECT_EQ(json::asText(json::member(json::at(&row, 2), "x")), "-9e999");
    EXPECT_EQ(json::asText(json::member(json::at(&row, 2), "y")), "2.50");
    EXPECT_EQ(json::asText(json::at(&row, 3)), "1e300");
    EXPECT_EQ(json::asText(json::at(&row, 4)), "1e401");

    // On the second line the space is column 1, 1e500 fills columns 2 to 6, and x stands in column
    // 8. Two oversized numbers come first, so handling them must not upset the position count.
    json::ParseResult bad = json::parse("[1e400,\n 1e500 x]");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error->line, 2);
    EXPECT_EQ(bad.error->column, 8);
}

TEST(JsonRows, NonContainersHaveNoChildren) {
    // Empty containers are in the list because they behave like scalars here: no children to count
    // or reach. The quoted "[1,2]" shows that a string's contents are not parsed again.
    const char* values[] = {"null",       "0",    "12", "1.5", R"("text")",
                            R"("[1,2]")", "true", "{}", "[]"};
    for (const char* text : values) {
        SCOPED_TRACE(text);
        Tree v = parseValid(text);
        EXPECT_EQ(json::count(&v), 0u);
        EXPECT_EQ(json::at(&v, 0), nullptr);
        EXPECT_EQ(json::firstChild(&v), nullptr);
        EXPECT_EQ(json::member(&v, "a"), nullptr);
    }
    EXPECT_EQ(json::count(nullptr), 0u);
    EXPECT_EQ(json::at(nullptr, 0), nullptr);
    EXPECT_EQ(json::firstChild(nullptr), nullptr);
    EXPECT_EQ(json::member(nullptr, "a"), nullptr);
}

TEST(JsonRows, ArraysHaveNoNamedMembers) {
    Tree v = parseValid(R"(["a", "b"])");
    EXPECT_EQ(json::member(&v, "a"), nullptr);
    // A name made of digits is not taken as an index into the array.
    EXPECT_EQ(json::member(&v, "0"), nullptr);
}

TEST(JsonRows, LookupsChainThroughMissingLevels) {
    Tree doc = parseValid(R"({"stages": [{"id": 1}, {"id": 2, "balls": [10, 11]}]})");
    const Tree* stages = json::member(&doc, "stages");
    EXPECT_EQ(json::asInt(json::member(json::at(stages, 1), "id")), 2);
    EXPECT_EQ(json::asInt(json::at(json::member(json::at(stages, 1), "balls"), 1)), 11);
    // Each missing step yields nullptr, which the next step accepts.
    EXPECT_EQ(json::member(json::at(stages, 5), "id"), nullptr);
    EXPECT_EQ(json::at(json::member(json::at(stages, 0), "balls"), 0), nullptr);
    // "balls" exists one level down, inside a stage, so a lookup on the document must not search
    // deeper; the count of the resulting null pointer is 0.
    EXPECT_EQ(json::count(json::member(&doc, "balls")), 0u);
}

// Our tree builder replaces nlohmann's; whatever it accepts must come out as nlohmann's own
// parser builds it (once kept literals and repeated names are folded the way nlohmann
// folds them), including containers that grow while children are open.
TEST(JsonRows, BuildsTheSameTreeAsNlohmann) {
    std::string bigTable = R"({"stages": [)";
    for (int i = 0; i < 2000; ++i) {
        // The comma goes before each row but the first, since a trailing comma would make the text
        // invalid.
        if (i > 0) bigTable += ',';
        bigTable += R"({"id": )" + std::to_string(i) + R"(, "tags": [)" + std::to_string(i) +
                    R"(, "x", {"k": [[], {}]}], "t": 1.5})";
    }
    bigTable += "]}";
    const std::string documents[] = {
        "0",
        R"("only a string")",
        "[]",
        "{}",
        R"([null, true, false, -1, 18446744073709551615, 2.5e-3, "\u00e9\ud83c\udfc0"])",
        R"({"b": {"z": 1, "a": [1, {"q": null}]}, "a": [], "b2": {}})",
        R"({"a": 1, "b": {"c": 2}, "a": {"d": [3]}})",
        "\xef\xbb\xbf[1]",
        bigTable,
    };
    for (const std::string& text : documents) {
        // The trace is cut to 80 bytes so that a failure in the large table doesn't print all 2000
        // rows.
        SCOPED_TRACE(text.substr(0, 80));
        // Our tree keeps number literals and repeated names, which nlohmann's doesn't, so it is
        // converted before comparing.
        Tree ours = hr::test::asNlohmannBuildsIt(parseValid(text));
        EXPECT_EQ(ours, Tree::parse(text));
        // nlohmann's equality treats 1 and 1.0 as equal. The dumped text differs for them, so this
        // also catches a number stored as the wrong type.
        EXPECT_EQ(ours.dump(), Tree::parse(text).dump());
    }
}

// ---------------------------------------------------------------------------------------
// Parse errors.

struct ErrorCase {
    const char* name;
    // A std::string and not a pointer, because some texts hold a NUL byte. Those rows pass an
    // explicit length, which must be kept in step with the literal.
    std::string text;
    int line;
    int column;
    const char* messagePart;
};

// Lines and columns start at 1, and a truncated text is reported one past its last byte: "[1, 2"
// has five bytes, so column 6. A fault is placed at the byte that can't continue, not at the start
// of the token: "[tru]" reports the bracket in column 5. In "[01]" the 0 is already a complete
// number, so the complaint is about the 1 in column 3. A CR LF pair ends one line, not two.
const ErrorCase kErrorCases[] = {
    {"FaultOnThirdLine", "{\n  \"a\": 1,\n  \"b\": [1 2]\n}", 3, 11, "unexpected number literal"},
    {"CrLfLineEnds", "[1,\r\n2,\r\n@]", 3, 1, "invalid literal"},
    {"TruncatedArray", "[1, 2", 1, 6, "unexpected end of input"},
    {"EmptyText", "", 1, 1, "unexpected end of input"},
    {"OnlySpace", "  \n ", 2, 2, "unexpected end of input"},
    {"TrailingContent", "[1]\n x", 2, 2, "expected end of input"},
    {"TrailingComma", "[1,]", 1, 4, "unexpected ']'"},
    {"MissingColon", "{\"a\" 1}", 1, 6, "expected ':'"},
    {"BadLiteral", "[tru]", 1, 5, "invalid literal"},
    {"NewlineInString", "[\"ab\ncd\"]", 1, 5, "control character"},
    {"Comment", "// stages\n[1]", 1, 1, "invalid literal"},
    {"LeadingZero", "[01]", 1, 3, "expected ']'"},
    {"BadEscape", R"(["\x"])", 1, 4, "invalid string"},
    {"LoneSurrogate", R"(["\ud800"])", 1, 9, "surrogate"},
    {"NulInsteadOfValue", std::string("[1,\0 2]", 7), 1, 4, "unexpected NUL byte"},
    {"NulAfterValue", std::string("[1]\n\0[2]", 8), 2, 1, "unexpected NUL byte"},
    {"NulOnly", std::string("\0", 1), 1, 1, "unexpected NUL byte"},
    {"NulInLiteral", std::string("[tru\0]", 6), 1, 5, "invalid literal"},
    {"NulInString", std::string("[\"a\0\"]", 6), 1, 4, "control character U+0000"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonParseError : public testing::TestWithParam<ErrorCase> {};

TEST_P(JsonParseError, ReportsPositionOfFault) {
    const ErrorCase& c = GetParam();
    ParseResult result = json::parse(c.text);
    ASSERT_FALSE(result.ok());
    // A failed parse hands back a null tree, never the part built before the fault.
    EXPECT_TRUE(result.tree.is_null());
    const json::ParseError& e = *result.error;
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.column, c.column);
    EXPECT_NE(e.message.find(c.messagePart), std::string::npos) << e.message;
    // We give the position ourselves; nlohmann's prefix and its own position would repeat it.
    EXPECT_EQ(e.message.find("json.exception"), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find("at line"), std::string::npos) << e.message;
}

INSTANTIATE_TEST_SUITE_P(Table, JsonParseError, testing::ValuesIn(kErrorCases), CaseName());

TEST(JsonDescribe, NamesSourceAndPosition) {
    struct Case {
        json::ParseError error;
        const char* source;
        const char* expected;
    };
    const Case cases[] = {
        {{"syntax error X", 3, 14},
         "Config/StageData",
         "Config/StageData: line 3, column 14: syntax error X"},
        {{"syntax error X", 1, 1}, "", "line 1, column 1: syntax error X"},
        {{"out of memory while parsing", 0, 0}, "host", "host: out of memory while parsing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::describe(c.error, c.source), c.expected);
    }
}

TEST(JsonDescribe, WorksOnARealError) {
    ParseResult result = json::parse("[\n1,\n  x]");
    ASSERT_FALSE(result.ok());
    // Only the start is compared, since the rest of the message is the parser's own wording. The x
    // stands on the third line after two spaces, hence column 3.
    EXPECT_TRUE(json::describe(*result.error, "Config/StageData")
                    .starts_with("Config/StageData: line 3, column 3: syntax error"))
        << json::describe(*result.error, "Config/StageData");
}

struct NestingCase {
    const char* name;
    const char* opener;  // one piece: `levels` opening brackets
    // Must equal the number of brackets in the opener, as the piece counts and expected columns
    // are worked out from it.
    int levels;
    const char* inner;  // what the innermost level holds
    const char* closer;
};

const NestingCase kNestingCases[] = {
    {"Arrays", "[", 1, "0", "]"},
    {"Objects", R"({"a":)", 1, "0", "}"},
    {"Mixed", R"([{"a":)", 2, "0", "}]"},
};

void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonNesting : public testing::TestWithParam<NestingCase> {
protected:
    static int levelsPerPiece() { return GetParam().levels; }
    // With the Mixed case, two closed pieces give [{"a":[{"a":0}]}], four levels deep. Unclosed
    // text stops right after the last opener, without the inner value.
    static std::string nested(int pieces, bool closed) {
        const NestingCase& c = GetParam();
        std::string text = repeat(c.opener, pieces);
        if (closed) text += c.inner + repeat(c.closer, pieces);
        return text;
    }
    // Column of the first opening bracket past the limit.
    static int columnOfLevel(int level) {
        // The level is turned into the piece that opens it and the bracket within that piece. For
        // Mixed, level 257 is the first bracket of piece 128 counted from 0; each piece is 6
        // bytes, so the column is 128 * 6 + 0 + 1 = 769. Plain arrays give 257 and plain objects,
        // at 5 bytes a piece, 1281.
        std::string_view opener = GetParam().opener;
        int piece = (level - 1) / levelsPerPiece();
        // In one-level pieces the remainder is 0 for every level, so the search for '{' matters
        // just for the second level of a Mixed piece.
        size_t inPiece = (level - 1) % levelsPerPiece() == 0 ? 0 : opener.find('{');
        return static_cast<int>(piece * opener.size() + inPiece) + 1;
    }
};

TEST_P(JsonNesting, AcceptsExactlyTheLimit) {
    // The limit must divide evenly by the levels in a piece, or the text would stop short of it.
    // At 256 levels, Mixed needs 128 pieces.
    int pieces = json::kMaxDepth / levelsPerPiece();
    ParseResult result = json::parse(nested(pieces, true));
    ASSERT_TRUE(result.ok()) << json::describe(*result.error, "nested");
    const Tree* v = &result.tree;
    // Going down one child per level proves that the tree really has the full depth; after the
    // loop v must be the innermost 0. firstChild works alike for arrays and objects, so one loop
    // serves all three cases.
    for (int level = 0; level < json::kMaxDepth; ++level) {
        ASSERT_TRUE(v->is_structured()) << level;
        v = json::firstChild(v);
    }
    EXPECT_EQ(json::asText(v), "0");
}

TEST_P(JsonNesting, RejectsOneLevelPastTheLimitAtItsBracket) {
    // For the two-level piece, one more piece than the limit holds also goes one level past.
    int pieces = json::kMaxDepth / levelsPerPiece() + 1;
    // In the unclosed text two faults compete, and the depth error has to win over the unexpected
    // end of input because its bracket comes first.
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "unclosed");
        ParseResult result = json::parse(nested(pieces, closed));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->message, "nested deeper than 256 levels");
        EXPECT_EQ(result.error->line, 1);
        EXPECT_EQ(result.error->column, columnOfLevel(json::kMaxDepth + 1));
        EXPECT_TRUE(result.tree.is_null());
    }
}

// Deep enough to overflow the stack in any recursive step; must come back as an error.
TEST_P(JsonNesting, HundredThousandLevelsIsAnError) {
    for (bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "unclosed");
        ParseResult result = json::parse(nested(100'000, closed));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->message, "nested deeper than 256 levels");
        // The column is the same as for one level too many: the error belongs to the first bracket
        // past the limit, however many follow.
        EXPECT_EQ(result.error->column, columnOfLevel(json::kMaxDepth + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JsonNesting, testing::ValuesIn(kNestingCases), CaseName());

TEST(JsonNestingLimit, BracketsInsideStringsDoNotCount) {
    // The key holds an escaped quote followed by '[', which must not end the string early.
    const std::string text = "[\"[[{\", {\"k\\\"[\": [1], \"x\": 2}]\n";
    ParseResult result = json::parse(text, 2);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error->message, "nested deeper than 2 levels");
    EXPECT_EQ(result.error->line, 1);
    // find() counts from 0 and columns from 1, hence the added 1.
    EXPECT_EQ(result.error->column, static_cast<int>(text.find("[1]")) + 1);
    EXPECT_TRUE(json::parse(text, 3).ok());
}

TEST(JsonNestingLimit, CustomLimits) {
    struct Case {
        const char* text;
        int maxDepth;
        std::optional<std::string> error;  // nullopt: accepted
    };
    // A scalar needs no depth, so it passes even with limit 0. A negative limit acts as 0 and is
    // reported as 0, and the message uses the singular for 1.
    const Case cases[] = {
        {"[[1]]", 2, std::nullopt},
        {"[[1]]", 1, "nested deeper than 1 level"},
        {"5", 0, std::nullopt},
        {"[]", 0, "nested deeper than 0 levels"},
        {"{}", -3, "nested deeper than 0 levels"},
        {"\"[[[\"", -3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " limit " + std::to_string(c.maxDepth));
        ParseResult result = json::parse(c.text, c.maxDepth);
        if (c.error) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error->message, *c.error);
        } else {
            // The message is read only if the check fails, when an error is present.
            EXPECT_TRUE(result.ok()) << result.error->message;
        }
    }
}

TEST(JsonUtf8, IllFormedBytesAreErrorsWithAsciiMessages) {
    struct Case {
        const char* name;
        std::string text;
        int column;
    };
    // Columns count bytes, not characters, and point at the first byte that breaks the sequence.
    // In Truncated, the bracket, quote and two lead bytes fill columns 1 to 4, so the closing
    // quote in column 5 is the fault. In Overlong the first byte can't start any sequence, so the
    // fault is already at column 3.
    const Case cases[] = {
        {"StrayByteInString", "[\"a\xff\"]", 4},
        {"BadContinuation", "[\"\xc3\x28\"]", 4},
        {"Overlong", "[\"\xc0\xaf\"]", 3},
        {"Truncated", "[\"\xe2\x82\"]", 5},
        {"EncodedSurrogate", "[\"\xed\xa0\x80\"]", 4},
        {"BeyondUnicode", "[\"\xf4\x90\x80\x80\"]", 4},
        {"OutsideString", "[\xff]", 2},
        {"AtEndOfText", "\"\xe2", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParseResult result = json::parse(c.text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error->line, 1);
        EXPECT_EQ(result.error->column, c.column);
        // The message quotes the bytes read; it must itself be printable and dumpable.
        for (char ch : result.error->message) {
            // Without the cast, a byte such as 0xff would be negative where char is signed and
            // would pass the comparison.
            EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << result.error->message;
        }
        // nlohmann's dump() throws by default on strings that are not valid UTF-8, so a message
        // with raw input bytes in it would fail here.
        EXPECT_NO_THROW((void)Tree(result.error->message).dump());
    }
}

TEST(JsonUtf8, WellFormedTextKeepsItsBytes) {
    // The text mixes sequences of two, three and four bytes, so each multi-byte length is covered
    // once.
    const std::string text = "{\"name\": \"Ball \xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\x80\"}";
    Tree tree = parseValid(text);
    EXPECT_EQ(json::asText(json::member(&tree, "name")),
              "Ball \xc3\xa9\xe2\x82\xac\xf0\x9f\x8f\x80");
}

// ---------------------------------------------------------------------------------------
// parseInt32.

struct IntTextCase {
    const char* name;
    const char* text;
    std::optional<int32_t> strict;  // allowSurroundingSpace = false
    // Spacing is tolerated around the number alone; the space inside "+ 5" or "5 5" is refused in
    // both modes.
    std::optional<int32_t> spaced;  // allowSurroundingSpace = true
};

// Overflow is judged by value and not by digit count, so LeadingZeros passes with 22 digits while
// 2147483648 is refused. Surrounding space means ASCII whitespace; a non-breaking space doesn't
// count. That row's literal is split in two because the 5 would otherwise be read as part of the
// hex escape before it.
const IntTextCase kIntTextCases[] = {
    {"Plain", "25", 25, 25},
    {"SpaceAround", " 25 ", std::nullopt, 25},
    {"TabAndNewline", "\t-3\n", std::nullopt, -3},
    {"VerticalTabFormFeedReturn", "\v7\f\r", std::nullopt, 7},
    {"Letters", "abc", std::nullopt, std::nullopt},
    {"Empty", "", std::nullopt, std::nullopt},
    {"OnlySpace", "  \t", std::nullopt, std::nullopt},
    {"Fraction", "1.5", std::nullopt, std::nullopt},
    {"OnlyPlus", "+", std::nullopt, std::nullopt},
    {"OnlyMinus", "-", std::nullopt, std::nullopt},
    {"SpacedMinus", " - ", std::nullopt, std::nullopt},
    {"SpaceAfterSign", "+ 5", std::nullopt, std::nullopt},
    {"SpaceInside", "5 5", std::nullopt, std::nullopt},
    {"TwoSigns", "+-5", std::nullopt, std::nullopt},
    {"TrailingLetter", "12a", std::nullopt, std::nullopt},
    {"Exponent", "1e2", std::nullopt, std::nullopt},
    {"PlusSign", "+7", 7, 7},
    {"MinusZero", "-0", 0, 0},
    {"LeadingZeros", "0000000000002147483647", kInt32Max, kInt32Max},
    {"Int32Max", "2147483647", kInt32Max, kInt32Max},
    {"Int32MaxPlusOne", "2147483648", std::nullopt, std::nullopt},
    {"Int32Min", "-2147483648", kInt32Min, kInt32Min},
    {"Int32MinMinusOne", "-2147483649", std::nullopt, std::nullopt},
    {"ManyDigits", "99999999999999999999999999999", std::nullopt, std::nullopt},
    {"NonBreakingSpace",
     "\xc2\xa0"
     "5",
     std::nullopt, std::nullopt},
    {"ArabicIndicDigit", "\xd9\xa3", std::nullopt, std::nullopt},
};

void PrintTo(const IntTextCase& c, std::ostream* os) {
    *os << c.name;
}

class JsonParseInt32 : public testing::TestWithParam<IntTextCase> {};

TEST_P(JsonParseInt32, StrictAndSpaced) {
    const IntTextCase& c = GetParam();
    // Calling without the second argument must mean strict, so this line pins the default too.
    EXPECT_EQ(json::parseInt32(c.text), c.strict) << '"' << c.text << '"';
    EXPECT_EQ(json::parseInt32(c.text, true), c.spaced) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(Table, JsonParseInt32, testing::ValuesIn(kIntTextCases), CaseName());

TEST(JsonParseInt32Extra, RejectsEmbeddedNul) {
    // The explicit length of 4 carries the view past the NUL, which a plain C string would end at.
    // The literal is split so that \0 and 3 don't merge into one octal escape.
    EXPECT_EQ(json::parseInt32(std::string_view("12\0"
                                                "3",
                                                4)),
              std::nullopt);
    // Even when surrounding space is allowed, a trailing NUL is not skipped as space.
    EXPECT_EQ(json::parseInt32(std::string_view("12\0", 3), true), std::nullopt);
}

}  // namespace
