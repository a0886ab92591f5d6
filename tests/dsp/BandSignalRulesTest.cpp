// What a band plays, against its rules: the solo signal per filter shape with
// and without de-emphasis, the harmonics it carries, and the channel fade
// around a mode switch. Expected responses come from the state-variable
// filter's analog prototype at the bilinear-warped frequency, in double.

#include "EngineTestSupport.h"

#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
constexpr double kRate = 48000.0;

// |S(f)| / |x(f)| of a band's band-limited signal: low shelf the lowpass,
// bell k x bandpass, high shelf the highpass of its state-variable filter.
double bandLimitedGain (int shape, double f0, double gainDb, double q, double f)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double g0 = std::tan (kPi * f0 / kRate);
    const double g = shape == 0 ? g0 / std::sqrt (A) : (shape == 2 ? g0 * std::sqrt (A) : g0);
    const double k = shape == 1 ? 1.0 / (q * A) : 1.0 / q;
    const double w = std::tan (kPi * f / kRate) / g;
    const std::complex<double> d (1.0 - w * w, k * w);
    const double numerator = shape == 0 ? 1.0 : (shape == 1 ? k * w : w * w);
    return numerator / std::abs (d);
}

Stereo render (const HarmonicEqParams& p, const Stereo& in)
{
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = in;
    run (eq, s, 480);
    return s;
}
} // namespace

// Soloed, a band plays (1 + (A^2 - 1) x keep) x S: its band-limited content
// times its gain, where de-emphasis (keep = 0) drops the gain of a boost but
// not of a cut.
TEST (SoloSignal, IsTheBandLimitedContentTimesTheKeptGain)
{
    struct Case
    {
        int band;
        float f0, gainDb, q;
        double hz;
    };
    const Case cases[] = {
        { 0, 300.0f, 6.0f, 0.71f, 100.0 },
        { 0, 300.0f, 6.0f, 0.71f, 1000.0 },
        { 2, 1000.0f, 9.0f, 1.0f, 1000.0 },
        { 2, 1000.0f, 9.0f, 1.0f, 3000.0 },
        { 1, 500.0f, -8.0f, 2.0f, 500.0 },
        { 4, 4000.0f, -6.0f, 0.71f, 8000.0 },
        { 4, 4000.0f, 12.0f, 0.71f, 1000.0 },
        { 3, 6000.0f, 3.0f, 4.0f, 6000.0 },
    };
    const std::size_t n = 24000, from = 12000;
    const double amplitude = 0.2;
    for (const auto& c : cases)
        for (bool deEmphasis : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "band " << c.band << " at " << c.f0 << " Hz, " << c.gainDb
                                               << " dB, measured at " << c.hz << " Hz, de-emphasis " << deEmphasis);
            HarmonicEqParams p = singleBand (c.band, c.f0, c.gainDb, kClean, c.q);
            p.bands[c.band].solo = true;
            p.deEmphasis = deEmphasis;
            const Stereo out = render (p, stereoSine (n, c.hz, amplitude));
            const double A2 = std::pow (10.0, c.gainDb / 20.0);
            const double keep = (deEmphasis && c.gainDb > 0.0f) ? 0.0 : 1.0;
            const double want = amplitude * (1.0 + (A2 - 1.0) * keep)
                                * bandLimitedGain (HarmonicEq::shapeOfBand (c.band), c.f0, c.gainDb, c.q, c.hz);
            EXPECT_NEAR (amplitudeAt (out.left, c.hz, kRate, from, n) / want, 1.0, 3e-3);
            EXPECT_NEAR (amplitudeAt (out.right, c.hz, kRate, from, n) / want, 1.0, 3e-3);
        }
}

// The harmonics a soloed band plays are exactly those it adds to the output.
TEST (SoloSignal, CarriesTheSameHarmonicsAsTheOutput)
{
    Stereo in;
    in.left = sine (9600, 400.0, 0.5);
    in.right = sine (9600, 400.0, 0.3, kRate, 0.5);
    for (int type : { kRectify, kHalfRectify })
        for (bool deEmphasis : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << ", de-emphasis " << deEmphasis);
            HarmonicEqParams p = singleBand (2, 400.0f, 9.0f, type);
            p.deEmphasis = deEmphasis;
            HarmonicEqParams clean = p;
            clean.bands[2].type = kClean;
            const Stereo added = render (p, in), cleanAdded = render (clean, in);
            p.bands[2].solo = clean.bands[2].solo = true;
            const Stereo soloed = render (p, in), cleanSoloed = render (clean, in);
            double worst = 0.0, largest = 0.0;
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                const double h = double (added.left[i]) - cleanAdded.left[i];
                const double hSolo = double (soloed.left[i]) - cleanSoloed.left[i];
                worst = std::max (worst, std::abs (hSolo - h));
                largest = std::max (largest, std::abs (h));
            }
            EXPECT_GT (largest, 1e-2);
            EXPECT_LT (worst, 1e-6);
        }
}

// A mode change fades the band's contribution linearly to 0 over 8 ms,
// switches at the next frame with cleared channels, and fades the new mode in
// over 8 ms.
TEST (ChannelFade, ScalesTheContributionAroundAModeSwitch)
{
    const std::size_t n = 9600, change = 4800, fade = 384; // 8 ms at 48 kHz
    Stereo in;
    in.left = sine (n, 500.0, 0.4);
    in.right = sine (n, 650.0, 0.3);
    HarmonicEqParams stereo = singleBand (2, 500.0f, 9.0f, kClean), left = stereo;
    left.bands[2].channel = kLeft;
    const Stereo steady = render (stereo, in);
    const Stereo out = runSwitching (stereo, left, in, 480, change);

    double worst = 0.0;
    for (std::size_t i = change; i < change + fade; ++i)
    {
        const double v = 1.0 - double (i - change + 1) / fade;
        for (const auto* side : { &out.left, &out.right })
        {
            const auto& x = side == &out.left ? in.left : in.right;
            const auto& ref = side == &out.left ? steady.left : steady.right;
            const double full = double (ref[i]) - x[i];
            if (std::abs (full) > 1e-2)
                worst = std::max (worst, std::abs ((double ((*side)[i]) - x[i]) / full - v));
        }
    }
    EXPECT_LT (worst, 1e-4);

    // Silent until the switch frame, then the "Left" band starts from cleared state.
    std::size_t switchAt = change + fade;
    while (switchAt < n && out.left[switchAt] == in.left[switchAt])
        ++switchAt;
    EXPECT_TRUE (switchAt == change + fade || switchAt == change + fade + 16) << switchAt;
    for (std::size_t i = change + fade; i < switchAt; ++i)
        ASSERT_EQ (out.left[i], in.left[i]) << i;

    HarmonicEq fresh; // the new mode from cleared state, starting on the switch frame
    prepareWith (fresh, left);
    Stereo tail;
    tail.left.assign (in.left.begin() + switchAt, in.left.end());
    tail.right.assign (in.right.begin() + switchAt, in.right.end());
    const Stereo tailIn = tail;
    run (fresh, tail, 480);
    worst = 0.0;
    for (std::size_t j = 0; j < tail.size(); ++j)
    {
        const double v = std::min (1.0, double (j + 1) / fade);
        const double full = double (tail.left[j]) - tailIn.left[j];
        if (std::abs (full) > 1e-2)
            worst = std::max (worst, std::abs ((double (out.left[switchAt + j]) - in.left[switchAt + j]) / full - v));
        ASSERT_EQ (out.right[switchAt + j], in.right[switchAt + j]) << "\"Left\" leaves the right side alone";
    }
    EXPECT_LT (worst, 1e-4);
}
