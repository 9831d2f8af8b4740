// The host message protocol without threads: cutting bytes into lines, reading a line's
// fields, which lines are dropped with which log line, and the game-to-host request log.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "host/desktop/host_line.hpp"
#include "host/desktop/host_messages.hpp"
#include "host/desktop/line_reader.hpp"
#include "host/host_requests.hpp"
#include "tests/support/case_name.hpp"

namespace {

using namespace host::desktop;
using Lines = std::vector<std::string>;

// Lines as "<number>:<text>", dropped ones as "<number>:TOO LONG".
struct CollectLines final : LineSink {
    // Both kinds of entry go into one list, so comparing a single vector checks the text, the
    // numbering and the place of each dropped line.
    Lines got;
    void line(std::size_t n, std::string_view text) override {
        got.push_back(std::to_string(n) + ":" + std::string(text));
    }
    void tooLong(std::size_t n, std::size_t) override {
        got.push_back(std::to_string(n) + ":TOO LONG");
    }
};

// Feeds `input` in pieces of `chunk` bytes (0: all at once), then ends it.
Lines readLines(std::string_view input, std::size_t chunk, std::size_t maxLine) {
    LineReader reader(maxLine);
    CollectLines sink;
    // One more than the size takes the whole input in a single piece. The step must not stay zero,
    // or the loop below would never move on.
    if (chunk == 0) chunk = input.size() + 1;
    // substr() shortens the last piece to what is left. Empty input skips the loop, so that case
    // rests on finish() alone.
    for (std::size_t at = 0; at < input.size(); at += chunk)
        reader.feed(input.substr(at, chunk), sink);
    // Hands over a last line that has no newline, such as "4:f g" in the first case; without it
    // that line would be missing.
    reader.finish(sink);
    return sink.got;
}

struct SplitCase {
    const char* name;
    std::string input;
    // The limit leaves out the line ending: at 8, "12345678\r\n" passes and "123456789\n" does
    // not.
    std::size_t maxLine;
    Lines lines;
};
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

const SplitCase kSplitCases[] = {
    {"NewlinesAndCrLf", "a b c\r\nd e\n\nf g", 64, {"1:a b c", "2:d e", "3:", "4:f g"}},
    {"LoneCrStaysInTheLine", "a\rb\n\r\n", 64, {"1:a\rb", "2:"}},
    {"NothingAtAll", "", 64, {}},
    {"OnlyANewline", "\n", 64, {"1:"}},
    {"ExactlyTheLimit", "12345678\n", 8, {"1:12345678"}},
    {"TheLimitWithCrLf", "12345678\r\nx\n", 8, {"1:12345678", "2:x"}},
    {"OneOverTheLimit", "123456789\nok\n", 8, {"1:TOO LONG", "2:ok"}},
    {"FarOverTheLimitThenMore",
     std::string(100, 'x') + "\nafter\n" + std::string(9, 'y'),
     8,
     {"1:TOO LONG", "2:after", "3:TOO LONG"}},
    {"OverTheLimitByACarriageReturnThatIsNotBeforeANewline", "12345678\r", 8, {"1:12345678"}},
};

class HostLineSplitting : public ::testing::TestWithParam<SplitCase> {};

// Pieces of 3 split "a b c\r\nd" as "a b", " c\r", "\nd", so the reader has to remember a carriage
// return from one feed() to the next. Pieces of 1 cut at each possible place.
TEST_P(HostLineSplitting, GivesTheSameLinesWhateverTheChunks) {
    const SplitCase& c = GetParam();
    for (std::size_t chunk : {0, 1, 2, 3, 7}) {
        // The case name does not tell which piece size failed, so the trace adds it.
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        EXPECT_EQ(readLines(c.input, chunk, c.maxLine), c.lines);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostLineSplitting, ::testing::ValuesIn(kSplitCases),
                         hr::test::CaseName());

TEST(HostLineSplitting, ALineSplitAcrossReadsAtTheDefaultLimitIsReassembled) {
    // The prefix "Bridge OnMessage " is 17 bytes, so the line ends 3 bytes under the limit.
    const std::string payload(LineReader::kMaxLineBytes - 20, 'p');
    const std::string line = "Bridge OnMessage " + payload;
    LineReader reader;
    CollectLines sink;
    reader.feed(line.substr(0, 10), sink);
    reader.feed(line.substr(10, 30000), sink);
    // 30010 bytes are in by now, but no newline, so the sink must not have seen a partial line.
    EXPECT_TRUE(sink.got.empty());
    // Picks up at 10 + 30000. The same piece also holds a second line, which must not run into the
    // long one; both end in a newline, so no finish() is needed.
    reader.feed(line.substr(30010) + "\nnext one\n", sink);
    EXPECT_EQ(sink.got, (Lines{"1:" + line, "2:next one"}));
}

struct ParseCase {
    const char* name;
    std::string line;
    LineKind kind;
    // The fields default to empty, so a row for a dropped line also checks that the parser hands
    // out no half-read object or message.
    const char* object = "";
    const char* message = "";
    const char* payload = "";
};
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs of blanks may stand before the object and between object and message, but only one
// separator is taken before the payload: "G M  x y" gives " x y". The NotUtf8 rows cover stray,
// cut-off and overlong sequences, a surrogate, and a value past U+10FFFF.
const ParseCase kParseCases[] = {
    {"ThreeFields", "GameSDKManager OnMessageVideoReward 25", LineKind::Message, "GameSDKManager",
     "OnMessageVideoReward", "25"},
    {"PayloadKeepsItsSpaces", "G OnMessageGoogleLogin true ", LineKind::Message, "G",
     "OnMessageGoogleLogin", "true "},
    {"PayloadAfterOneSeparatorOnly", "G M  x y", LineKind::Message, "G", "M", " x y"},
    {"JsonPayload", R"(G OnMessageFacebookGetScore [{"data": []}])", LineKind::Message, "G",
     "OnMessageFacebookGetScore", R"([{"data": []}])"},
    {"TabsAndLeadingBlanks", " \tG\t\tM\tp", LineKind::Message, "G", "M", "p"},
    {"TwoFieldsEmptyPayload", "G M", LineKind::Message, "G", "M", ""},
    {"TwoFieldsAndASeparator", "G M ", LineKind::Message, "G", "M", ""},
    {"Utf8Payload", "G M caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x80", LineKind::Message, "G", "M",
     "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x80"},
    {"OneField", "GameSDKManager", LineKind::TooFewFields},
    {"OneFieldAndBlanks", "  G  ", LineKind::TooFewFields},
    {"Empty", "", LineKind::Empty},
    {"Blanks", " \t ", LineKind::Empty},
    {"Comment", "  # G M p", LineKind::Comment},
    {"Latin1Byte", "G M caf\xe9", LineKind::NotUtf8},
    {"StrayContinuation", "G \x80 p", LineKind::NotUtf8},
    {"OverlongSlash", "G M \xc0\xaf", LineKind::NotUtf8},
    {"OverlongThreeBytes", "G M \xe0\x80\xaf", LineKind::NotUtf8},
    {"Surrogate", "G M \xed\xa0\x80", LineKind::NotUtf8},
    {"AboveTheLastCodePoint", "G M \xf4\x90\x80\x80", LineKind::NotUtf8},
    {"TruncatedAtTheEnd", "G M \xe2\x82", LineKind::NotUtf8},
    {"TruncatedInTheMiddle", "G M \xe2\x82x", LineKind::NotUtf8},
    {"ByteFF", "G M \xff", LineKind::NotUtf8},
};

class HostLineParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HostLineParsing, ReadsTheFields) {
    const ParseCase& c = GetParam();
    HostLine got = parseHostLine(c.line);
    EXPECT_EQ(got.kind, c.kind);
    EXPECT_EQ(got.object, c.object);
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.payload, c.payload);
    // Ties the validator to the parser: a line is refused as NotUtf8 exactly when isUtf8() says
    // no, so blank, comment and short lines must still count as valid text.
    EXPECT_EQ(isUtf8(c.line), c.kind != LineKind::NotUtf8);
}

INSTANTIATE_TEST_SUITE_P(Table, HostLineParsing, ::testing::ValuesIn(kParseCases),
                         hr::test::CaseName());

TEST(HostLineHandler, DeliversGoodLinesAndLogsOneLineForEachDroppedOne) {
    std::vector<std::string> delivered;
    // The handler is itself the sink: the reader cuts the lines and numbers them, the handler
    // parses each one and then delivers, logs or skips it.
    HostLineHandler handler(
        "script.txt", [&](std::string_view o, std::string_view m, std::string_view p) {
            delivered.push_back(std::string(o) + "|" + std::string(m) + "|" + std::string(p));
        });
    LineReader reader(32);
    eng::LogCapture log;
    reader.feed("A M 1\nlonely\n\n# note\nA M caf\xe9\n", handler);
    // The 40 byte line is number 6 and breaks the limit of 32. "A M 2" has no newline and is
    // delivered only by finish().
    reader.feed(std::string(40, 'z') + "\nA M 2", handler);
    reader.finish(handler);

    EXPECT_EQ(delivered, (std::vector<std::string>{"A|M|1", "A|M|2"}));
    EXPECT_EQ(handler.delivered(), 2u);
    EXPECT_EQ(handler.dropped(), 3u);
    EXPECT_EQ(log.count("script.txt, line 2: wants <object> <message>", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("script.txt, line 3: empty; ignored"), 1);
    EXPECT_EQ(log.count("line 4"), 0) << "comments are quiet";
    EXPECT_EQ(log.count("script.txt, line 5: not UTF-8 text; dropped", eng::LogLevel::Warning), 1);
    EXPECT_EQ(
        log.count("script.txt, line 6: longer than 32 bytes; dropped", eng::LogLevel::Warning), 1);
    // One warning for each dropped line and no more, which also shows that the note about the
    // empty line is logged below warning level.
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 3);
}

TEST(HostRequests, EachRequestIsOneDebugLine) {
    // The capture has to exist before the first request, since it is what the lines are read back
    // from.
    eng::LogCapture log;
    host::logHostRequest("ShowPauseInterstitial");
    host::logHostRequest("googleUploadLB", host::hostArgs(120, 0));
    // -0.25 has an exact binary form, so the expected text does not hang on rounding.
    host::logHostRequest("ShowNativeAds", host::hostArgs(1080, -0.25f));
    host::logHostRequest("ShowBannerToTop", host::hostArgs(false));
    host::logHostRequest("FacebookGetUserInfo", host::hostArgs(std::string("42")));
    // Stops the test here on a wrong count, because the checks below index the list.
    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(log.lines()[0].text, "host request: ShowPauseInterstitial()");
    EXPECT_EQ(log.lines()[1].text, "host request: googleUploadLB(120, 0)");
    EXPECT_EQ(log.lines()[2].text, "host request: ShowNativeAds(1080, -0.25)");
    EXPECT_EQ(log.lines()[3].text, "host request: ShowBannerToTop(false)");
    EXPECT_EQ(log.lines()[4].text, "host request: FacebookGetUserInfo(\"42\")");
    for (const auto& line : log.lines())
        EXPECT_EQ(line.level, eng::LogLevel::Debug);
}

}  // namespace
