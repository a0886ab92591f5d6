#pragma once

namespace veltrane::dsp
{

// Coefficients of one band: the main trapezoidal state-variable filter, which
// yields only the change the band makes (m0 excludes the dry signal), and the
// two-section highpass that keeps the band's harmonics above its fundamental.
struct BandFilterCoefs
{
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f;
    float k = 1.0f;           // damping, as used for the band-limited signal
    float linearGain = 1.0f;  // A^2
    float kh = 1.4142271f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
};

// Shape 0 low shelf, 1 bell, 2 high shelf. The frequency is clamped to 0.49 x rate.
BandFilterCoefs designBandFilter(int shape, float frequencyHz, float gainDb, float q, float sampleRate);

// One trapezoidal state-variable step; returns band and low outputs.
struct SvfOut
{
    float band;
    float low;
};

inline float flushTiny(float v) { return (v < 1e-20f && v > -1e-20f) ? 0.0f : v; }

inline SvfOut svfStep(float in, float a1, float a2, float a3, float& s1, float& s2)
{
    const float e0 = in - s2;
    const float bp = a1 * s1 + a2 * e0;
    const float lp = s2 + a2 * s1 + a3 * e0;
    s1 = flushTiny(2.0f * bp - s1);
    s2 = flushTiny(2.0f * lp - s2);
    return { bp, lp };
}

} // namespace veltrane::dsp
