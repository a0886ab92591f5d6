#pragma once

#include <cstdint>
#include <limits>

namespace veltrane::ui
{

// The 48-bit linear congruential generator of juce::Random, reproduced so that
// seeded decorations (stars, sparks, embers, sparkles) draw the same sequence
// on every paint and in every build, without a juce_core dependency.
class Lcg48
{
public:
    explicit Lcg48 (std::int64_t seedValue = 1) noexcept : seed (seedValue) {}

    void setSeed (std::int64_t newSeed) noexcept { seed = newSeed; }
    std::int64_t getSeed() const noexcept { return seed; }

    int nextInt() noexcept
    {
        seed = (std::int64_t) ((((std::uint64_t) seed * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
        return (int) (seed >> 16);
    }

    // 0 .. maxValue - 1; maxValue must be positive.
    int nextInt (int maxValue) noexcept
    {
        return (int) (((std::uint64_t) (unsigned int) nextInt() * (std::uint64_t) maxValue) >> 32);
    }

    // [0, 1): 1 itself (reachable through float rounding) becomes 1 - epsilon.
    float nextFloat() noexcept
    {
        const auto result = (float) (std::uint32_t) nextInt()
                            / ((float) std::numeric_limits<std::uint32_t>::max() + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    double nextDouble() noexcept
    {
        return (std::uint32_t) nextInt() / ((double) std::numeric_limits<std::uint32_t>::max() + 1.0);
    }

    bool nextBool() noexcept { return (nextInt() & 0x40000000) != 0; }

private:
    std::int64_t seed;
};

} // namespace veltrane::ui
