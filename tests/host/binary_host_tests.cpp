// The real binary, run headless with `--host -`, played by a host program that writes
// message lines to its standard input: what the messages did is read back from the saved
// progress (`hooprush prefs get Coin`) and the log file in the data folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include "tests/support/case_name.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string output;
};

class HostedBinary : public ::testing::Test {
protected:
    void SetUp() override {
        // The game may exit before the host has written everything; a broken pipe must
        // then fail the test, not kill it.
        signal(SIGPIPE, SIG_IGN);
        char tmpl[] = "/tmp/hooprush-host-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string run(const std::string& args) const {
        return "timeout 60 " + std::string(HOOPRUSH_BINARY) + " --data-dir " + dir.string() + " " +
               args;
    }
    // Runs the game headless and writes `input` to its standard input, then closes it (the
    // end of the host's input ends a host-driven run).
    Outcome play(const std::string& input) const {
        const fs::path out = dir / "output.txt";
        const std::string cmd = run("--headless --seed 1 --host - >" + out.string() + " 2>&1");
        Outcome r;
        FILE* p = popen(cmd.c_str(), "w");
        if (!p) return r;
        // In pieces, as a host writes them.
        for (size_t at = 0; at < input.size(); at += 4096) {
            const size_t n = std::min<size_t>(4096, input.size() - at);
            if (std::fwrite(input.data() + at, 1, n, p) != n) break;
        }
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.output = slurp(out);
        return r;
    }
    Outcome command(const std::string& args) const {
        Outcome r;
        FILE* p = popen((run(args) + " 2>&1").c_str(), "r");
        if (!p) return r;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            r.output.append(buf, n);
        const int status = pclose(p);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    std::optional<long long> savedCoins() const {
        Outcome got = command("prefs get Coin");
        // An absent key reads as 0, as the game reads it.
        if (got.exitCode == 1 && got.output.find("Coin is not set") != std::string::npos) return 0;
        if (got.exitCode != 0) return std::nullopt;
        try {
            return std::stoll(got.output);
        } catch (...) {
            return std::nullopt;
        }
    }
    static std::string slurp(const fs::path& path) {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string log() const { return slurp(dir / "hooprush.log"); }

    fs::path dir;
};

// Whether `text` holds each of `parts`, in this order.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        const size_t found = text.find(part, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << part << "\" not found (in order) in the log:\n"
                   << text.substr(0, 20000);
        at = found + part.size();
    }
    return ::testing::AssertionSuccess();
}

struct HostCase {
    const char* name;
    std::optional<int> coinsBefore;  // none: a fresh device
    std::string input;
    long long coinsAfter;
    std::vector<std::string> logged;  // in this order
};
void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

const std::string kScores = R"([{"data":[{"user":{"id":"7","name":"Ann"},"score":40},)"
                            R"({"user":{"id":"8","name":"Bo"},"score":12},)"
                            R"({"user":{"id":"7","name":"Cy"},"score":3}]}])";

const HostCase kHostCases[] = {
    {"OfferRewardsAddTheirCoins",
     std::nullopt,
     "GameSDKManager OnMessageOfferReward 25\nGameSDKManager OnMessageOfferReward abc\n",
     25,
     {"host: 25 coins added (coins now 25)", "host: 0 coins added (coins now 25)"}},
    {"VideoRewardsWithSpacesAndSigns",
     10,
     "GameSDKManager OnMessageVideoReward  7 \r\nGameSDKManager OnMessageVideoReward -3\n"
     "GameSDKManager OnMessageVideoReward 2.5\n",
     14,
     {"host: 7 coins added", "host: -3 coins added", "host: 0 coins added"}},
    {"CoinsSaturateInsteadOfWrapping",
     2147483000,
     "GameSDKManager OnMessageOfferReward 2147483647\nGameSDKManager OnMessageOfferReward 1\n",
     2147483647,
     {"coins now 2147483647", "coins now 2147483647"}},
    {"OnlyExactlyTrueLogsIn",
     std::nullopt,
     "GameSDKManager OnMessageGoogleLogin true\nGameSDKManager OnMessageGoogleLogin TRUE\n"
     "GameSDKManager OnMessageFacebookLogin TRUE\nGameSDKManager OnMessageFacebookLogin true\n",
     0,
     {"host: Google log-in: true", "host: Google log-in: false", "host: Facebook log-in: false",
      "host: Facebook log-in: true"}},
    {"WrappedScoresGiveTheirEntriesInOrderAndAPictureGoesToTheFirstMatch",
     std::nullopt,
     "GameSDKManager OnMessageFacebookGetScore " + kScores +
         "\nGameSDKManager OnMessageFacebookGetUserInfo "
         R"([{"id":"7","picture":{"data":{"url":"http://pics/7.png"}}}])"
         "\nGameSDKManager OnMessageFacebookGetUserInfo "
         R"([{"id":"9","picture":{"data":{"url":"http://pics/9.png"}}}])"
         "\n",
     0,
     {"host: friends' scores: 3 entries", R"(friend 1: id "7", name "Ann", score 40)",
      R"(friend 2: id "8", name "Bo", score 12)", R"(friend 3: id "7", name "Cy", score 3)",
      R"(friend's picture for id "7": entry 1 of 3)",
      R"(friend's picture for id "9": no such friend; nothing changed)"}},
    {"UnwrappedScoresGiveAnEmptyList",
     std::nullopt,
     "GameSDKManager OnMessageFacebookGetScore " + kScores.substr(1, kScores.size() - 2) + "\n",
     0,
     {"host: friends' scores: 0 entries"}},
    {"TheDeveloperOverlaysRowsSendTheCommonMessages",
     std::nullopt,
     "DevOverlay Toggle\nDevOverlay Send offer-reward\nDevOverlay Send google-login\n"
     "DevOverlay Send no-such-row\n",
     25,
     {"developer overlay: OnMessageOfferReward 25", "host: 25 coins added",
      "developer overlay: OnMessageGoogleLogin true", "host: Google log-in: true",
      "developer overlay: no action \"no-such-row\""}},
};

class HostLines : public HostedBinary, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostLines, ReachTheGameThroughStandardInput) {
    const HostCase& c = GetParam();
    if (c.coinsBefore) {
        Outcome set = command("prefs set Coin " + std::to_string(*c.coinsBefore));
        ASSERT_EQ(set.exitCode, 0) << set.output;
    }
    Outcome game = play(c.input);
    EXPECT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(savedCoins(), c.coinsAfter);
    EXPECT_TRUE(inOrder(log(), c.logged));
}

INSTANTIATE_TEST_SUITE_P(Table, HostLines, ::testing::ValuesIn(kHostCases), hr::test::CaseName());

TEST_F(HostedBinary, BadAdsOrHostOptionsExitTwoWithTheReason) {
    struct Case {
        const char* args;
        const char* reason;
    };
    const Case cases[] = {
        {"--ads fill=2", "fill wants a number from 0 to 1"},
        {"--ads nokey=1", "nokey"},
        {"--ads fill=0.5,fill=0.7", "fill"},
        {"--host /no/such/file", "/no/such/file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = command(std::string("--headless --frames 1 ") + c.args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    }
}

// Bad lines are dropped, each with a log line, and the lines after them still work.
TEST_F(HostedBinary, BadLinesAreDroppedAndReadingGoesOn) {
    constexpr std::size_t kLineLimit = 16 * 1024 * 1024;  // the host input's longest line
    std::string input;
    input += "GameSDKManager OnMessageVideoReward 1\n";
    input +=
        "GameSDKManager OnMessageVideoReward " + std::string(kLineLimit, '9') + "\n";  // too long
    input += "GameSDKManager OnMessageVideoReward caf\xc3\n";                          // not UTF-8
    input += "GameSDKManager OnMessageFacebookGetScore " + std::string(kLineLimit, '[') + "\n";
    input += "GameSDKManager OnMessageFacebookGetScore " + std::string(60000, '[') + "\n";
    input += "GameSDKManager OnMessageFacebookGetScore {\"data\":\n";
    input += "GameSDKManager\n";
    input += "\n";
    input += "NoSuchObject OnMessageVideoReward 5\n";
    input += "GameSDKManager NotAMessageOfOurs 4\n";
    input += std::string("GameSDKManager OnMessageVideoReward \0\x01", 38) + "\n";
    input += "GameSDKManager OnMessageVideoReward 2";  // the last line, without its end
    Outcome game = play(input);
    EXPECT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(savedCoins(), 3);
    const std::string text = log();
    // The reader thread reports the dropped lines as it reads them, the main loop the
    // messages as it delivers them: each in its own order.
    EXPECT_TRUE(
        inOrder(text, {"line 2: longer than 16777216 bytes", "line 3: not UTF-8",
                       "line 4: longer than 16777216 bytes", "line 7: wants <object> <message>"}));
    EXPECT_TRUE(inOrder(
        text, {"host: 1 coins added", "nested deeper than 256 levels", "friends' scores: payload",
               "NoSuchObject", "NotAMessageOfOurs", "host: 0 coins added", "host: 2 coins added"}));
}

}  // namespace
