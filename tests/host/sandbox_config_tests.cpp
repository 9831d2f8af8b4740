// The sandbox network's option string.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "host/ads/sandbox_config.hpp"
#include "tests/support/case_name.hpp"

namespace {

using host::ads::parseSandboxAdConfig;
using host::ads::SandboxAdConfig;

// Both tables below fill their structs by position, so the order of these fields must match the
// rows: four doubles in the order fill, latency, video, close, then the seed and the flag.
struct GoodCase {
    const char* name;
    const char* text;
    double fill, latency, video, close;
    std::uint64_t seed;
    bool autoClose;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

// The first two rows pin the defaults: fill 1, latency 1, video 5, close 2, seed 1, autoclose off.
// Later rows expect those same values for keys their text leaves out, so a changed default means
// editing several rows. The seed in Bounds is the largest 64-bit unsigned value.
const GoodCase kGood[] = {
    {"Empty", "", 1, 1, 5, 2, 1, false},
    {"Blank", "  ", 1, 1, 5, 2, 1, false},
    {"Documented", "fill=0.7,latency=1.5,video=5", 0.7, 1.5, 5, 2, 1, false},
    {"EveryKeyAnyOrderWithSpaces",
     " seed = 42 , autoclose=true,close=0,video=0.5, latency=0 ,fill=0", 0, 0, 0.5, 0, 42, true},
    {"Bounds", "fill=1,latency=3600,video=3600,close=3600,seed=18446744073709551615,autoclose=0", 1,
     3600, 3600, 3600, 18446744073709551615ull, false},
    {"Exponent", "latency=2e-1", 1, 0.2, 5, 2, 1, false},
};

class SandboxConfigGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(SandboxConfigGood, Parses) {
    const GoodCase& c = GetParam();
    SandboxAdConfig out;
    out.fillRate = -1;  // must be replaced, defaults included
    std::string error;
    ASSERT_TRUE(parseSandboxAdConfig(c.text, out, error)) << error;
    // These are exact comparisons of doubles: the text 0.7 must parse to the same double the
    // compiler makes of the literal 0.7.
    EXPECT_EQ(out.fillRate, c.fill);
    EXPECT_EQ(out.latencySeconds, c.latency);
    EXPECT_EQ(out.videoSeconds, c.video);
    EXPECT_EQ(out.interstitialCloseSeconds, c.close);
    EXPECT_EQ(out.seed, c.seed);
    EXPECT_EQ(out.autoClose, c.autoClose);
    EXPECT_TRUE(error.empty());

    // What describe() writes reads back the same.
    SandboxAdConfig again;
    // The round trip also needs describe() to write enough digits, since the fill rate is compared
    // exactly again.
    ASSERT_TRUE(parseSandboxAdConfig(host::ads::describe(out), again, error)) << error;
    EXPECT_EQ(again.fillRate, out.fillRate);
    EXPECT_EQ(again.seed, out.seed);
    EXPECT_EQ(again.autoClose, out.autoClose);
}

INSTANTIATE_TEST_SUITE_P(Table, SandboxConfigGood, ::testing::ValuesIn(kGood),
                         hr::test::CaseName());

struct BadCase {
    const char* name;
    const char* text;
    const char* error;  // a part of the message
};
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// Zero is refused for video but accepted for latency and close. SeedTooBig is one more than the
// seed accepted in Bounds, so the two rows fix the limit from both sides.
const BadCase kBad[] = {
    {"UnknownKey", "fill=1,speed=2", "unknown key \"speed\""},
    {"NoEquals", "fill", "\"fill\" is not key=value"},
    {"TrailingComma", "fill=1,", "\"\" is not key=value"},
    {"FillAboveOne", "fill=1.5", "fill wants a number from 0 to 1"},
    {"FillNegative", "fill=-0.1", "fill wants a number from 0 to 1"},
    {"FillNotANumber", "fill=lots", "\"fill=lots\""},
    {"FillNaN", "fill=nan", "fill wants"},
    {"LatencyInfinite", "latency=inf", "latency wants seconds from 0 to 3600"},
    {"LatencyTrailingText", "latency=1.5s", "latency wants"},
    {"LatencyEmpty", "latency=", "latency wants"},
    {"VideoZero", "video=0", "video wants seconds above 0"},
    {"CloseTooLong", "close=3601", "close wants seconds from 0 to 3600"},
    {"SeedNegative", "seed=-1", "seed wants a whole number"},
    {"SeedFraction", "seed=1.5", "seed wants a whole number"},
    {"SeedTooBig", "seed=18446744073709551616", "seed wants a whole number"},
    {"AutoCloseWord", "autoclose=yes", "autoclose wants 0, 1, false or true"},
    {"Twice", "fill=0.5,fill=0.6", "fill is given twice"},
};

class SandboxConfigBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(SandboxConfigBad, IsRefusedWithAMessageAndLeavesTheConfigAlone) {
    const BadCase& c = GetParam();
    SandboxAdConfig out;
    // 9 differs from the default latency of 1, so a parser that resets the config before it fails
    // is caught as well as one that writes parsed values early.
    out.latencySeconds = 9;
    std::string error;
    EXPECT_FALSE(parseSandboxAdConfig(c.text, out, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a prefix check.
    EXPECT_EQ(error.rfind("ad options: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(out.latencySeconds, 9);
}

INSTANTIATE_TEST_SUITE_P(Table, SandboxConfigBad, ::testing::ValuesIn(kBad), hr::test::CaseName());

}  // namespace
