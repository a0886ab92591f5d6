#pragma once

// The tests' one seeded generator: a 32-bit linear congruential step, 24 bits
// per draw, so that a seed always gives the same sequence on every machine.

#include <cstdint>

namespace veltrane::dsp::test
{

struct SeededRandom
{
    std::uint32_t seed;

    std::uint32_t next()
    {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }
    float unit() { return static_cast<float> (next()) / 16777216.0f; } // 0 <= u < 1
    float uniform (float lo, float hi) { return lo + (hi - lo) * unit(); }
    float centred (float scale) { return (unit() - 0.5f) * scale; } // -scale/2 <= v < scale/2
    int pick (int count) { return static_cast<int> (next() % static_cast<std::uint32_t> (count)); }
    bool chance (float p) { return unit() < p; }
};

} // namespace veltrane::dsp::test
