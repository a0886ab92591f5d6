// What the engine measures while it processes: silence, the harmonic
// character of the curves, detector limits, caps and decay.

#include "EngineTestSupport.h"

#include "dsp/HarmonicMeter.h"
#include "dsp/RateConstants.h"
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
// Boosts band 2 through a curve on a sine at the band frequency and returns the engine.
void measureSine (HarmonicEq& eq, int type, double hz = 500.0, double amplitude = 0.4, double rate = 48000.0,
                  int band = 2)
{
    prepareWith (eq, singleBand (band, static_cast<float> (hz), 9.0f, type), rate);
    Stereo s = stereoSine (static_cast<std::size_t> (rate / 2), hz, amplitude, rate);
    run (eq, s);
}
} // namespace

TEST (Measurement, SilenceReadsNeutral)
{
    HarmonicEqParams p;
    for (int b = 0; b < 5; ++b)
        p.bands[b] = singleBand (b, 200.0f * (b + 1), 12.0f, b).bands[b];
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s (9600);
    run (eq, s);
    for (int b = 0; b < 5; ++b)
    {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (eq.getBandHarmonic (b, k), 0.0f);
        EXPECT_EQ (eq.getBandEvenRatio (b), 0.5f);
        EXPECT_EQ (eq.getBandThd (b), 0.0f);
    }
    EXPECT_EQ (eq.getOutputThd(), 0.0f);
}

TEST (Measurement, CurvesShowTheirHarmonicCharacter)
{
    HarmonicEq tube;
    measureSine (tube, kTube);
    const float tubeEven = tube.getBandEvenRatio (2);
    EXPECT_LT (tubeEven, 0.1f);                                           // symmetric: odd harmonics
    EXPECT_GT (tube.getBandHarmonic (2, 1), tube.getBandHarmonic (2, 0)); // H3 over H2
    EXPECT_GT (tube.getBandThd (2), 0.5f);

    for (int type : { kWarmTube, kSolid, kHalfRectify })
    {
        HarmonicEq eq;
        measureSine (eq, type);
        EXPECT_GT (eq.getBandEvenRatio (2), tubeEven + 0.2f) << "type " << type;
    }

    HarmonicEq rectify;
    measureSine (rectify, kRectify);
    EXPECT_GT (rectify.getBandEvenRatio (2), 0.9f); // an octave up: H2 and H4
    EXPECT_GT (rectify.getBandHarmonic (2, 0), rectify.getBandHarmonic (2, 1));
    EXPECT_GT (rectify.getBandHarmonic (2, 2), rectify.getBandHarmonic (2, 3));
}

TEST (Measurement, DetectorsAboveTheLimitStayOff)
{
    // At 44.1 kHz a band at 8 kHz measures its fundamental and H2 (16 kHz),
    // while 3 x 8 kHz is beyond 0.45 x 44.1 kHz.
    HarmonicEq eq;
    measureSine (eq, kDigital, 8000.0, 0.5, 44100.0, 3);
    EXPECT_GT (eq.getBandHarmonic (3, 0), 0.0f);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ (eq.getBandHarmonic (3, k), 0.0f) << "H" << k + 2;
}

TEST (Measurement, ThdStaysWithinItsCap)
{
    // Extreme drive on loud, wide-band material, including a band far below the content.
    for (int type : { kDigital, kBit, kRectify, kTube })
        for (float hz : { 20.0f, 1000.0f, 18000.0f })
        {
            HarmonicEqParams p = singleBand (2, hz, 30.0f, type, 20.0f);
            p.driveMode = kAggressive;
            p.mix = 100.0f;
            p.quality = kQuality4x;
            HarmonicEq eq;
            prepareWith (eq, p);
            Stereo s = stereoSine (9600, 3000.0, 1.0);
            for (std::size_t i = 0; i < s.size(); i += 3)
                s.left[i] = s.right[i] = -s.left[i];
            run (eq, s);
            for (float thd : { eq.getBandThd (2), eq.getOutputThd() })
            {
                EXPECT_TRUE (std::isfinite (thd));
                EXPECT_GE (thd, 0.0f);
                EXPECT_LE (thd, 1000.0f) << "type " << type << " at " << hz;
            }
        }
}

TEST (Measurement, AnIdleBandDecaysInsteadOfJumpingToZero)
{
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kTube);
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = stereoSine (48000, 500.0, 0.4);
    run (eq, s, 480, 0, 24000);
    const float level = eq.getBandLevel (2), distortion = eq.getBandDistortion (2);
    ASSERT_GT (distortion, 0.0f);

    p.bands[2].gain = 0.0f;
    eq.setParams (p);
    run (eq, s, 480, 24000, 24000 + 19200); // 400 ms: long idle by now
    EXPECT_GT (eq.getBandLevel (2), 0.0f);
    EXPECT_LT (eq.getBandLevel (2), 0.1f * level);
    run (eq, s, 480, 24000 + 19200, 24000 + 19680); // 10 ms more of an 80 ms decay of power
    const float before = eq.getBandLevel (2);
    run (eq, s, 480, 24000 + 19680, 24000 + 20160);
    EXPECT_NEAR (eq.getBandLevel (2) / before, std::exp (-0.5 * 10.0 / 80.0), 1e-3);
}

TEST (Measurement, PublishingRules)
{
    EXPECT_FLOAT_EQ (thdPercent (4.0f, 1.0f), 200.0f);
    EXPECT_EQ (thdPercent (1.0f, 1e-6f), 1000.0f); // 100000 % capped
    EXPECT_EQ (thdPercent (1.0f, 1e-13f), 0.0f);   // no reference: nothing to compare with

    BandMeter m;
    m.outputPower = 0.25f;
    m.harmonicPower = 0.01f;
    m.referencePower = 0.16f;
    const float energies[5] = { 1.0f, 0.04f, 0.01f, 0.0f, 4.0f };
    for (int k = 0; k < 5; ++k)
        m.detectors[k].energy = energies[k];
    BandReadings r = m.readings();
    EXPECT_FLOAT_EQ (r.level, 0.5f);
    EXPECT_FLOAT_EQ (r.distortion, 0.1f);
    EXPECT_FLOAT_EQ (r.harmonics[0], 0.2f);
    EXPECT_FLOAT_EQ (r.harmonics[1], 0.1f);
    EXPECT_EQ (r.harmonics[2], 0.0f);
    EXPECT_EQ (r.harmonics[3], 1.0f); // above the fundamental: capped at 1
    EXPECT_FLOAT_EQ (r.evenRatio, 0.04f / 4.05f);
    EXPECT_FLOAT_EQ (r.thd, 25.0f);

    m.detectors[0].energy = 1e-13f; // no fundamental measured
    r = m.readings();
    for (float h : r.harmonics)
        EXPECT_EQ (h, 0.0f);
    EXPECT_EQ (r.evenRatio, 0.5f);

    m.detectors[0].energy = 1.0f; // harmonics too small to judge the balance
    for (int k = 1; k < 5; ++k)
        m.detectors[k].energy = 1e-9f;
    EXPECT_EQ (m.readings().evenRatio, 0.5f);

    // Decayed to nothing while idle, a meter reads exactly what a meter of
    // nothing but +0 reads by the general path.
    const RateConstants rc = RateConstants::forRate (48000.0);
    for (int i = 0; i < 100000 && ! m.decayed; ++i)
        m.decayIdle (kFrameLength, rc);
    ASSERT_TRUE (m.decayed);
    const BandMeter silent;
    ASSERT_FALSE (silent.decayed);
    const BandReadings decayed = m.readings(), general = silent.readings();
    EXPECT_EQ (std::memcmp (&decayed, &general, sizeof decayed), 0);
    EXPECT_EQ (m.readings().evenRatio, 0.5f);
}
