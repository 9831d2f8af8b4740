// The desktop host end to end: lines from a file or a pipe, read on the reader's thread,
// delivered on the main loop to the named object's components.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "host/desktop/host_input.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using host::desktop::HostInput;
using namespace std::chrono_literals;

// Takes every OnMessage* message, and reads integer and JSON payloads the way the
// game's bridge will.
struct BridgeStandIn : eng::Component {
    struct Got {
        std::string message, payload;
        bool onMainThread;
    };
    std::vector<Got> got;
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> integers;
    std::vector<std::string> jsonErrors;

    bool OnMessage(std::string_view name, std::string_view payload) override {
        if (!name.starts_with("OnMessage")) return false;
        got.push_back(
            {std::string(name), std::string(payload), std::this_thread::get_id() == mainThread});
        if (name == "OnMessageVideoReward")
            integers.push_back(eng::json::parseInt32(payload, true).value_or(0));
        if (name == "OnMessageFacebookGetScore") {
            auto result = eng::json::parse(payload);
            jsonErrors.push_back(result.ok() ? "" : result.error->message);
        }
        return true;
    }
};

class HostInputTest : public hr::test::SceneTest {
protected:
    HostInputTest() {
        bridge = &engine.createObject("GameSDKManager").addComponent<BridgeStandIn>();
        char tmpl[] = "/tmp/hooprush-host-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~HostInputTest() override { std::filesystem::remove_all(dir); }

    std::string writeFile(const std::string& bytes) {
        std::string path = (dir / "host.txt").string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Waits for the reader to reach the end of its input, then runs a frame to deliver.
    void readToTheEnd(HostInput& input) {
        ASSERT_TRUE(input.waitFinished(10s));
        step();
    }

    BridgeStandIn* bridge = nullptr;
    std::filesystem::path dir;
};

TEST_F(HostInputTest, WellFormedLinesReachTheComponentOnTheMainLoopInOrder) {
    std::string error;
    auto input = HostInput::open(writeFile("GameSDKManager OnMessageVideoReward 25\r\n"
                                           "GameSDKManager OnMessageGoogleLogin true \n"
                                           "GameSDKManager OnMessageCheckVideo\n"
                                           "GameSDKManager OnMessageVideoReward  abc"),
                                 engine, error);
    ASSERT_TRUE(input) << error;
    readToTheEnd(*input);
    ASSERT_EQ(bridge->got.size(), 4u);
    EXPECT_EQ(bridge->got[0].payload, "25");
    EXPECT_EQ(bridge->got[1].message, "OnMessageGoogleLogin");
    EXPECT_EQ(bridge->got[1].payload, "true ");
    EXPECT_EQ(bridge->got[2].payload, "");
    EXPECT_EQ(bridge->got[3].payload, " abc") << "the last line needs no newline";
    for (const auto& g : bridge->got)
        EXPECT_TRUE(g.onMainThread);
    EXPECT_EQ(bridge->integers, (std::vector<int>{25, 0}));
    EXPECT_EQ(input->messagesPosted(), 4u);
}

TEST_F(HostInputTest, BadLinesAreDroppedWithALogLineAndReadingGoesOn) {
    // 60 000 levels of nesting fit in a line; the JSON reader refuses them by its depth limit.
    const std::string deep(60000, '[');
    std::string bytes =
        "GameSDKManager OnMessageVideoReward 1\n"
        "justoneword\n"
        "\n"
        "GameSDKManager OnMessageVideoReward caf\xe9\n" +
        std::string(host::desktop::LineReader::kMaxLineBytes + 1, 'x') + "\n" +
        "GameSDKManager OnMessageFacebookGetScore " + deep + "\n" +
        "Nobody OnMessageVideoReward 3\n"
        "GameSDKManager NotAMessageOfOurs 4\n"
        "GameSDKManager OnMessageVideoReward 5\n";
    eng::LogCapture log;
    std::string error;
    auto input = HostInput::open(writeFile(bytes), engine, error);
    ASSERT_TRUE(input) << error;
    readToTheEnd(*input);

    EXPECT_EQ(bridge->integers, (std::vector<int>{1, 5}));
    ASSERT_EQ(bridge->jsonErrors.size(), 1u);
    EXPECT_EQ(bridge->jsonErrors[0], "nested deeper than 256 levels");
    EXPECT_EQ(input->linesDropped(), 3u);
    EXPECT_EQ(log.count("line 2: wants <object> <message>", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("line 3: empty"), 1);
    EXPECT_EQ(log.count("line 4: not UTF-8", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("line 5: longer than 65536 bytes", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("\"Nobody\": there is no active object", eng::LogLevel::Warning), 1);
    EXPECT_EQ(log.count("NotAMessageOfOurs: no component of \"GameSDKManager\" takes it",
                        eng::LogLevel::Warning),
              1);
    EXPECT_EQ(log.countAtLeast(eng::LogLevel::Warning), 5);
}

TEST_F(HostInputTest, ALineWrittenToAPipeInPiecesArrivesWhole) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    HostInput input(fds[0], "pipe", engine.mainThreadQueue(),
                    [&](const host::desktop::HostMessage& m) {
                        engine.sendMessage(m.object, m.message, m.payload);
                    });
    const std::string line = "GameSDKManager OnMessageVideoReward 1234\n";
    for (char c : line)
        ASSERT_EQ(write(fds[1], &c, 1), 1);
    close(fds[1]);
    readToTheEnd(input);
    ASSERT_EQ(bridge->got.size(), 1u);
    EXPECT_EQ(bridge->integers, std::vector<int>{1234});
}

TEST_F(HostInputTest, StopsAtOnceWhileWaitingForInputThatNeverComes) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        HostInput input(fds[0], "pipe", engine.mainThreadQueue(),
                        [](const host::desktop::HostMessage&) {});
        EXPECT_FALSE(input.waitFinished(1ms));
    }  // the destructor returns although the pipe is still open and empty
    close(fds[1]);
}

TEST_F(HostInputTest, AMissingFileIsAClearError) {
    std::string error;
    auto input = HostInput::open((dir / "nope.txt").string(), engine, error);
    EXPECT_FALSE(input);
    EXPECT_NE(error.find("cannot read host messages from"), std::string::npos) << error;
    EXPECT_NE(error.find("nope.txt"), std::string::npos) << error;
}

}  // namespace
