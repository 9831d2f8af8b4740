// The command line: what it accepts, and the exit codes of what it refuses.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.hpp"

namespace {

using hoop::app::AppOptions;

// All that one call of parseOptions leaves behind. In these tests rc is -1 when the arguments are
// accepted and the game should go on; 0 and 2 are codes to exit with.
struct Parsed {
    int rc;
    AppOptions options;
    std::string out, err;
};

// Runs parseOptions as main would, with the program name put in front as argv[0]. The list is
// taken by value because of that insertion, and each call starts from a new AppOptions, so fields
// no argument touches show their defaults.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "hooprush");
    std::vector<const char*> argv;
    // By reference, since the pointers must lead into args itself; those of a loop copy would
    // dangle after each turn. The insertion comes first because it may move the strings.
    for (auto& a : args)
        argv.push_back(a.c_str());
    Parsed p;
    std::ostringstream out, err;
    p.rc = hoop::app::parseOptions(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(CommandLine, AcceptedOptionsLandInTheStruct) {
    Parsed p = parse({"--headless", "--frames", "120", "--seed", "42", "--data-dir", "/tmp/x",
                      "--platform", "desktop", "--scene", "GameScene"});
    // Stops here on a refusal, so that the message in err is shown instead of a row of mismatched
    // fields.
    ASSERT_EQ(p.rc, -1) << p.err;
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.frames, 120);
    EXPECT_EQ(p.options.seed, 42u);
    EXPECT_EQ(p.options.dataDir, "/tmp/x");
    EXPECT_EQ(p.options.platform, eng::RuntimePlatform::Desktop);
    EXPECT_EQ(p.options.scene, "GameScene");

    Parsed d = parse({});
    EXPECT_EQ(d.rc, -1);
    EXPECT_EQ(d.options.platform, eng::RuntimePlatform::Android)
        << "the desktop build emulates a phone";
    // The seed is an optional, so "not given" stays distinct from a given seed of 0.
    EXPECT_FALSE(d.options.seed.has_value());
}

TEST(CommandLine, HelpAndVersionExitZero) {
    Parsed h = parse({"--help"});
    EXPECT_EQ(h.rc, 0);
    for (const char* opt :
         {"--headless", "--frames", "--seed", "--data-dir", "--platform", "--scene", "prefs"})
        EXPECT_NE(h.out.find(opt), std::string::npos) << opt;
    Parsed v = parse({"--version"});
    EXPECT_EQ(v.rc, 0);
    EXPECT_NE(v.out.find("Hoop Rush"), std::string::npos);
}

TEST(CommandLine, BadArgumentsExitTwoWithAMessage) {
    // Each row is a separate command line. A row of one word is an unknown option, an option
    // lacking its value, or a word that belongs to no option. 18446744073709551616 is 2^64, one
    // more than 64 bits hold, and 1.01 is just past the top of the skill range.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "-3"},
        {"--frames", "many"},
        {"--platform", "windows"},
        {"--no-such-option"},
        {"--seed"},
        {"stray"},
        // An unsigned number would take "-1" as 2^64 - 1; NaN slips through a range check.
        {"--seed", "-1"},
        {"--seed", "+5"},
        {"--seed", "18446744073709551616"},
        {"--skill", "nan"},
        {"--skill", "inf"},
        {"--skill", "1.01"},
        {"--msaa", "3"},
        {"--msaa", "16x"},
        {"--controls", "tap"},
        {"--controls", "Hold"},
        {"--controls"},
    };
    for (const auto& args : bad) {
        Parsed p = parse(args);
        // One-word rows have no args[1], so the message checks the size before reading it.
        EXPECT_EQ(p.rc, 2) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(p.err.find("hooprush:"), std::string::npos) << args[0];
    }
}

TEST(CommandLine, MultisamplingIsChosenByTheRendererUnlessForced) {
    // "auto" gives -1, the same as leaving the option out, while "off" and "0" both give 0. This
    // -1 is a sample setting and has nothing to do with the -1 in rc.
    const std::pair<const char*, int> cases[] = {{"auto", -1}, {"off", 0}, {"0", 0},
                                                 {"2", 2},     {"4", 4},   {"8", 8}};
    for (const auto& [given, samples] : cases) {
        Parsed p = parse({"--msaa", given});
        ASSERT_EQ(p.rc, -1) << given << ": " << p.err;
        EXPECT_EQ(p.options.msaa, samples) << given;
    }
    EXPECT_EQ(parse({}).options.msaa, -1);
}

TEST(CommandLine, ControlsAreHoldOrSwipeAndUnsetByDefault) {
    EXPECT_EQ(parse({"--controls", "hold"}).options.controls, "hold");
    EXPECT_EQ(parse({"--controls", "swipe"}).options.controls, "swipe");
    // Unset is an empty string, which differs from both accepted words, so a caller can tell that
    // no choice was made.
    EXPECT_EQ(parse({}).options.controls, "");
    EXPECT_NE(parse({"--help"}).out.find("--controls"), std::string::npos);
}

TEST(CommandLine, FrameTimesTakeAFileAndAreOffByDefault) {
    EXPECT_EQ(parse({"--frame-times", "/tmp/f.txt"}).options.frameTimes, "/tmp/f.txt");
    EXPECT_EQ(parse({}).options.frameTimes, "");
    EXPECT_EQ(parse({"--frame-times"}).rc, 2) << "the file is required";
    EXPECT_NE(parse({"--help"}).out.find("--frame-times"), std::string::npos);
}

TEST(CommandLine, PrefsSubcommandTakesItsWords) {
    Parsed p = parse({"--data-dir", "/tmp/y", "prefs", "set", "Coin", "25"});
    ASSERT_EQ(p.rc, -1) << p.err;
    EXPECT_TRUE(p.options.prefsCommand);
    // The words after "prefs" are kept in order and as text: "25" is not turned into a number
    // here.
    EXPECT_EQ(p.options.prefsArgs, (std::vector<std::string>{"set", "Coin", "25"}));
    EXPECT_EQ(p.options.dataDir, "/tmp/y");
}

}  // namespace

// The accepted ends of the ranges whose next values are refused above: 18446744073709551615 is
// 2^64 - 1. Skill includes both 0 and 1, which a float holds exactly, so plain equality will do.
TEST(CommandLine, SeedAndSkillTakeTheirWholeRange) {
    Parsed p = parse({"--seed", "18446744073709551615", "--skill", "0"});
    ASSERT_EQ(p.rc, -1) << p.err;
    EXPECT_EQ(p.options.seed, 18446744073709551615u);
    EXPECT_EQ(p.options.skill, 0.0f);
    EXPECT_EQ(parse({"--skill", "1"}).options.skill, 1.0f);
}

// Options are picked out wherever they stand, after the words or between them, and must not end up
// in prefsArgs. The second command line also covers the "--name=value" form: only "list" is left
// as a word.
TEST(CommandLine, GameOptionsMayFollowThePrefsSubcommand) {
    Parsed p = parse({"prefs", "set", "Coin", "5", "--data-dir", "/tmp/z"});
    ASSERT_EQ(p.rc, -1) << p.err;
    EXPECT_TRUE(p.options.prefsCommand);
    EXPECT_EQ(p.options.prefsArgs, (std::vector<std::string>{"set", "Coin", "5"}));
    EXPECT_EQ(p.options.dataDir, "/tmp/z");
    Parsed between = parse({"prefs", "--data-dir=/tmp/w", "list"});
    ASSERT_EQ(between.rc, -1) << between.err;
    EXPECT_EQ(between.options.prefsArgs, (std::vector<std::string>{"list"}));
    EXPECT_EQ(between.options.dataDir, "/tmp/w");
}
