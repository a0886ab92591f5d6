#pragma once

#include "dsp/HarmonicEq.h"

#include <atomic>

namespace veltrane
{

// Measurements published by the audio thread after every block. Each field is
// individually atomic (relaxed); readers treat the values as approximate.
struct Meters
{
    static constexpr int numBands = dsp::numBands;
    static constexpr int numHarmonics = 4; // H2..H5

    std::atomic<float> inputPeak[2] {};
    std::atomic<float> outputPeak[2] {};
    std::atomic<float> bandLevel[numBands] {};
    std::atomic<float> bandDistortion[numBands] {};
    std::atomic<float> bandHarmonics[numBands * numHarmonics] {}; // band-major
    std::atomic<float> bandEvenRatio[numBands] {};
    std::atomic<float> bandThd[numBands] {};
    std::atomic<float> outputThd {};
    std::atomic<float> airLevel {};

    static float read (const std::atomic<float>& field) { return field.load (std::memory_order_relaxed); }
    static void write (std::atomic<float>& field, float value) { field.store (value, std::memory_order_relaxed); }
};

static_assert (sizeof (Meters) == 46 * sizeof (float), "Meters holds exactly 46 floats");

} // namespace veltrane
