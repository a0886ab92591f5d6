// The per-frame layer against its rules: the drive a boost
// gets (boost and level factors, fixed drives), the per-type tables, filter
// and detector coefficients, and when saturation, idling and the type, channel
// and quality switches happen. Expected values are worked out here from the
// rules themselves, in double precision.

#include "EngineTestSupport.h"
#include "ImplRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
double dbToLinear (double db) { return std::pow (10.0, db / 20.0); }

// Drives per mode: +7.5, +12, +16.5 dB, and 0, +9, +18 dB for the level-independent curves.
double modeDrive (int mode) { return dbToLinear (7.5 + 4.5 * mode); }
double fixedDrive (int mode) { return dbToLinear (9.0 * mode); }

double boostFactor (double gainDb)
{
    if (gainDb <= 0.0)
        return 1.0;
    return std::min (32.0, std::pow ((dbToLinear (6.0) - 1.0) / (dbToLinear (gainDb) - 1.0), 0.85));
}

double levelFactor (double rmsOfBand)
{
    const double base = rmsOfBand < 1e-6 ? 250000.0 : 0.25 / rmsOfBand;
    return std::clamp (std::pow (base, 0.7), 1.0, 8.0);
}

double onePole (double hz, double rate)
{
    return (hz > 0.0 && hz < 0.45 * rate) ? 1.0 - std::exp (-2.0 * kPi * hz / rate) : 1.0;
}

} // namespace

// In silence the band content is 0, so the level factor is 8 and the mode drive
// of a boost is (mode drive) x (boost factor) x 8, clamped to 256 by the curve.
TEST (FrameDrives, BoostFactorScalesTheModeDrive)
{
    // Reference points of the curve: 1 at +6 dB, about 5.95 at +1, 0.39 at +12 and 0.19 at +18 dB.
    EXPECT_NEAR (boostFactor (6.0), 1.0, 1e-9);
    EXPECT_NEAR (boostFactor (1.0), 5.95, 0.01);
    EXPECT_NEAR (boostFactor (12.0), 0.39, 0.01);
    EXPECT_NEAR (boostFactor (18.0), 0.19, 0.01);

    struct Case
    {
        float gainDb;
        int mode;
    };
    const Case cases[] = { { 1.0f, 0 }, { 6.0f, 0 }, { 12.0f, 0 }, { 18.0f, 0 }, { 3.0f, 1 }, { 12.0f, 2 }, { 18.0f, 2 }, { 30.0f, 1 }, { 0.5f, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.gainDb << " dB, mode " << c.mode);
        HarmonicEqParams p = singleBand (2, 1000.0f, c.gainDb, kTube);
        p.driveMode = DriveMode (c.mode);
        ImplRig rig (p);
        rig.frames (2);
        const auto& band = rig.band (2);
        EXPECT_EQ (band.levelFactor, 8.0f);
        EXPECT_TRUE (near (band.frame.shaper.drive, std::min (256.0, modeDrive (c.mode) * boostFactor (c.gainDb) * 8.0)));
        EXPECT_EQ (band.frame.shaper.type, kTube);
    }
}

// The level factor follows the louder channel's band-limited content. A sine at
// the centre of a bell passes its band-limited path at unity gain, so its
// band power settles at amplitude^2 / 2.
TEST (FrameDrives, LevelFactorFollowsTheLouderChannel)
{
    struct Case
    {
        double left, right;
    };
    const Case cases[] = { { 0.0, 0.0 }, { 0.8, 0.0 }, { 0.05, 0.0 }, { 0.0, 0.05 }, { 0.02, 0.06 }, { 0.01, 0.0 }, { 0.3, 0.3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "amplitudes " << c.left << ", " << c.right);
        ImplRig rig (singleBand (2, 1000.0f, 6.0f, kTube));
        rig.frames (4500, 1000.0, c.left, c.right); // 1.5 s: ten time constants of the band power
        const double expected = levelFactor (std::max (c.left, c.right) / std::sqrt (2.0));
        EXPECT_TRUE (near (rig.band (2).levelFactor, expected, 5e-3));
        EXPECT_TRUE (near (rig.band (2).frame.shaper.drive, modeDrive (0) * expected, 5e-3));
    }
    EXPECT_EQ (levelFactor (0.25), 1.0); // the rule's own end points
    EXPECT_EQ (levelFactor (0.0), 8.0);

    // A tiny boost on loud content: the boost factor stops at 32.
    ImplRig loud (singleBand (2, 1000.0f, 0.02f, kTube));
    loud.frames (3000, 1000.0, 0.8, 0.8);
    EXPECT_EQ (loud.band (2).levelFactor, 1.0f);
    EXPECT_TRUE (near (loud.band (2).frame.shaper.drive, modeDrive (0) * 32.0));
}

// The frame step leaves the pow out where the clamp decides alone: the factor
// must still be the clamped pow to the bit, on either side of those bounds
// and at the edge values of the band power.
TEST (FrameDrives, LevelFactorIsTheClampedPowToTheBit)
{
    ImplRig rig (singleBand (2, 1000.0f, 6.0f, kTube));
    rig.frames (4);
    HarmonicEq::Impl& impl = rig.impl();
    const auto rule = [] (float power) {
        const float r = std::sqrt (power);
        return std::clamp (std::pow (r < 1e-6f ? 250000.0f : 0.25f / r, 0.7f), 1.0f, 8.0f);
    };
    std::vector<float> powers { 0.0f, -0.0f, 1e-30f, 1e-12f, 0.25f, 1.0f, 4.0f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN() };
    for (const float x : { 0.99f, 1.0f, 19.5f, 20.0f }) // around the bounds of x = 0.25 / sqrt (power)
    {
        float p = (0.25f / x) * (0.25f / x);
        for (int k = 0; k < 8; ++k)
            p = std::nextafter (p, 0.0f);
        for (int k = 0; k < 16; ++k, p = std::nextafter (p, 1.0f))
            powers.push_back (p);
    }
    for (float p = 1e-9f; p < 2.0f; p *= 1.37f)
        powers.push_back (p);
    for (const float power : powers)
    {
        SCOPED_TRACE (::testing::Message() << "band power " << power);
        for (int c = 0; c < 2; ++c)
            impl.channels[HarmonicEq::Impl::packOf (2)].bandPower[HarmonicEq::Impl::laneOf (2, c)] = power;
        impl.updateBandFrame (2);
        const float got = rig.band (2).levelFactor, want = rule (power);
        EXPECT_EQ (std::memcmp (&got, &want, sizeof got), 0) << got << " against " << want;
    }
}

// "Bit", "Rectify" and "Half Rectify" take the fixed drive of the mode times
// (1 + gain / 18), whatever the level of the band content.
TEST (FrameDrives, FixedDriveCurvesIgnoreLevelAndBoostFactors)
{
    struct Case
    {
        int type, mode;
        float gainDb;
    };
    const Case cases[] = { { kBit, 0, 3.0f }, { kBit, 1, 9.0f }, { kRectify, 2, 18.0f }, { kHalfRectify, 1, 1.0f }, { kRectify, 0, 30.0f } };
    for (const auto& c : cases)
        for (double amplitude : { 0.0, 0.8 })
        {
            SCOPED_TRACE (::testing::Message() << "type " << c.type << ", mode " << c.mode << ", " << c.gainDb
                                               << " dB, amplitude " << amplitude);
            HarmonicEqParams p = singleBand (2, 1000.0f, c.gainDb, c.type);
            p.driveMode = DriveMode (c.mode);
            ImplRig rig (p);
            rig.frames (1500, 1000.0, amplitude, amplitude);
            const double drive = fixedDrive (c.mode) * (1.0 + c.gainDb / 18.0);
            const Shaper& s = rig.band (2).frame.shaper;
            EXPECT_EQ (s.type, c.type);
            EXPECT_TRUE (near (s.drive, drive));
            if (c.type == kBit)
                EXPECT_TRUE (near (s.paramA, std::min (0.25, drive * drive / 256.0))); // quantisation step
        }
}

TEST (FrameTables, PerTypeFactorsAndToneCoefficients)
{
    const double mudCut[3] = { 0.15, 0.25, 0.45 };
    for (int type = 0; type <= 10; ++type)
        for (int mode = 0; mode < 3; ++mode)
        {
            SCOPED_TRACE (::testing::Message() << "type " << type << ", mode " << mode);
            HarmonicEqParams p = singleBand (2, 1000.0f, 6.0f, type);
            p.driveMode = DriveMode (mode);
            ImplRig rig (p);
            rig.frames (1);
            const auto& band = rig.band (2);
            const ChannelSettings& f = band.frame;
            const bool rectifier = type == kRectify || type == kHalfRectify;
            EXPECT_EQ (f.correlation, (rectifier || type == kClean) ? 0.0f : 1.0f);
            EXPECT_EQ (f.toneBlend, type == kBit ? 0.0f : 1.0f);
            EXPECT_TRUE (near (f.mudCut, rectifier ? 0.0 : mudCut[mode]));
            EXPECT_EQ (f.tapeLow, 0.0f); // at 1 kHz even "Tape" adds no low end
            // Without a crossfade the previous type's factors are the same.
            EXPECT_EQ (f.correlationPrevious, f.correlation);
            EXPECT_EQ (f.toneBlendPrevious, f.toneBlend);
            EXPECT_EQ (f.mudCutPrevious, f.mudCut);

            const double toneHz = type == kTube ? 9000.0 : (type == kWarmTube ? 4500.0 : (type == kTape ? 6000.0 : 0.0));
            EXPECT_TRUE (near (band.toneCoef.current, onePole (toneHz, 48000.0)));
            EXPECT_TRUE (near (band.bumpCoef.current, onePole (250.0, 48000.0)));
            EXPECT_EQ (band.bumpMix.current, type == kTape ? 0.5f : 0.0f);
            EXPECT_TRUE (near (band.crusherCoef.current, type == kBit ? onePole (8000.0, 48000.0) : 1.0));
        }

    // "Tape" re-adds clean low end below 320 Hz: 0.3 x (320 - f) / 200, at most 0.3.
    for (double hz : { 60.0, 120.0, 220.0, 300.0, 320.0, 400.0 })
    {
        ImplRig rig (singleBand (1, static_cast<float> (hz), 6.0f, kTape));
        rig.frames (1);
        EXPECT_NEAR (rig.band (1).frame.tapeLow, 0.3 * std::clamp ((320.0 - hz) / 200.0, 0.0, 1.0), 1e-6) << hz;
    }

    // The crusher lowpass of "Bit" sits at 8 x the frequency, within 1500..12000 Hz.
    for (double hz : { 100.0, 1000.0, 4000.0 })
    {
        ImplRig rig (singleBand (1, static_cast<float> (hz), 6.0f, kBit));
        rig.frames (1);
        EXPECT_TRUE (near (rig.band (1).crusherCoef.current, onePole (std::clamp (8.0 * hz, 1500.0, 12000.0), 48000.0)))
            << hz;
    }

    // At 16 kHz the 9 kHz "Tube" tone lowpass is above 0.45 x rate: no filtering.
    ImplRig low (singleBand (1, 1000.0f, 6.0f, kTube), 16000.0);
    EXPECT_EQ (low.band (1).toneCoef.current, 1.0f);
    ImplRig warm (singleBand (1, 1000.0f, 6.0f, kWarmTube), 16000.0);
    EXPECT_TRUE (near (warm.band (1).toneCoef.current, onePole (4500.0, 16000.0)));
}

namespace
{
struct FilterCase
{
    int band;
    float hz, gainDb, q;
    double rate;
    double usedHz; // after the upper bound of 0.49 x rate and the lower one of 10 Hz
};

struct ExpectedCoefs
{
    double a1, a2, a3, m0, m1, m2, k, linearGain, b1, b2, b3;
};

ExpectedCoefs designFor (int shape, double f, double gainDb, double q, double s)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double g0 = std::tan (kPi * f / s);
    ExpectedCoefs c {};
    double g = g0, fh = f / 2.0;
    if (shape == 0)
    {
        g = g0 / std::sqrt (A), c.k = 1.0 / q, c.m1 = c.k * (A - 1.0), c.m2 = A * A - 1.0, fh = f;
    }
    else if (shape == 1)
        c.k = 1.0 / (q * A), c.m1 = c.k * (A * A - 1.0);
    else
        g = g0 * std::sqrt (A), c.k = 1.0 / q, c.m0 = A * A - 1.0, c.m1 = c.k * (1.0 - A) * A, c.m2 = 1.0 - A * A;
    c.a1 = 1.0 / (1.0 + g * (g + c.k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.linearGain = A * A;
    const double kh = 1.4142271;
    const double w = std::tan (kPi * std::min (fh, 0.45 * s) / s);
    c.b1 = 1.0 / ((kh + w) * w + 1.0);
    c.b2 = c.b1 * w;
    c.b3 = c.b2 * w;
    return c;
}
} // namespace

TEST (FrameCoefficients, MainFilterAndHarmonicHighpassFollowTheShapeTable)
{
    const FilterCase cases[] = {
        { 0, 100.0f, 9.0f, 0.71f, 48000.0, 100.0 },
        { 2, 2500.0f, -7.0f, 3.0f, 48000.0, 2500.0 },
        { 4, 8000.0f, 12.0f, 0.71f, 44100.0, 8000.0 },
        { 1, 5.0f, 4.0f, 0.3f, 48000.0, 10.0 },
        { 3, 30000.0f, 3.0f, 0.5f, 44100.0, 21609.0 },
        // 20 kHz at 32 kHz works at 15680 Hz; the low shelf's highpass stops at 0.45 x rate.
        { 0, 20000.0f, 6.0f, 1.0f, 32000.0, 15680.0 },
        { 4, 20000.0f, 6.0f, 0.71f, 32000.0, 15680.0 },
        { 2, 20000.0f, -12.0f, 2.0f, 32000.0, 15680.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "band " << c.band << " at " << c.hz << " Hz, " << c.rate << " Hz rate");
        ImplRig rig (singleBand (c.band, c.hz, c.gainDb, kClean, c.q), c.rate);
        rig.frames (1);
        const auto& band = rig.band (c.band);
        EXPECT_TRUE (near (std::exp2 (band.log2Frequency.current), c.usedHz));
        const ExpectedCoefs e = designFor (HarmonicEq::shapeOfBand (c.band), c.usedHz, c.gainDb, c.q, c.rate);
        const BandFilterCoefs& got = band.frame.coefs;
        const double tolerance = 2e-4; // float tan near the Nyquist limit
        EXPECT_TRUE (near (got.a1, e.a1, tolerance));
        EXPECT_TRUE (near (got.a2, e.a2, tolerance));
        EXPECT_TRUE (near (got.a3, e.a3, tolerance));
        EXPECT_TRUE (near (got.m0, e.m0, tolerance));
        EXPECT_TRUE (near (got.m1, e.m1, tolerance));
        EXPECT_TRUE (near (got.m2, e.m2, tolerance));
        EXPECT_TRUE (near (got.k, e.k, tolerance));
        EXPECT_TRUE (near (got.linearGain, e.linearGain, tolerance));
        EXPECT_TRUE (near (got.kh, 1.4142271));
        EXPECT_TRUE (near (got.b1, e.b1, tolerance));
        EXPECT_TRUE (near (got.b2, e.b2, tolerance));
        EXPECT_TRUE (near (got.b3, e.b3, tolerance));
    }
}

// A detector n (n x the band frequency) runs only below 0.45 x rate.
TEST (FrameCoefficients, DetectorsAreEnabledBelowPoint45OfTheRate)
{
    struct Case
    {
        double rate;
        float hz;
        int enabled; // detectors 1..enabled are on
    };
    const Case cases[] = {
        { 44100.0, 15000.0f, 1 }, // 2 x 15 kHz >= 19845 Hz
        { 44100.0, 8000.0f, 2 },
        { 44100.0, 4000.0f, 4 },
        { 48000.0, 1000.0f, 5 },
        { 96000.0, 9000.0f, 4 },
        { 32000.0, 20000.0f, 0 }, // works at 15680 Hz, above 14400 Hz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.hz << " Hz at " << c.rate);
        const double f = std::min<double> (c.hz, 0.49 * c.rate);
        int count = 0;
        while (count < 5 && (count + 1) * f < 0.45 * c.rate)
            ++count;
        ASSERT_EQ (count, c.enabled); // the table agrees with the rule

        ImplRig rig (singleBand (2, c.hz, 6.0f, kTube), c.rate);
        rig.frames (1);
        for (int n = 1; n <= 5; ++n)
        {
            const HarmonicDetector& d = rig.band (2).meter.detectors[n - 1];
            EXPECT_EQ (d.enabled, n <= c.enabled) << "detector " << n;
            if (! d.enabled)
                continue;
            const double g = std::tan (kPi * n * f / c.rate);
            const double c1 = 1.0 / ((0.1 + g) * g + 1.0);
            EXPECT_TRUE (near (d.c1, c1, 1e-4)) << "detector " << n;
            EXPECT_TRUE (near (d.c2, c1 * g, 1e-4)) << "detector " << n;
            EXPECT_TRUE (near (d.c3, c1 * g * g, 1e-4)) << "detector " << n;
        }
    }
}

namespace
{
// Frames until `done` holds at the start of a frame (read before it runs), at most `limit`.
template <class Done>
int framesUntil (ImplRig& rig, Done done, int limit, double hz = 500.0, double amplitude = 0.3)
{
    for (int f = 0; f < limit; ++f)
    {
        if (done())
            return f;
        rig.frames (1, hz, amplitude, amplitude);
    }
    return limit;
}

constexpr int kTwentyMsFrames = 60; // 960 samples at 48 kHz
} // namespace

TEST (FrameSwitches, TubeToCleanKeepsSaturatingThroughTheCrossfade)
{
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kTube);
    ImplRig rig (p);
    rig.frames (300, 500.0, 0.3, 0.3);
    auto& band = rig.band (2);
    ASSERT_TRUE (band.frame.saturating);

    p.bands[2].type = kClean;
    rig.set (p);
    int saturatingFrames = 0;
    for (int f = 0; f < 2 * kTwentyMsFrames; ++f)
    {
        const bool crossfading = f == 0 || band.typePosition < 1.0f; // the position this frame starts with
        rig.frames (1, 500.0, 0.3, 0.3);
        ASSERT_EQ (band.type, kClean);
        EXPECT_EQ (band.frame.saturating, crossfading) << "frame " << f;
        if (! crossfading)
            continue;
        ++saturatingFrames;
        EXPECT_EQ (band.previousType, kTube);
        EXPECT_EQ (band.frame.previousShaper.type, kTube);
        EXPECT_EQ (band.frame.shaper.type, kClean);
        EXPECT_GT (band.meter.harmonicPower, 0.0f);
    }
    EXPECT_GE (saturatingFrames, kTwentyMsFrames);
    EXPECT_LE (saturatingFrames, kTwentyMsFrames + 1);

    // Once it stops, the harmonic signal is exactly 0: its power only decays.
    const float before = band.meter.harmonicPower;
    ASSERT_GT (before, 0.0f);
    rig.frames (1, 500.0, 0.3, 0.3);
    EXPECT_TRUE (near (band.meter.harmonicPower / before, std::pow (rig.impl().rc.measurementDecay, 16.0), 1e-5));

    // Back to "Tube": saturating again from the very first frame.
    p.bands[2].type = kTube;
    rig.set (p);
    rig.frames (1, 500.0, 0.3, 0.3);
    EXPECT_TRUE (band.frame.saturating);
    EXPECT_EQ (band.previousType, kClean);
}

// A band that cannot saturate costs little once settled: its harmonic
// filters decay to exact zeros, after which they are left out, and its frame
// step is skipped while nothing moves. A cut does both from the start. Back
// to a saturating curve, both end at once.
TEST (FrameSwitches, BandsThatCannotSaturateSettleToExactZerosAndGoQuiet)
{
    constexpr int kSecond = 3000; // frames
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kTube);
    p.bands[3] = singleBand (3, 2000.0f, -6.0f, kTape).bands[3]; // the other band of band 2's pack
    ImplRig rig (p);
    static_assert (HarmonicEq::Impl::kBandsPerPack == 2);
    const auto& pack = rig.impl().channels[HarmonicEq::Impl::packOf (2)];
    auto& band = rig.band (2);
    auto& cut = rig.band (3);
    rig.frames (300, 500.0, 0.3, 0.3);
    EXPECT_TRUE (cut.quiet);
    EXPECT_FALSE (cut.frame.saturating);
    EXPECT_FALSE (band.quiet);
    EXPECT_FALSE (pack.harmonicsClear());

    p.bands[2].type = kClean;
    rig.set (p);
    const int quiet = framesUntil (
        rig, [&] { return band.quiet; }, kSecond);
    EXPECT_GT (quiet, kTwentyMsFrames) << "quiet before the type crossfade ended";
    EXPECT_LT (quiet, kSecond / 5) << "not quiet once its tone values had glided home";
    const int settled = framesUntil (
        rig, [&] { return pack.harmonicsClear(); }, 4 * kSecond);
    EXPECT_GT (settled, kSecond / 2) << "the harmonics' decay takes its time";
    EXPECT_LT (settled, 4 * kSecond) << "the harmonic filters never reached exact zeros";
    rig.frames (kSecond / 10, 500.0, 0.3, 0.3);
    EXPECT_TRUE (pack.harmonicsClear());
    EXPECT_TRUE (band.quiet);

    p.bands[2].type = kTube;
    rig.set (p);
    EXPECT_FALSE (band.quiet);
    rig.frames (2, 500.0, 0.3, 0.3);
    EXPECT_TRUE (band.frame.saturating);
    EXPECT_FALSE (pack.harmonicsClear());
    EXPECT_TRUE (cut.quiet);
}

TEST (FrameSwitches, ATypeRequestDuringACrossfadeWaitsForItsEnd)
{
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kTube);
    ImplRig rig (p);
    rig.frames (10, 500.0, 0.3, 0.3);
    p.bands[2].type = kBit;
    rig.set (p);
    rig.frames (15, 500.0, 0.3, 0.3); // 5 ms into the crossfade
    auto& band = rig.band (2);
    ASSERT_EQ (band.type, kBit);
    // The previous curve keeps its own drive rule: the mode drive for "Tube", the fixed one for "Bit".
    EXPECT_TRUE (near (band.frame.previousShaper.drive, modeDrive (0) * boostFactor (9.0) * band.levelFactor));
    EXPECT_TRUE (near (band.frame.shaper.drive, fixedDrive (0) * 1.5));

    p.bands[2].type = kDigital;
    rig.set (p);
    const int waited = framesUntil (
        rig, [&] { return band.type == kDigital; }, 100);
    EXPECT_EQ (band.previousType, kBit);
    EXPECT_GE (waited, kTwentyMsFrames - 15);
    EXPECT_LE (waited, kTwentyMsFrames - 15 + 2);
}

TEST (FrameSwitches, QualityChangedTwiceWithin20msSwitchesAgainOnlyAfterTheCrossfade)
{
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kTube);
    ImplRig rig (p);
    auto& eq = rig.impl();
    rig.frames (10, 500.0, 0.3, 0.3);
    p.quality = kQuality4x;
    rig.set (p);
    rig.frames (1, 500.0, 0.3, 0.3);
    ASSERT_EQ (eq.quality, 1);
    ASSERT_EQ (eq.previousQuality, 0);
    rig.frames (14, 500.0, 0.3, 0.3);

    p.quality = kQuality16x; // 5 ms after the first change
    rig.set (p);
    int frames = 15;
    while (frames < 3 * kTwentyMsFrames && eq.quality == 1)
    {
        const bool stillFading = eq.qualityPosition < 1.0f;
        rig.frames (1, 500.0, 0.3, 0.3);
        ++frames;
        if (stillFading)
            ASSERT_EQ (eq.quality, 1) << "switched during the crossfade, frame " << frames;
    }
    EXPECT_EQ (eq.quality, 2);
    EXPECT_EQ (eq.previousQuality, 1);
    EXPECT_GE (frames - 1, kTwentyMsFrames); // frames after the first switch
    EXPECT_LE (frames - 1, kTwentyMsFrames + 1);
    EXPECT_LT (eq.qualityPosition, 0.02f); // a new crossfade has just begun
}

TEST (FrameSwitches, ChannelModeSwitchesOnceFadedOutWithAFreshChannel)
{
    HarmonicEqParams p = singleBand (2, 1000.0f, 9.0f, kTube);
    ImplRig rig (p);
    rig.frames (3000, 1000.0, 0.8, 0.8);
    auto& band = rig.band (2);
    ASSERT_EQ (band.levelFactor, 1.0f); // loud content

    p.bands[2].channel = kMid; // "Mid"
    rig.set (p);
    const int fadeOut = framesUntil (
        rig, [&] { return band.channel == 3; }, 100, 1000.0, 0.8);
    EXPECT_GE (fadeOut, 24 + 1); // 8 ms = 384 samples = 24 frames of fade, then the switch frame
    EXPECT_LE (fadeOut, 24 + 2);
    // The switch cleared the channels, so the band power is back at 0 for that frame.
    EXPECT_EQ (band.levelFactor, 8.0f);
    EXPECT_TRUE (band.frame.saturating);
    const int fadeIn = framesUntil (
        rig, [&] { return band.channelFade >= 1.0f; }, 100, 1000.0, 0.8);
    EXPECT_GE (fadeIn, 23);
    EXPECT_LE (fadeIn, 25);
}

TEST (FrameSwitches, IdleOnlyWhenFlatSettledAndNotSoloed)
{
    // Soloed at 0 dB: processed. After solo off: processed until its 10 ms fade is over.
    HarmonicEqParams p = singleBand (2, 1000.0f, 0.0f, kTube);
    p.bands[2].solo = true;
    ImplRig rig (p);
    auto& band = rig.band (2);
    rig.frames (10, 1000.0, 0.3, 0.3);
    EXPECT_FALSE (band.idle);
    p.bands[2].solo = false;
    rig.set (p);
    const int soloFade = framesUntil (
        rig, [&] { return band.idle; }, 100, 1000.0, 0.3);
    EXPECT_GE (soloFade, 30 + 1); // 480 samples
    EXPECT_LE (soloFade, 30 + 2);

    // A type change at 0 dB runs its crossfade before the band idles again.
    p.bands[2].type = kDigital;
    rig.set (p);
    rig.frames (1, 1000.0, 0.3, 0.3);
    EXPECT_FALSE (band.idle);
    const int typeFade = framesUntil (
        rig, [&] { return band.idle; }, 200, 1000.0, 0.3);
    EXPECT_GE (typeFade, kTwentyMsFrames - 1);
    EXPECT_LE (typeFade, kTwentyMsFrames + 1);

    // So does a channel change.
    p.bands[2].channel = kSide;
    rig.set (p);
    rig.frames (1, 1000.0, 0.3, 0.3);
    EXPECT_FALSE (band.idle);
    EXPECT_GT (framesUntil (
                   rig, [&] { return band.idle; }, 200, 1000.0, 0.3),
               40);

    // A boost gliding back to 0 dB: on entering idle its channels are cleared.
    // (The band is in "Side" now: the two sides must differ for it to see anything.)
    p.bands[2].gain = 6.0f;
    rig.set (p);
    rig.frames (200, 1000.0, 0.3, 0.1);
    ASSERT_GT (rig.impl().bandPower (2), 0.0f);
    p.bands[2].gain = 0.0f;
    rig.set (p);
    for (int f = 0; f < 2000 && ! band.idle; ++f)
        rig.frames (1, 1000.0, 0.3, 0.1);
    EXPECT_TRUE (band.idle);
    EXPECT_EQ (band.gainDb.current, 0.0f);
    EXPECT_EQ (rig.impl().bandPower (2), 0.0f);
}

// Switching saturation on clears the detector states but keeps their energies,
// so the meters do not jump.
TEST (FrameSwitches, SaturationSwitchingOnClearsDetectorStatesNotEnergies)
{
    HarmonicEqParams p = singleBand (2, 1000.0f, -6.0f, kTube);
    ImplRig rig (p);
    rig.frames (20, 1000.0, 0.3, 0.3);
    auto& band = rig.band (2);
    ASSERT_FALSE (band.frame.saturating); // a cut
    for (auto& d : band.meter.detectors)
        d.s1 = 0.25f, d.s2 = -0.125f, d.energy = 0.5f;
    p.bands[2].gain = 6.0f;
    rig.set (p);
    // Frame updates alone (no samples) until the gain has glided above 0 dB.
    int updates = 0;
    for (; updates < 1000 && ! band.frame.saturating; ++updates)
    {
        ASSERT_EQ (band.meter.detectors[0].s1, 0.25f) << "cleared before saturation started";
        rig.impl().updateFrame();
    }
    ASSERT_TRUE (band.frame.saturating);
    EXPECT_GT (updates, 1);
    for (const auto& d : band.meter.detectors)
    {
        EXPECT_EQ (d.s1, 0.0f);
        EXPECT_EQ (d.s2, 0.0f);
        EXPECT_EQ (d.energy, 0.5f);
    }
}

// Every glide ends exactly on its target: that is what lets a settled band or
// ramp be recognised by an exact comparison.
// This caught float glides that stalled short of their targets: a one-pole
// step (target - value) x (1 - c) below half a float step leaves the value
// where it is, e.g. 2.9e-5 below a log2 frequency of 13.3 or a gain of 12 dB
// with the 20 ms frame coefficient, never within the snapping distance.
TEST (FrameSmoothing, GlidesEndExactlyOnTheirTargets)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        HarmonicEqParams p = singleBand (2, 1000.0f, 6.0f, kTube);
        ImplRig rig (p, rate);
        rig.frames (10, 1000.0, 0.2, 0.2);
        p.bands[2].frequency = 10000.0f;
        p.bands[2].gain = 12.0f;
        p.bands[2].q = 20.0f;
        p.driveMode = kAggressive;
        p.mix = 100.0f;
        p.deEmphasis = true;
        rig.set (p);
        rig.frames (static_cast<int> (rate / 16.0), 1000.0, 0.2, 0.2); // one second
        const auto& band = rig.band (2);
        const FrameSmoother* smoothers[] = { &band.log2Frequency, &band.gainDb, &band.log2Q, &band.log2ModeDrive,
                                             &band.log2FixedDrive };
        const char* names[] = { "frequency", "gain", "Q", "mode drive", "fixed drive" };
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (smoothers[k]->current, smoothers[k]->target) << names[k];
        EXPECT_EQ (rig.impl().mix, rig.impl().mixTarget);
        EXPECT_EQ (rig.impl().deEmphasis, rig.impl().deEmphasisTarget);
    }
}

// The editor draws its waveforms with the engine's own boost factor.
TEST (FrameDrives, PublicBoostFactorIsTheEnginesCurve)
{
    for (float g : { -6.0f, 0.0f, 0.001f, 0.5f, 1.0f, 6.0f, 12.0f, 18.0f })
        EXPECT_NEAR (HarmonicEq::boostFactor (g), boostFactor (g), 1e-4 * boostFactor (g)) << g;
    EXPECT_EQ (HarmonicEq::boostFactor (std::numeric_limits<float>::quiet_NaN()), 1.0f);
}
