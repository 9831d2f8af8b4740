// A music part as it is kept while it plays: 16-bit steps scaled to its loudest sample,
// every sample within half a step of what its recipe made, and nothing kept after the
// last sample that is still heard.
#include <cmath>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound/synth/music_score.hpp"

namespace {

using hoop::synth::KeptSamples;
using hoop::synth::Score;

struct PartCase {
    const char* name;
    size_t frames;
    void (*render)(std::span<float>);
};
void PrintTo(const PartCase& c, std::ostream* os) {
    *os << c.name;
}

void decayingTone(std::span<float> s) {
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.8f * std::exp(-static_cast<float>(i) / 1500.0f) *
               std::sin(0.05f * static_cast<float>(i));
}
void loudestBelowZero(std::span<float> s) {
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
    s[s.size() / 3] = -1.75f;  // louder than full scale: the step follows the part
}
void veryQuiet(std::span<float> s) {
    for (size_t i = 0; i < s.size() / 2; ++i)
        s[i] = 2e-7f * std::sin(0.02f * static_cast<float>(i));
}
void silent(std::span<float>) {}
void brokenSample(std::span<float> s) {
    decayingTone(s);
    s[10] = std::numeric_limits<float>::quiet_NaN();
    s[11] = std::numeric_limits<float>::infinity();
}

class KeptPart : public testing::TestWithParam<PartCase> {};

TEST_P(KeptPart, HoldsEverySampleWithinHalfAStepAndDropsTheEndNoLongerHeard) {
    const PartCase& c = GetParam();
    std::vector<float> made(c.frames, 0.0f);
    c.render(made);
    float peak = 0;
    for (float& v : made) {
        if (!std::isfinite(v)) v = 0;  // heard as silence
        peak = std::max(peak, std::fabs(v));
    }

    const KeptSamples kept = hoop::synth::renderPart(Score::Part{c.frames, c.render});
    if (peak == 0) {
        EXPECT_TRUE(kept.empty());
        return;
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_NEAR(kept.step, peak / 32767.0f, peak * 1e-9f);
    // Half a step, and a float's own rounding at the part's loudest (2^-24 of 32767 steps).
    const float half = 0.505f * kept.step;
    int loudest = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        ASSERT_NEAR(kept[i], made[i], half) << "frame " << i;
        loudest = std::max(loudest, std::abs(static_cast<int>(kept.steps[i])));
    }
    EXPECT_EQ(loudest, 32767);
    EXPECT_NE(kept.steps.back(), 0) << "a silent end was kept";
    for (size_t i = kept.size(); i < made.size(); ++i)
        ASSERT_LT(std::fabs(made[i]), half) << "frame " << i << " was heard but dropped";
    EXPECT_LE(kept.steps.capacity(), kept.size()) << "room kept past the end";
}

INSTANTIATE_TEST_SUITE_P(Parts, KeptPart,
                         testing::Values(PartCase{"DecayingTone", 30000, decayingTone},
                                         PartCase{"LoudestBelowZero", 9000, loudestBelowZero},
                                         PartCase{"VeryQuiet", 8000, veryQuiet},
                                         PartCase{"Silent", 5000, silent},
                                         PartCase{"BrokenSamples", 30000, brokenSample}),
                         [](const testing::TestParamInfo<PartCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
