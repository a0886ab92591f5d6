#pragma once

#include "dsp/HarmonicEq.h"

#include <array>

namespace veltrane::ui
{

// Heat along the graph's frequency axis: each heated band spreads its heat
// over its bandwidth and over its harmonics H2..H5.
struct HeatProfile
{
    static constexpr int size = 112;
    static constexpr int numBands = dsp::numBands;

    struct Band
    {
        float heat = 0.0f;
        float frequency = 1000.0f; // Hz
        float q = 0.71f;
    };

    std::array<float, size> values {};
    float hottestFrequency = 1000.0f; // Hz, the first maximum
    float hottestHeat = 0.0f;

    void compute (const std::array<Band, numBands>& bands);

    // Frequency of profile point j: 20 Hz .. 20 kHz in equal log steps.
    static float frequencyOf (int j);
};

} // namespace veltrane::ui
