// Audio clips: shapes that are refused, bad samples, lengths, and lazy samples.
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"

namespace {

// One row is one shape that must be refused. The same channels, rate and sample count go to both
// the 16-bit and the float factory, so a row has to be wrong for both formats.
struct BadShape {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold no
    // spaces or punctuation.
    const char* label;
    int channels;
    int rate;
    size_t samples;
    const char* reason;  // part of the error line
};

class RefusedClipShapes : public ::testing::TestWithParam<BadShape> {};

TEST_P(RefusedClipShapes, GiveNoClipAndAnErrorNamingIt) {
    const BadShape& c = GetParam();
    eng::LogCapture log;
    EXPECT_EQ(eng::AudioClip::fromInt16("broken", c.channels, c.rate,
                                        std::vector<std::int16_t>(c.samples)),
              nullptr);
    EXPECT_EQ(
        eng::AudioClip::fromFloat("broken", c.channels, c.rate, std::vector<float>(c.samples)),
        nullptr);
    // Both factories report into the same capture, one error line each, hence 2.
    EXPECT_EQ(log.count("\"broken\"", eng::LogLevel::Error), 2);
    EXPECT_TRUE(log.contains(c.reason));
}

// Rows are built so that a single thing is wrong. Six channels get 12 samples, two whole frames,
// leaving the channel count as the fault; 11 samples over 2 channels leave one sample without a
// partner.
INSTANTIATE_TEST_SUITE_P(Shapes, RefusedClipShapes,
                         ::testing::Values(BadShape{"NoChannels", 0, 44100, 10, "0 channels"},
                                           BadShape{"SixChannels", 6, 44100, 12, "6 channels"},
                                           BadShape{"RateTooLow", 1, 10, 10, "10 Hz"},
                                           BadShape{"RateNegative", 1, -44100, 10, "-44100 Hz"},
                                           BadShape{"HalfAStereoFrame", 2, 48000, 11,
                                                    "whole number"}),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(AudioClips, ShapeAndLength) {
    auto mono = eng::AudioClip::fromInt16("mono", 1, 44100, std::vector<std::int16_t>(22050));
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->name(), "mono");
    EXPECT_EQ(mono->frames(), 22050u);
    EXPECT_FLOAT_EQ(mono->length(), 0.5f);
    EXPECT_EQ(mono->format(), eng::SampleFormat::Int16);
    // An Int16 sample takes two bytes, and mono has one sample per frame.
    EXPECT_EQ(mono->byteSize(), 22050u * 2);

    // The count is in samples, not frames: 96000 / 2 channels = 48000 frames, which at 48000 Hz
    // last one second.
    auto stereo = eng::AudioClip::fromFloat("stereo", 2, 48000, std::vector<float>(96000));
    ASSERT_NE(stereo, nullptr);
    EXPECT_EQ(stereo->frames(), 48000u);
    EXPECT_FLOAT_EQ(stereo->length(), 1.0f);
    EXPECT_EQ(stereo->format(), eng::SampleFormat::Float32);
    // The view for the other format is empty; the samples are not converted.
    EXPECT_TRUE(stereo->samples16().empty());
    EXPECT_EQ(stereo->samplesFloat().size(), 96000u);
    EXPECT_NE(mono->serial(), stereo->serial());
}

TEST(AudioClips, NonFiniteFloatSamplesBecomeSilence) {
    eng::LogCapture log;
    // Good values stand on both sides of the bad ones, to show that the bad ones are replaced in
    // place and the neighbours neither shift nor change.
    auto clip = eng::AudioClip::fromFloat("noisy", 1, 44100,
                                          {0.5f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(), -0.5f});
    ASSERT_NE(clip, nullptr);
    auto s = clip->samplesFloat();
    EXPECT_EQ(s[0], 0.5f);
    EXPECT_EQ(s[1], 0.0f);
    EXPECT_EQ(s[2], 0.0f);
    EXPECT_EQ(s[3], -0.5f);
    // One warning carries the total, instead of one line per bad sample.
    EXPECT_EQ(log.count("2 samples were NaN or infinite", eng::LogLevel::Warning), 1);
}

TEST(AudioClips, LazySamplesAreMadeOnceOnFirstUse) {
    int made = 0;
    // The 100 is in frames, so with 2 channels the generator owes 200 values.
    auto clip = eng::AudioClip::lazyInt16("later", 2, 44100, 100, [&made] {
        ++made;
        return std::vector<std::int16_t>(200, 7);
    });
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->loaded());
    EXPECT_EQ(clip->frames(), 100u) << "the shape is known before the samples";
    // Must come before the first samples16() call, which is what runs the generator.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip->samples16()[199], 7);
    EXPECT_TRUE(clip->loaded());
    // Neither a second read nor an explicit load() may run the generator again.
    clip->samples16();
    clip->load();
    EXPECT_EQ(made, 1);
}

// The declared 10 frames win over what the generator returns: 4 values are filled up with zeros,
// 40 are cut to 10.
TEST(AudioClips, LazyGeneratorWithTheWrongCountIsPaddedOrCut) {
    eng::LogCapture log;
    auto shortClip = eng::AudioClip::lazyInt16("short", 1, 44100, 10,
                                               [] { return std::vector<std::int16_t>(4, 100); });
    auto longClip = eng::AudioClip::lazyInt16("long", 1, 44100, 10,
                                              [] { return std::vector<std::int16_t>(40, 100); });
    ASSERT_EQ(shortClip->samples16().size(), 10u);
    EXPECT_EQ(shortClip->samples16()[3], 100);
    EXPECT_EQ(shortClip->samples16()[4], 0) << "padded with silence";
    EXPECT_EQ(longClip->samples16().size(), 10u);
    // One error per clip, although the short one was read three times: the mismatch is reported
    // when the samples are made, not on each read.
    EXPECT_EQ(log.count("its generator made", eng::LogLevel::Error), 2);

    // A null generator is refused at creation, not at first use.
    EXPECT_EQ(eng::AudioClip::lazyInt16("none", 1, 44100, 10, nullptr), nullptr);
}

TEST(AudioClips, ALazyClipWithoutALengthLearnsItFromItsSamples) {
    int made = 0;
    auto clip = eng::AudioClip::lazyInt16("unmeasured", 2, 22050, [&made] {
        ++made;
        // 883 values over 2 channels give 441 whole frames and one value left over.
        return std::vector<std::int16_t>(2 * 441 + 1, 5);  // a trailing half frame
    });
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->loaded());
    EXPECT_EQ(made, 0) << "made is nothing until something asks";
    EXPECT_EQ(clip->frames(), 441u);
    EXPECT_EQ(made, 1) << "asking its length made it";
    // 441 frames / 22050 Hz = 0.02 s.
    EXPECT_NEAR(clip->lengthSeconds(), 0.02, 1e-9);
    EXPECT_EQ(clip->samples16().size(), 2u * 441u) << "the part frame is dropped";
    EXPECT_EQ(made, 1);
}

TEST(AudioClips, ALazyClipAskedFromTwoThreadsIsMadeOnceAndSeenWhole) {
    // A race shows up in some interleavings and not in others, so each round tries again with a
    // fresh clip.
    for (int round = 0; round < 20; ++round) {
        // Atomic because either thread may be the one that runs the generator.
        std::atomic<int> made{0};
        auto clip = eng::AudioClip::lazyInt16("shared", 1, 44100, [&made] {
            ++made;
            return std::vector<std::int16_t>(4096, 9);
        });
        std::size_t workerFrames = 0;
        std::thread worker([&] { workerFrames = clip->frames(); });
        const std::size_t mainFrames = clip->frames();
        // The join orders the worker's write to workerFrames before the read below; without it
        // that read would be a data race.
        worker.join();
        EXPECT_EQ(made.load(), 1);
        EXPECT_EQ(mainFrames, 4096u);
        EXPECT_EQ(workerFrames, 4096u);
        EXPECT_EQ(clip->samples16()[4095], 9);
    }
}

}  // namespace
