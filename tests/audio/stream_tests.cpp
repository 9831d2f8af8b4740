// Streamed clips on a mixing device: the loopback mix of a clip streamed in chunks is the
// mix of the same clip held whole, sample for sample, through chunk boundaries, the loop
// point, pauses, mute, a restart and a switch to another clip; and the streamer's worker
// stops when it is no longer wanted, without waiting for the stream to end.
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/audio/clip_streamer.hpp"
#include "tests/support/audio_probe.hpp"
#include "tests/support/scene_test.hpp"

namespace {

using eng::ClipPtr;
using hr::test::streamedCopy;

// A stereo clip whose every frame differs from its neighbours, so that a dropped, doubled
// or shifted frame anywhere shows in the mix.
ClipPtr stereoPattern(const char* name, double seconds, double hz) {
    // Rounded, not truncated: a product such as 0.9 x 44100 may come out a hair under 39690 in
    // floating point, and truncation would then lose a frame.
    const auto frames = static_cast<size_t>(std::llround(seconds * 44100));
    std::vector<std::int16_t> s(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        double t = static_cast<double>(i) / 44100;
        // The two sines peak at 12000 + 3000 = 15000 together, well inside 16 bits.
        s[2 * i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * hz * t) +
                                             3000 * std::sin(2 * std::numbers::pi * 37 * t));
        // Runs -8000, -81, 7838, -243 and so on: neighbours differ by 7919 or 8081, so never
        // match. The product is cut to int, which holds for clips up to about 6.1 s at this rate;
        // a longer one would overflow and break the range.
        s[2 * i + 1] = static_cast<std::int16_t>((static_cast<int>(i * 7919) % 16000) - 8000);
    }
    return eng::AudioClip::fromInt16(name, 2, 44100, std::move(s));
}

// A script is handed either the whole pair or the streamed pair and cannot tell which, so both
// runs make the same calls.
struct Clips {
    ClipPtr a, b;
};
// Declared ahead because the Script type names it, while the class itself takes a Script.
class Listener;
using Script = std::function<void(Listener&, eng::AudioSource&, const Clips&)>;

// Runs `script` on a loopback mix at the clips' rate and gives back what it captured.
class Listener : public hr::test::SceneTest {
public:
    // Meant to be called once per object: it adds the audio system to the engine and captures from
    // before the script's first call, so silence at the start is compared as well.
    std::vector<float> capture(const Clips& clips, const Script& script) {
        eng::AudioConfig config;
        // With the mix at the clips' own rate no resampling comes between clip and capture, so a
        // frame out of place shows up undiluted.
        config.loopbackSampleRate = 44100;
        auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioMode::Loopback, config);
        audio.startCapture(8.0);
        auto& source = engine.createObject("music").addComponent<eng::AudioSource>();
        script(*this, source, clips);
        std::span<const float> c = audio.captured();
        // Copied out because the span looks into the audio system's memory, and the caller's
        // temporary Listener is destroyed along with its engine as soon as the call's full
        // expression ends.
        return {c.begin(), c.end()};
    }
    // GoogleTest leaves this pure virtual. Defining it, empty, lets a Listener be built as an
    // ordinary object inside another test.
    void TestBody() override {}
    using SceneTest::runRealSeconds;
};

struct StreamCase {
    const char* name;
    Script script;
};
// The script has no readable form, so only the name is printed.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamedMix : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamedMix, IsTheMixOfTheWholeClip) {
    const Clips whole{stereoPattern("a", 0.9, 523), stereoPattern("b", 0.7, 311)};
    auto log = std::make_shared<hr::test::StreamLog>();
    const Clips streamed{streamedCopy(whole.a, log), streamedCopy(whole.b, log)};
    // Each run gets its own Listener and so its own engine. Both step through the same frames,
    // which is why the two captures can be compared index by index.
    std::vector<float> expected = Listener().capture(whole, GetParam().script);
    std::vector<float> got = Listener().capture(streamed, GetParam().script);
    // Has to be an assertion that stops the test, since the loop below indexes both vectors by the
    // size of one.
    ASSERT_EQ(got.size(), expected.size());
    // Two silent captures would match as well, and the comparison would prove nothing.
    ASSERT_FALSE(hr::test::allZero(expected)) << "the script makes sound";
    // Starting from the size, one past the last index, lets std::min settle on the earliest
    // mismatch.
    size_t differ = 0, first = got.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - expected[i]) > 1e-6f) {
            ++differ;
            first = std::min(first, i);
        }
    // The capture holds left and right in turn, so half the index is the frame: samples 2000 and
    // 2001 both belong to frame 1000.
    EXPECT_EQ(differ, 0u) << "first at stereo frame " << first / 2 << " of " << got.size() / 2;
    // Shows that the second run really pulled its frames through the streams.
    EXPECT_GT(log->framesRead, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, StreamedMix,
    testing::Values(StreamCase{"PlaysToTheEnd",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.play();
                                   // Runs 0.3 s past the end of the 0.9 s clip, so the silence
                                   // after the last, possibly partial, chunk is compared too.
                                   l.runRealSeconds(1.2);
                               }},
                    StreamCase{"LoopsSeamlessly",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   // Crosses the loop point twice, at 0.9 s and 1.8 s, and stops
                                   // 0.7 s into the third pass.
                                   l.runRealSeconds(2.5);
                               }},
                    StreamCase{"PausesAndGoesOn",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   l.runRealSeconds(0.4);
                                   s.pause();
                                   l.runRealSeconds(0.3);
                                   s.unpause();
                                   // Resumes at 0.4 s and passes the loop point half a second
                                   // later, so the chunks held over the pause and those after the
                                   // wrap are both checked.
                                   l.runRealSeconds(1.0);
                               }},
                    StreamCase{"MutedRunsOnSilently",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   l.runRealSeconds(0.3);
                                   // A muted clip still keeps time: sound returns at 0.8 s of the
                                   // clip, not at 0.3 s where it went quiet, so a stream that
                                   // rested while muted would come back out of place.
                                   s.volume = 0;
                                   l.runRealSeconds(0.5);
                                   s.volume = 1;
                                   l.runRealSeconds(0.5);
                               }},
                    StreamCase{"StopsAndStartsAgain",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   l.runRealSeconds(0.5);
                                   s.stop();
                                   l.runRealSeconds(0.2);
                                   // Must begin again at the clip's first frame; chunks left over
                                   // from before the stop would show here.
                                   s.play();
                                   l.runRealSeconds(0.6);
                               }},
                    StreamCase{"SwitchesTracks",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   l.runRealSeconds(0.6);
                                   // Assigned while the first track is still playing, with no
                                   // stop() between. The loop flag stays set, so the 0.7 s second
                                   // clip wraps twice in the remaining 1.6 s.
                                   s.clip = c.b;
                                   s.play();
                                   l.runRealSeconds(1.6);
                               }},
                    StreamCase{"SeeksInFlight",
                               [](Listener& l, eng::AudioSource& s, const Clips& c) {
                                   s.clip = c.a;
                                   s.loop = true;
                                   s.play();
                                   l.runRealSeconds(0.2);
                                   // Lands 0.15 s before the end, so the stream has to jump ahead
                                   // and then wrap within the half second that follows.
                                   s.setTime(0.75f);
                                   l.runRealSeconds(0.5);
                               }}),
    [](const testing::TestParamInfo<StreamCase>& p) { return std::string(p.param.name); });

TEST(StreamedClips, AreRefusedWithoutFramesOrAStream) {
    // Yields no stream at all, yet the last clip below is accepted with it: creating a clip checks
    // that there is an opener, not what the opener returns.
    auto open = [] { return std::unique_ptr<eng::PcmStream>(); };
    EXPECT_EQ(eng::AudioClip::streamed("none", 2, 44100, 0, open), nullptr);
    EXPECT_EQ(eng::AudioClip::streamed("no stream", 2, 44100, 100, nullptr), nullptr);
    EXPECT_EQ(eng::AudioClip::streamed("three", 3, 44100, 100, open), nullptr);
    auto ok = eng::AudioClip::streamed("ok", 2, 44100, 100, open);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isStreamed());
    EXPECT_FALSE(ok->loaded());
    EXPECT_TRUE(ok->samples16().empty()) << "a streamed clip holds no samples";
    // The length comes from the frame count given at creation, so it is known before anything has
    // been streamed.
    EXPECT_NEAR(ok->lengthSeconds(), 100.0 / 44100, 1e-9);
}

TEST(ClipStreamer, HandsOutChunksInOrderAndEndsAClipThatDoesNotLoop) {
    const ClipPtr whole = stereoPattern("a", 0.5, 440);
    const ClipPtr streamed = streamedCopy(whole);
    // Starts at frame 100 instead of 0, so the test also covers beginning in the middle of a clip;
    // next starts there for the same reason.
    eng::audio_detail::ClipStreamer s(streamed, 100, false, 1000, 2);
    auto samples = whole->samples16();
    eng::audio_detail::ClipStreamer::Chunk c;
    size_t next = 100;
    while (!s.done()) {
        // Stops the test if no chunk comes within 30 s. Carrying on would check a stale chunk, or
        // loop for ever if done() never became true.
        ASSERT_TRUE(s.takeWaiting(c, std::chrono::seconds(30)));
        // Each chunk must begin where the last one ended, which rules out gaps, repeats and chunks
        // out of order.
        ASSERT_EQ(c.firstFrame, next);
        for (size_t k = 0; k < 2 * c.frames; ++k)
            ASSERT_EQ(c.samples[k], samples[2 * next + k]) << "frame " << next + k / 2;
        next += c.frames;
        // The end is flagged on the chunk that reaches the last frame, 22050 here, and on no
        // earlier one.
        EXPECT_EQ(c.endOfClip, next == whole->frames());
    }
    EXPECT_EQ(next, whole->frames());
    EXPECT_FALSE(s.take(c));
}

// A stream whose read blocks until its stop flag is set: the streamer's destructor must
// set it and the worker must give up, or this test never ends.
class StallingStream final : public eng::PcmStream {
public:
    // The state is shared with the test, which reads it after the stream is gone: 0 before any
    // read, 1 after the first chunk, 2 while stalled in the second and 3 once the stop flag was
    // seen.
    explicit StallingStream(std::shared_ptr<std::atomic<int>> state) : state_(std::move(state)) {}
    bool read(std::span<std::int16_t> out, const std::atomic<bool>& stop) override {
        // Filled before the branch, so the first read hands back a complete chunk along with its
        // true.
        std::fill(out.begin(), out.end(), std::int16_t{1});
        if (*state_ > 0) {  // the first chunk comes at once, the second never
            *state_ = 2;
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            *state_ = 3;
            return false;
        }
        *state_ = 1;
        return true;
    }
    // Nothing to move: every frame holds the same value.
    void seek(size_t) override {}

private:
    std::shared_ptr<std::atomic<int>> state_;
};

TEST(ClipStreamer, DestroyingItStopsAWorkerInTheMiddleOfAChunk) {
    auto state = std::make_shared<std::atomic<int>>(0);
    // A minute of audio, far more than one small chunk, so the worker is sure to come back for a
    // second one and stall there.
    auto clip = eng::AudioClip::streamed("stalls", 2, 44100, 44100 * 60, [state] {
        return std::make_unique<StallingStream>(state);
    });
    {
        eng::audio_detail::ClipStreamer s(clip, 0, true, 512, 3);
        eng::audio_detail::ClipStreamer::Chunk c;
        ASSERT_TRUE(s.takeWaiting(c, std::chrono::seconds(30)));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Waits for the worker to enter the blocking read; destroying the streamer earlier could
        // catch it between chunks and miss the case. The deadline turns a worker that never gets
        // there into a failure instead of a hang.
        while (*state != 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(*state, 2) << "the worker is inside its second chunk";
    }
    // Checked with no further waiting: the streamer's destructor, run at the brace above, must not
    // return before its worker has left read().
    EXPECT_EQ(*state, 3) << "the worker saw the stop and returned before the streamer went";
}

}  // namespace
