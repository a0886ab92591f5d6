#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace veltrane::ui
{

// The 48-bit linear congruential generator of juce::Random, draw for draw.
// Decorations (stars, sparks, embers) re-seed one on every paint so that they
// stand still between repaints; it is a plain value, cheap to make on the stack.
class Lcg48
{
public:
    explicit constexpr Lcg48 (std::int64_t seed = 1) noexcept : state ((std::uint64_t) seed & mask) {}

    constexpr void setSeed (std::int64_t seed) noexcept { state = (std::uint64_t) seed & mask; }

    // Bits 47..16 of the next state, as juce::Random::nextInt() returns them.
    constexpr std::int32_t nextInt() noexcept
    {
        state = (state * 0x5deece66dULL + 11) & mask;
        return (std::int32_t) (std::uint32_t) (state >> 16);
    }

    // 0 .. maxValue - 1, as juce::Random::nextInt (maxValue).
    constexpr int nextInt (int maxValue) noexcept
    {
        return (int) (((std::uint64_t) (std::uint32_t) nextInt() * (std::uint64_t) maxValue) >> 32);
    }

    // 0 .. 0.9999999: the 32 drawn bits over 2^32, capped below 1.
    constexpr float nextFloat() noexcept
    {
        const auto value = (float) (std::uint32_t) nextInt() / 4294967296.0f;
        return std::min (value, 0.9999999f);
    }

private:
    static constexpr std::uint64_t mask = 0xffffffffffffULL;
    std::uint64_t state;
};

} // namespace veltrane::ui
