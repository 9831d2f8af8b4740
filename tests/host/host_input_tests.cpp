// The desktop host end to end: lines from a file or a pipe, read on the reader's thread,
// delivered on the main loop to the named object's components.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "engine/core/log.hpp"
#include "engine/io/json.hpp"
#include "host/desktop/host_input.hpp"
#include "tests/support/case_name.hpp"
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
    EXPECT_EQ(log.count("line 5: longer than " +
                            std::to_string(host::desktop::LineReader::kMaxLineBytes) + " bytes",
                        eng::LogLevel::Warning),
              1);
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

// Writes `count` lines "Obj OnMessageN <index> <padding>" of `lineBytes` each (newline
// included) to a pipe from a thread of its own, and closes it.
class PipeWriter {
public:
    PipeWriter(std::size_t count, std::size_t lineBytes) {
        if (pipe(fds_) != 0) throw std::runtime_error("no pipe");
        thread_ = std::thread([this, count, lineBytes] {
            // A reader that goes away makes write() fail with EPIPE instead of a SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            std::string line;
            for (std::size_t i = 0; i < count; ++i) {
                line = "Obj OnMessageN " + std::to_string(i) + " ";
                line.resize(lineBytes - 1, 'p');
                line.push_back('\n');
                std::string_view rest = line;
                while (!rest.empty()) {
                    ssize_t n = write(fds_[1], rest.data(), rest.size());
                    if (n <= 0) break;  // the reader went away
                    rest.remove_prefix(static_cast<std::size_t>(n));
                }
            }
            close(fds_[1]);
        });
    }
    ~PipeWriter() { thread_.join(); }
    int readEnd() const { return fds_[0]; }

private:
    int fds_[2];
    std::thread thread_;
};

// What a deliver callback saw: how many messages, whether they came in order, and the
// payload bytes (not kept: a flood must not be held by the test itself).
struct Tally {
    std::size_t messages = 0;
    std::size_t bytes = 0;
    bool inOrder = true;
    void operator()(const host::desktop::HostMessage& m) {
        const std::string expected = std::to_string(messages) + " ";
        inOrder = inOrder && m.payload.starts_with(expected);
        ++messages;
        bytes += m.payload.size();
    }
};

// Frames until the reader has reached the end of its input and every message is delivered.
bool deliverEverything(eng::Engine& engine, const HostInput& input) {
    for (int i = 0; i < 200000; ++i) {
        const bool done = input.finished() && input.messagesWaiting() == 0;
        if (done) return true;
        engine.runFrames(1);
        if (engine.mainThreadQueue().pending() == 0) std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Waits (bounded) until the reader stops for want of room in the backlog.
bool waitUntilReaderWaits(const HostInput& input) {
    for (int i = 0; i < 20000 && !input.waitingForRoom(); ++i)
        std::this_thread::sleep_for(1ms);
    return input.waitingForRoom();
}

struct BacklogCase {
    const char* name;
    HostInput::Limits limits;
    std::size_t lineBytes;
    std::size_t bound;  // messages waiting when the reader stops for room
};
void PrintTo(const BacklogCase& c, std::ostream* os) {
    *os << c.name;
}

class HostBacklog : public HostInputTest, public ::testing::WithParamInterface<BacklogCase> {};

TEST_P(HostBacklog, AFullBacklogMakesTheReaderWaitAndLosesNothing) {
    const BacklogCase& c = GetParam();
    constexpr std::size_t kLines = 300;
    PipeWriter writer(kLines, c.lineBytes);
    Tally tally;
    HostInput input(writer.readEnd(), "pipe", engine.mainThreadQueue(), std::ref(tally), c.limits);
    // No frame runs, so nothing is delivered: the reader must stop at the bound.
    ASSERT_TRUE(waitUntilReaderWaits(input));
    EXPECT_EQ(input.messagesWaiting(), c.bound);
    EXPECT_EQ(input.messagesPosted(), c.bound);
    EXPECT_EQ(tally.messages, 0u);

    ASSERT_TRUE(deliverEverything(engine, input));
    EXPECT_EQ(tally.messages, kLines);
    EXPECT_TRUE(tally.inOrder);
    EXPECT_EQ(input.linesDropped(), 0u);
}

const BacklogCase kBacklogCases[] = {
    {"ByMessages", {.maxWaitingMessages = 16, .maxWaitingBytes = 64 << 20}, 100, 16},
    // 10 KiB lines carry a little under 10 KiB of payload each: 12 fit in 120 KiB.
    {"ByBytes", {.maxWaitingMessages = 4096, .maxWaitingBytes = 120 << 10}, 10 << 10, 12},
    // A message larger than the byte bound still goes through, alone.
    {"OneHugeMessageAlone", {.maxWaitingMessages = 4096, .maxWaitingBytes = 1 << 10}, 4 << 10, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, HostBacklog, ::testing::ValuesIn(kBacklogCases),
                         hr::test::CaseName());

// The peak resident memory of this process, in bytes (0 when it cannot be read).
[[maybe_unused]] std::size_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// 256 MiB of 64 KiB lines from a host far faster than the game: the backlog stops at
// 64 MiB, so the process never holds the flood.
TEST_F(HostInputTest, AFloodOf64KiBLinesKeepsResidentMemoryUnder200MB) {
    constexpr std::size_t kLines = 4096;
    constexpr std::size_t kLineBytes = 64 * 1024;
    PipeWriter writer(kLines, kLineBytes);
    Tally tally;
    HostInput input(writer.readEnd(), "pipe", engine.mainThreadQueue(), std::ref(tally));
    ASSERT_TRUE(waitUntilReaderWaits(input));
    EXPECT_LE(input.messagesWaiting() * (kLineBytes - 20), HostInput::Limits{}.maxWaitingBytes);
    ASSERT_TRUE(deliverEverything(engine, input));
    EXPECT_EQ(tally.messages, kLines);
    EXPECT_TRUE(tally.inOrder);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed blocks in its quarantine (256 MiB by default), so resident
    // memory says nothing there; the backlog bound above still holds.
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
    EXPECT_LT(peakResidentBytes(), 200u << 20);
#endif
#else
    EXPECT_LT(peakResidentBytes(), 200u << 20);
#endif
}

TEST_F(HostInputTest, LinesOfSeveralMegabytesAreRead) {
    const std::string big(5 << 20, 'b');
    std::string bytes =
        "GameSDKManager OnMessageBig " + big + "\n" + "GameSDKManager OnMessageAfter x\n";
    std::string error;
    auto input = HostInput::open(writeFile(bytes), engine, error);
    ASSERT_TRUE(input) << error;
    readToTheEnd(*input);
    ASSERT_EQ(bridge->got.size(), 2u);
    EXPECT_EQ(bridge->got[0].payload.size(), big.size());
    EXPECT_EQ(bridge->got[1].message, "OnMessageAfter");
    EXPECT_EQ(input->linesDropped(), 0u);
}

TEST_F(HostInputTest, StopsAtOnceWhileWaitingForRoomInTheBacklog) {
    PipeWriter writer(100, 100);
    Tally tally;
    {
        HostInput input(writer.readEnd(), "pipe", engine.mainThreadQueue(), std::ref(tally),
                        {.maxWaitingMessages = 2});
        ASSERT_TRUE(waitUntilReaderWaits(input));
    }  // the destructor returns although the reader waits for a frame that never comes
    // The reader closed its end: the writer's next write fails, and it ends.
    engine.mainThreadQueue().drain();  // the posted messages outlive the reader safely
}

TEST_F(HostInputTest, AMissingFileIsAClearError) {
    std::string error;
    auto input = HostInput::open((dir / "nope.txt").string(), engine, error);
    EXPECT_FALSE(input);
    EXPECT_NE(error.find("cannot read host messages from"), std::string::npos) << error;
    EXPECT_NE(error.find("nope.txt"), std::string::npos) << error;
}

}  // namespace
