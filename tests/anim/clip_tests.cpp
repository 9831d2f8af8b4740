// Building and sampling clips: what is refused, and what a track gives between its keys.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/anim/animation_clip.hpp"
#include "engine/core/log.hpp"
#include "tests/support/case_name.hpp"

namespace {

using eng::ClipBuilder;
using eng::Interpolation;
using eng::Key3;
using eng::Vec3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One way to spoil a clip: `add` puts the bad part on the builder, and `reason` is text that the
// error from build must contain.
struct BadClip {
    std::string name;
    std::function<void(ClipBuilder&)> add;
    std::string reason;  // part of the warning
};

class RefusedClip : public testing::TestWithParam<BadClip> {};

// The bad part joins a valid track, so a single fault must sink the whole clip instead of being
// left out of it. The error has to name the clip in quotes as well as the reason.
TEST_P(RefusedClip, BuildGivesNoneAndOneWarningSayingWhy) {
    const BadClip& c = GetParam();
    ClipBuilder b("swing");
    b.position("Arm", {{0, {0, 0, 0}}, {1, {0, 1, 0}}});  // a good track beside the bad part
    c.add(b);
    // Capturing starts after the parts are added, so the one warning counted has to come from
    // build.
    eng::LogCapture log;
    std::string error;
    EXPECT_EQ(b.build(&error), nullptr);
    EXPECT_NE(error.find("\"swing\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(log.count("swing", eng::LogLevel::Warning), 1);
}

// For bad event times the expected text is only the handler name "fired": those cases check that
// the error names the event, not how it words the fault.
INSTANTIATE_TEST_SUITE_P(
    Clips, RefusedClip,
    testing::Values(
        BadClip{"NaNPosition",
                [](ClipBuilder& b) {
                    b.position("Hand", {{0, {0, kNaN, 0}}});
                },
                "not finite"},
        BadClip{"InfiniteRotation",
                [](ClipBuilder& b) {
                    b.rotation("Hand", {{0, {0, 0, 0}}, {1, {kInf, 0, 0}}});
                },
                "not finite"},
        BadClip{"NaNScale",
                [](ClipBuilder& b) {
                    b.scale("Hand", {{0, {1, 1, kNaN}}});
                },
                "not finite"},
        BadClip{"NaNKeyTime",
                [](ClipBuilder& b) {
                    b.position("Hand", {{kNaN, {0, 0, 0}}});
                },
                "not finite"},
        BadClip{"InfiniteKeyTime",
                [](ClipBuilder& b) {
                    // The first key is good, so checking only the first time of a track would miss
                    // this.
                    b.position("Hand", {{0, {0, 0, 0}}, {kInf, {1, 0, 0}}});
                },
                "not finite"},
        BadClip{"NegativeKeyTime",
                [](ClipBuilder& b) {
                    // -0.1 is finite, but negative times are refused with the same "not finite"
                    // wording.
                    b.position("Hand", {{-0.1f, {0, 0, 0}}});
                },
                "not finite"},
        BadClip{"KeysOutOfOrder",
                [](ClipBuilder& b) {
                    // The last two keys share 0.5: equal times are refused too, so key times must
                    // strictly increase.
                    b.position("Hand", {{0, {0, 0, 0}}, {0.5f, {1, 0, 0}}, {0.5f, {2, 0, 0}}});
                },
                "increasing"},
        BadClip{"TrackWithoutKeys", [](ClipBuilder& b) { b.rotation("Hand", {}); }, "no keys"},
        BadClip{"TwoTracksOneChannel",
                [](ClipBuilder& b) {
                    // The test body has already given "Arm" a position track, which makes this the
                    // second one on that channel.
                    b.position("Arm", {{0, {1, 0, 0}}});
                },
                "two position"},
        BadClip{"NaNEventTime", [](ClipBuilder& b) { b.event(kNaN, "fired"); }, "fired"},
        BadClip{"InfiniteEventTime", [](ClipBuilder& b) { b.event(kInf, "fired"); }, "fired"},
        BadClip{"EventWithoutHandler", [](ClipBuilder& b) { b.event(0.5f, ""); }, "no handler"},
        BadClip{"NaNLength", [](ClipBuilder& b) { b.length(kNaN); }, "length"}),
    hr::test::CaseName{});

TEST(ClipBuild, LengthIsTheLatestKeyOrEventUnlessSetLonger) {
    auto keysOnly = ClipBuilder("a").position("X", {{0, {}}, {0.4f, {1, 0, 0}}}).build();
    auto eventLater =
        ClipBuilder("b").position("X", {{0, {}}, {0.4f, {}}}).event(0.7f, "e").build();
    // The only key is at 0.4, so the set length of 1.5 adds 1.1 s after it.
    auto padded = ClipBuilder("c").position("X", {{0.4f, {}}}).length(1.5f).build();
    ASSERT_TRUE(keysOnly && eventLater && padded);
    EXPECT_FLOAT_EQ(keysOnly->length(), 0.4f);
    EXPECT_FLOAT_EQ(eventLater->length(), 0.7f);
    EXPECT_FLOAT_EQ(padded->length(), 1.5f);
}

// Events are added as 0.5, 0.1, 0.3, 0.3, so build has to sort them, and the sort must be stable
// to keep tieA before tieB.
TEST(ClipBuild, EventsAreKeptInTimeOrderAndSameTimeEventsInAddedOrder) {
    auto clip = ClipBuilder("e")
                    .event(0.5f, "late")
                    .event(0.1f, "first")
                    .event(0.3f, "tieA")
                    .event(0.3f, "tieB")
                    .build();
    ASSERT_TRUE(clip);
    std::vector<std::string> names;
    for (const auto& e : clip->events())
        names.push_back(e.functionName);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "tieA", "tieB", "late"}));
}

// Samples the one track of a clip at `t` from a fresh cursor.
Vec3 at(const eng::AnimClipPtr& clip, float t) {
    // Starting from zero on each call keeps a sample independent of earlier ones, which lets the
    // cursor test below use this as its reference.
    std::uint32_t cursor = 0;
    return eng::AnimationClip::asVec3(eng::AnimationClip::sample(clip->tracks()[0], t, cursor));
}

TEST(ClipSample, HoldsTheEndValuesOutsideTheKeysAndBlendsLinearlyBetween) {
    auto clip = ClipBuilder("lin").position("X", {{0.2f, {0, 0, 0}}, {0.6f, {4, -2, 8}}}).build();
    ASSERT_TRUE(clip);
    EXPECT_EQ(at(clip, 0.0f), (Vec3{0, 0, 0}));
    EXPECT_EQ(at(clip, 5.0f), (Vec3{4, -2, 8}));
    // 0.3 is (0.3 - 0.2) / (0.6 - 0.2) = 0.25 of the way between the keys, so (4, -2, 8) scales to
    // (1, -0.5, 2).
    Vec3 quarter = at(clip, 0.3f);
    EXPECT_NEAR(quarter.x, 1, 1e-5f);
    EXPECT_NEAR(quarter.y, -0.5f, 1e-5f);
    EXPECT_NEAR(quarter.z, 2, 1e-5f);
}

TEST(ClipSample, SmoothPassesEveryKeyWithoutAKinkAndStartsAndEndsFlat) {
    // Values 0, 1, 3 at 0, 1, 2: a linear track turns a corner at t = 1, a smooth one not.
    std::vector<Key3> keys{{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {3, 0, 0}}};
    auto smooth = ClipBuilder("s").position("X", keys, Interpolation::Smooth).build();
    auto linear = ClipBuilder("l").position("X", keys, Interpolation::Linear).build();
    ASSERT_TRUE(smooth && linear);
    for (const Key3& k : keys)
        EXPECT_NEAR(at(smooth, k.time).x, k.value.x, 1e-5f) << "at key " << k.time;

    // A forward difference: starting at 1 - h measures the slope just before the key at 1,
    // starting at 1 the slope just after it.
    auto slope = [](const eng::AnimClipPtr& c, float t, float h) {
        return (at(c, t + h).x - at(c, t).x) / h;
    };
    const float h = 1e-3f;
    // The 1.5 is the slope between the neighbouring keys, (3 - 0) / (2 - 0). The linear track has
    // slope 1 before this key and 2 after it, hence the jump of about 1 expected below.
    EXPECT_NEAR(slope(smooth, 1 - h, h), slope(smooth, 1, h), 0.02f);  // tangent 1.5 both sides
    EXPECT_NEAR(slope(smooth, 1, h), 1.5f, 0.02f);
    EXPECT_GT(slope(linear, 1, h) - slope(linear, 1 - h, h), 0.9f);  // the corner
    // Both steps stay between the keys. Outside them the held end value would give slope 0 for a
    // linear track as well, and the check would prove nothing.
    EXPECT_NEAR(slope(smooth, 0, h), 0, 0.01f);
    EXPECT_NEAR(slope(smooth, 2 - h, h), 0, 0.01f);
    // Between the first two keys the smooth track lags the straight line.
    EXPECT_LT(at(smooth, 0.5f).x, at(linear, 0.5f).x - 0.1f);
}

TEST(ClipSample, RotationsTakeTheShortWayBetweenKeys) {
    struct Case {
        float fromYaw, toYaw, midYaw;
    };
    // Averaging the yaw numbers of 350 and 10 would give 180, the opposite direction; the short
    // way passes through 0. The pair 170 and 190 crosses the half turn, where the sign of an angle
    // can flip.
    for (Case c : {Case{0, 90, 45}, Case{170, 190, 180}, Case{350, 10, 0}, Case{-30, 30, 0}}) {
        // Halfway between two keys both modes must give the same middle yaw, so one expected value
        // serves both.
        for (Interpolation interp : {Interpolation::Linear, Interpolation::Smooth}) {
            auto clip = ClipBuilder("turn")
                            .rotation("X", {{0, {0, c.fromYaw, 0}}, {1, {0, c.toYaw, 0}}}, interp)
                            .build();
            ASSERT_TRUE(clip);
            std::uint32_t cursor = 0;
            eng::Quat q = eng::AnimationClip::asQuat(
                eng::AnimationClip::sample(clip->tracks()[0], 0.5f, cursor));
            EXPECT_LT(eng::angleBetween(q, eng::Quat::euler(0, c.midYaw, 0)), 0.01f)
                << c.fromYaw << " -> " << c.toYaw;
            // Blending two different unit quaternions component by component gives one shorter
            // than 1, so the sampled result has to be back at unit length.
            EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-5f);
        }
    }
}

// One cursor is carried through all the samples, while at() starts afresh each time. Equal results
// mean the cursor may speed up the search for a key but must not change the value.
TEST(ClipSample, TheCursorGivesTheSameValuesForwardBackwardAndAfterJumps) {
    // Squares at 0.1 s steps give each pair of neighbouring keys a different slope, so sampling
    // from the wrong pair shows up in the value.
    std::vector<Key3> keys;
    for (int i = 0; i < 12; ++i)
        keys.push_back({0.1f * static_cast<float>(i), {static_cast<float>(i * i), 0, 0}});
    auto clip = ClipBuilder("many").position("X", keys, Interpolation::Smooth).build();
    ASSERT_TRUE(clip);
    std::uint32_t cursor = 0;
    // 0.33 and 0.34 fall between the same two keys, 1.05 to 0.02 jumps from the last pair back to
    // the first, and 1.2 lies past the last key at 1.1.
    for (float t : {0.05f, 0.33f, 0.34f, 1.05f, 0.02f, 0.77f, 0.5f, 1.2f, 0.0f}) {
        float warm = eng::AnimationClip::sample(clip->tracks()[0], t, cursor).x;
        EXPECT_FLOAT_EQ(warm, at(clip, t).x) << "t = " << t;
    }
}

}  // namespace
