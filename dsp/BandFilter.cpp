/*
 * Turns a band's shape, frequency, gain and Q into filter coefficients, keeping no state; q and
 * sampleRate must be above zero, since both are divisors.
 */
#include "dsp/BandFilter.h"

#include <algorithm>
#include <cmath>

namespace veltrane::dsp
{

BandFilterCoefs designBandFilter (int shape, float frequencyHz, float gainDb, float q, float sampleRate)
{
    constexpr float pi = 3.14159265f;
    const float f = std::min (frequencyHz, 0.49f * sampleRate);
    const float A = std::pow (10.0f, gainDb / 40.0f);
    const float A2 = A * A;
    const float tanG = std::tan (pi * f / sampleRate);

    BandFilterCoefs c;
    float g = tanG;
    float highpassHz = 0.5f * f;
    if (shape == 0)
    {
        g = tanG / std::sqrt (A);
        c.k = 1.0f / q;
        c.m1 = c.k * (A - 1.0f);
        c.m2 = A2 - 1.0f;
        highpassHz = f;
    }
    else if (shape == 2)
    {
        g = tanG * std::sqrt (A);
        c.k = 1.0f / q;
        c.m0 = A2 - 1.0f;
        c.m1 = c.k * (1.0f - A) * A;
        c.m2 = 1.0f - A2;
    }
    else
    {
        c.k = 1.0f / (q * A);
        // At 12 dB and q 1, A is about 2, k 0.5 and m1 1.5; the band output peaks at 1/k, so the
        // change is 3 and, with the dry signal, 4.
        c.m1 = c.k * (A2 - 1.0f);
    }
    c.a1 = 1.0f / (1.0f + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.linearGain = A2;

    // Only a low shelf above 0.45 of the rate reaches this limit.
    const float w = std::tan (pi * std::min (highpassHz, 0.45f * sampleRate) / sampleRate);
    c.b1 = 1.0f / ((c.kh + w) * w + 1.0f);
    c.b2 = c.b1 * w;
    c.b3 = c.b2 * w;
    return c;
}

} // namespace veltrane::dsp
