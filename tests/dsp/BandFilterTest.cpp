// The band filter's clean path against the textbook biquad of each shape.

#include "EngineTestSupport.h"

#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// impulseResponse passes no rate to prepareWith, so this must equal that function's default, or
// the curves would be compared at shifted frequencies.
constexpr double kRate = 48000.0;

// Magnitude of the audio-EQ-cookbook biquad for a bell (shape 1) or shelf (0 low, 2 high).
double cookbookMagnitude (int shape, double f0, double gainDb, double q, double hz, double rate)
{
    // Dividing by 40 makes A the square root of the linear gain: +6 dB gives A = 1.41 and a gain
    // of A * A = 2.0 at the bell's centre or on the shelf's plateau.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * f0 / rate;
    const double cw = std::cos (w0);
    const double alpha = std::sin (w0) / (2.0 * q);
    const double sa = 2.0 * std::sqrt (A) * alpha;
    double b0, b1, b2, a0, a1, a2;
    if (shape == 1)
    {
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
    }
    else if (shape == 0)
    {
        b0 = A * ((A + 1) - (A - 1) * cw + sa), b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - sa);
        a0 = (A + 1) + (A - 1) * cw + sa, a1 = -2 * ((A - 1) + (A + 1) * cw), a2 = (A + 1) + (A - 1) * cw - sa;
    }
    else
    {
        b0 = A * ((A + 1) + (A - 1) * cw + sa), b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - sa);
        a0 = (A + 1) - (A - 1) * cw + sa, a1 = 2 * ((A - 1) - (A + 1) * cw), a2 = (A + 1) - (A - 1) * cw - sa;
    }
    // One sample of delay at hz, a point on the unit circle. The polynomials are divided as they
    // stand, so a0 needs no normalising.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * hz / rate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2));
}

// The default length is 0.34 s at 48 kHz, more than ten time constants of the slowest case (60 Hz,
// Q 4), so cutting off the tail does not disturb the spectrum.
std::vector<float> impulseResponse (const HarmonicEqParams& p, std::size_t n = 16384)
{
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s (n);
    s.left[0] = s.right[0] = 1.0f;
    run (eq, s);
    // Exactly zero, not just small: an impulse response describes the filter fully only if the
    // path is linear.
    EXPECT_EQ (eq.getOutputThd(), 0.0f);
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ (eq.getBandDistortion (b), 0.0f);
    return s.left;
}

struct CleanCase
{
    int band;
    float hz, gainDb, q;
};
} // namespace

TEST (CleanBand, MatchesCookbookFilterAcrossTheAudioBand)
{
    const CleanCase cases[] = {
        { 0, 120.0f, 6.0f, 0.71f },
        { 0, 2000.0f, 6.0f, 2.0f },
        { 2, 1000.0f, 6.0f, 0.71f },
        { 1, 60.0f, 6.0f, 4.0f },
        { 3, 15000.0f, 6.0f, 1.5f },
        { 4, 8000.0f, 6.0f, 0.71f },
        { 4, 300.0f, 6.0f, 1.0f },
        { 2, 1000.0f, -6.0f, 0.71f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "band " << c.band << " at " << c.hz << " Hz, Q " << c.q);
        const auto h = impulseResponse (singleBand (c.band, c.hz, c.gainDb, kClean, c.q));
        double worst = 0.0;
        // Steps of 5% give about 142 points, evenly spaced in pitch.
        for (double hz = 20.0; hz <= 20000.0; hz *= 1.05)
        {
            // Undoes the 2 / N scaling of a sine's amplitude: an unfiltered impulse reads 2 /
            // 16384, times 8192 is 1, or 0 dB.
            const double got = toDb (amplitudeAt (h, hz, kRate, 0, h.size()) * h.size() / 2.0);
            const double want = toDb (cookbookMagnitude (HarmonicEq::shapeOfBand (c.band), c.hz, c.gainDb, c.q, hz, kRate));
            worst = std::max (worst, std::abs (got - want));
        }
        EXPECT_LT (worst, 0.1);
    }
}
