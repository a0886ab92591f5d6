/*
 * Samples a heat curve at log-spaced frequencies. At each point a band contributes its heat times
 * the strongest of several bell curves, one at its own frequency and one at each harmonic, and the
 * hottest band wins, so overlaps do not add up.
 */
#include "ui/HeatProfile.h"

#include "dsp/HarmonicEq.h"

#include <algorithm>
#include <cmath>

namespace veltrane::ui
{

namespace
{
float gauss (float r, float width)
{
    const float u = r / width;
    return std::exp (-0.5f * u * u);
}
} // namespace

float HeatProfile::frequencyOf (int j)
{
    return 20.0f * std::pow (1000.0f, (float) j / (float) (size - 1));
}

void HeatProfile::compute (const std::array<Band, numBands>& bands)
{
    static constexpr float harmonicWeights[] = { 0.85f, 0.65f, 0.5f, 0.38f }; // H2..H5
    // With no heated band this stays 0 and hottestFrequency keeps its previous value.
    hottestHeat = 0.0f;
    for (int j = 0; j < size; ++j)
    {
        const float f = frequencyOf (j);
        float value = 0.0f;
        for (int k = 0; k < numBands; ++k)
        {
            const auto& band = bands[(size_t) k];
            if (! (band.heat > 0.0f))
                continue;
            // Turns Q into a bandwidth in octaves: 0.71 gives about 1.89, so sigma is about 0.95.
            // The fallback of 5 equals the result at Q = 0.1 and avoids dividing by zero.
            const float x = band.q > 0.1f ? 1.0f / (2.0f * band.q) : 5.0f;
            const float bandwidth = 2.0f * std::asinh (x) / std::log (2.0f);
            const float sigma = std::max (bandwidth * 0.5f, 0.35f);

            // A shelf keeps its full weight on its open side of each distance.
            const int shape = dsp::HarmonicEq::shapeOfBand (k);
            // Distances are in octaves. Shape 0 counts every frequency below the centre as
            // distance 0, shape 2 every frequency above it.
            const auto distance = [shape] (float d) {
                if (shape == 0)
                    return std::max (d, 0.0f);
                if (shape == 2)
                    return std::min (d, 0.0f);
                return d;
            };
            float weight = gauss (distance (std::log2 (f / band.frequency)), sigma);
            for (int h = 2; h <= 5; ++h)
                weight = std::max (weight, harmonicWeights[h - 2]
                                               * gauss (distance (std::log2 (f / ((float) h * band.frequency))), 0.3f));
            value = std::max (value, band.heat * weight);
        }
        value = std::clamp (value, 0.0f, 1.0f);
        values[(size_t) j] = value;
        if (value > hottestHeat)
        {
            hottestHeat = value;
            hottestFrequency = f;
        }
    }
}

} // namespace veltrane::ui
