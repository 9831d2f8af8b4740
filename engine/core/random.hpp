#pragma once
// The one seedable random generator of the engine (PCG32). Same seed, same sequence, on
// every compiler and standard library: the distributions are our own, not <random>'s.
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    std::uint64_t seed() const { return seed_; }

    std::uint32_t nextU32();
    // Uniform whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [0, 1).
    float value();
    // Uniform float in [min, max].
    float range(float min, float max);

private:
    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 0;
    std::uint64_t seed_ = 1;
};

}  // namespace eng
