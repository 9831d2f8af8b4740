/*
 * Produces repeatable 32-bit draws from a seed and shapes them into ints and floats. Each draw
 * advances state_ through nextU32, so one extra call shifts the results that follow.
 */
#include "engine/core/random.hpp"

namespace eng {

void Random::reseed(std::uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += 0x853c49e6748fea9bULL ^ seed;
    nextU32();
}

std::uint32_t Random::nextU32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    std::uint32_t limit = static_cast<std::uint32_t>(-span) % span;  // 2^32 mod span
    std::uint32_t r;
    // For span 6, limit is 4: draws 0 to 3 are rejected, leaving a multiple of 6.
    do {
        r = nextU32();
    } while (r < limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + r % span);
}

float Random::value() {
    return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    float v = static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * v;
}

}  // namespace eng
