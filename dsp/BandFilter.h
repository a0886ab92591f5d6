#pragma once

#include "dsp/Lanes.h"

namespace veltrane::dsp
{

// Coefficients of one band: the main trapezoidal state-variable filter, which
// yields only the change the band makes (m0 excludes the dry signal), and the
// two-section highpass that keeps the band's harmonics above its fundamental.
struct BandFilterCoefs
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f;
    float k = 1.0f;          // damping, as used for the band-limited signal
    float linearGain = 1.0f; // A^2
    float kh = 1.4142271f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
};

// Shape 0 low shelf, 1 bell, 2 high shelf. The frequency is clamped to 0.49 x rate.
BandFilterCoefs designBandFilter (int shape, float frequencyHz, float gainDb, float q, float sampleRate);

// One trapezoidal state-variable step, for one channel (float) or lanes of
// channels; returns the band output and leaves the low output in `low`.
template <Tiny often = Tiny::common, class V>
inline V svfStep (V in, V a1, V a2, V a3, V& s1, V& s2, V& low)
{
    const V e0 = in - s2;
    const V bp = a1 * s1 + a2 * e0;
    low = s2 + a2 * s1 + a3 * e0;
    s1 = flushTiny<often> (2.0f * bp - s1);
    s2 = flushTiny<often> (2.0f * low - s2);
    return bp;
}

} // namespace veltrane::dsp
