// The charge ring's dots: how many a charge lights.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "game/ball/charge_ring.hpp"
#include "tests/support/case_name.hpp"

namespace {

// Feeds charge powers and a fixed power range straight to a bare ring and checks the count of lit
// dots, with no scene or engine running.
struct LitCase {
    std::string name;
    float power;
    int lit;  // of 24 dots, defaults 2..2.8
};

class RingDots : public testing::TestWithParam<LitCase> {};

TEST_P(RingDots, LightTheChargesShareAndASecondLapPastMaxPower) {
    hoop::ChargeRing ring;
    ring.dots.resize(24);  // only their number counts here
    EXPECT_EQ(ring.litFor(GetParam().power, 2.0f, 2.8f), GetParam().lit);
}

// The expected count is the share of the range times 24, rounded down: 2.42 gives 0.42 / 0.8 * 24
// = 12.6, so 12. Two laps, 48, are the cap, even for infinity.
INSTANTIATE_TEST_SUITE_P(
    Charges, RingDots,
    testing::Values(LitCase{"AtThePress", 2.0f, 0}, LitCase{"BelowMinPower", 1.5f, 0},
                    LitCase{"AboutHalfway", 2.42f, 12}, LitCase{"JustShortOfMax", 2.79f, 23},
                    LitCase{"AtMaxPower", 2.8f, 24}, LitCase{"SecondLapHalfway", 3.2f, 36},
                    LitCase{"FarPastMax", 40.0f, 48},
                    LitCase{"Infinite", std::numeric_limits<float>::infinity(), 48},
                    LitCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0}),
    hr::test::CaseName{});

// Equal limits leave a range of zero to divide by; the count must still be 0.
TEST(RingDotsWithoutARange, LightNothing) {
    hoop::ChargeRing ring;
    EXPECT_EQ(ring.litFor(3.0f, 2.0f, 2.0f), 0);  // no dots, and no range
}

}  // namespace
