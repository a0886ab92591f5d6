// Measurement and smoothing rules, checked sample by sample: the power
// trackers and THD against averages of the band's own signals, the harmonic
// detectors, the listen gain, and the de-emphasis and mix glides.
//
// A band boosted through "Rectify" (or "Half Rectify") has neither a
// correlated part nor a Tape low end, so its output is exactly the clean
// delta plus its harmonic signal times the mix factor: subtracting the output
// of the same band through "Clean" yields the harmonic signal itself.

#include "EngineTestSupport.h"
#include "FormScope.h"
#include "SeededRandom.h"

#include "dsp/Saturation.h"

#include "dsp/HarmonicMeter.h"
#include "dsp/RateConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kStereoMode = 0, kLeftMode = 1, kRightMode = 2, kMidMode = 3, kSideMode = 4;

double decayFor (double ms) { return std::exp (-1.0 / (ms * kRate * 0.001)); }

// Left 0.4 and right 0.2 at the band frequency, out of phase by 0.7 rad.
Stereo unevenSine (std::size_t n, double hz)
{
    Stereo s;
    s.left = sine (n, hz, 0.4);
    s.right = sine (n, hz, 0.2, kRate, 0.7);
    return s;
}

Stereo render (const HarmonicEqParams& p, const Stereo& in, void (*change) (HarmonicEqParams&) = nullptr,
               std::size_t changeAt = 0)
{
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = in;
    if (change == nullptr)
        run (eq, s, 480);
    else
    {
        run (eq, s, 480, 0, changeAt);
        HarmonicEqParams q = p;
        change (q);
        eq.setParams (q);
        run (eq, s, 480, changeAt, s.size());
    }
    return s;
}

HarmonicEqParams withType (HarmonicEqParams p, int band, int type)
{
    p.bands[band].type = type;
    return p;
}

// One-pole average over a whole signal, as the trackers run it.
struct Average
{
    double g, value = 0.0;
    void add (double y) { value = g * value + (1.0 - g) * y; }
};
} // namespace

// Band level, distortion and THD and the output THD, against 80 ms averages of
// the signals they describe, with the channel weight of each mode (the mean
// over the channels used).
TEST (MeasuredPowers, FollowTheBandSignalsWithTheModesChannelWeight)
{
    const std::size_t n = 19200;
    const Stereo in = unevenSine (n, 500.0);
    for (int mode : { kStereoMode, kLeftMode, kRightMode, kMidMode, kSideMode })
    {
        SCOPED_TRACE (::testing::Message() << "mode " << mode);
        HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kRectify);
        p.bands[2].channel = ChannelMode (mode);
        HarmonicEq eq;
        prepareWith (eq, p);
        Stereo out = in;
        run (eq, out, 480);
        const Stereo clean = render (withType (p, 2, kClean), in);

        const auto bandSquares = [mode] (double l, double r) {
            return mode == kStereoMode ? 0.5 * (l * l + r * r) : (mode == kRightMode ? r * r : l * l);
        };
        const double g = decayFor (80.0);
        Average level { g }, harmonic { g }, reference { g }, outputHarmonic { g }, output { g };
        for (std::size_t i = 0; i < n; ++i)
        {
            const double oL = double (out.left[i]) - in.left[i], oR = double (out.right[i]) - in.right[i];
            const double hL = double (out.left[i]) - clean.left[i], hR = double (out.right[i]) - clean.right[i];
            const double bL = double (clean.left[i]) - in.left[i], bR = double (clean.right[i]) - in.right[i];
            level.add (bandSquares (oL, oR));
            harmonic.add (bandSquares (hL, hR));
            reference.add (bandSquares (bL, bR));
            outputHarmonic.add (0.5 * (hL * hL + hR * hR));
            output.add (0.5 * (double (out.left[i]) * out.left[i] + double (out.right[i]) * out.right[i]));
        }
        ASSERT_GT (harmonic.value, 1e-6); // there is something to measure
        EXPECT_NEAR (eq.getBandLevel (2) / std::sqrt (level.value), 1.0, 1e-3);
        EXPECT_NEAR (eq.getBandDistortion (2) / std::sqrt (harmonic.value), 1.0, 1e-3);
        EXPECT_NEAR (eq.getBandThd (2) / (100.0 * std::sqrt (harmonic.value / reference.value)), 1.0, 1e-3);
        EXPECT_NEAR (eq.getOutputThd() / (100.0 * std::sqrt (outputHarmonic.value / output.value)), 1.0, 1e-3);
    }
}

namespace
{
// Magnitude squared of a band-pass of Q 10 tuned to f0, at f, after the
// bilinear frequency warping of the trapezoidal filter.
double bandpassPower (double f, double f0)
{
    const double r = std::tan (kPi * f / kRate) / std::tan (kPi * f0 / kRate);
    return 1.0 / (1.0 + 100.0 * (r - 1.0 / r) * (r - 1.0 / r));
}
} // namespace

TEST (HarmonicDetectors, AreUnityGainQ10BandpassesThatOnlyDecayWhenOff)
{
    const float g = RateConstants::forRate (kRate).measurementDecay;

    // A detector bank at 1 kHz fed a 1 kHz reference of 0.5 and a 3 kHz harmonic of 0.2.
    BandMeter meter;
    for (int k = 0; k < 5; ++k)
        meter.detectors[k].tune (1000.0f * (k + 1), static_cast<float> (kRate));
    const auto reference = sine (96000, 1000.0, 0.5), harmonic = sine (96000, 3000.0, 0.2);
    for (std::size_t i = 0; i < reference.size(); i += 16)
        meter.trackDetectors (true, reference.data() + i, harmonic.data() + i, 16, g);
    double e[5];
    e[0] = 0.125 * bandpassPower (1000.0, 1000.0);
    for (int k = 1; k < 5; ++k)
        e[k] = 0.02 * bandpassPower (3000.0, 1000.0 * (k + 1));
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR (meter.detectors[k].energy / e[k], 1.0, 0.02) << "detector " << k + 1;
    const BandReadings r = meter.readings();
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (r.harmonics[k] / std::sqrt (e[k + 1] / e[0]), 1.0, 0.01) << "H" << k + 2;
    EXPECT_NEAR (r.evenRatio, (e[1] + e[3]) / (e[1] + e[2] + e[3] + e[4]), 0.01);

    // Not saturating: every energy only decays, whatever the inputs, and the states stay.
    const float s1 = meter.detectors[2].s1;
    float energies[5];
    for (int k = 0; k < 5; ++k)
        energies[k] = meter.detectors[k].energy;
    const float ones[10] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }, minusOnes[10] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
    for (int i = 0; i < 10; ++i)
        meter.trackDetectors (false, ones, minusOnes, 10, g);
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR (meter.detectors[k].energy / (energies[k] * std::pow (double (g), 100.0)), 1.0, 1e-5);
    EXPECT_EQ (meter.detectors[2].s1, s1);

    // At or above 0.45 x rate a detector is off: states cleared, energy decays.
    HarmonicDetector high = meter.detectors[0];
    high.tune (21600.0f, static_cast<float> (kRate));
    EXPECT_FALSE (high.enabled);
    EXPECT_EQ (high.s1, 0.0f);
    EXPECT_EQ (high.s2, 0.0f);
    const float before = high.energy;
    for (int i = 0; i < 100; ++i)
        high.step (0.9f, g);
    EXPECT_NEAR (high.energy / (before * std::pow (double (g), 100.0)), 1.0, 1e-5);
}

TEST (ListenGain, AimsAtMinus14dBBetweenUnityAndForty)
{
    const RateConstants rc = RateConstants::forRate (kRate);
    for (double envelope : { 0.0, 1e-7, 1e-4, 0.01, 0.03, 0.0398, 0.2, 4.0 })
    {
        BandMeter m;
        m.harmonicEnvelope = static_cast<float> (envelope);
        m.endSegment (rc);
        const double want = std::clamp (std::pow (10.0, -0.7) / std::sqrt (envelope + 1e-20), 1.0, 100.0);
        EXPECT_NEAR (m.listenGain / want, 1.0, 1e-5) << "envelope " << envelope;
    }

    // The envelope rises with 40 ms and falls with 800 ms.
    BandMeter m;
    for (int i = 0; i < 1920; ++i) // 40 ms
        m.trackPowers (0.0f, 1.0f, 0.0f, rc);
    EXPECT_NEAR (m.harmonicEnvelope, 1.0 - std::exp (-1.0), 1e-4);
    EXPECT_NEAR (m.harmonicPower, 1.0 - std::exp (-0.5), 1e-4); // the power trackers average over 80 ms
    const float peak = m.harmonicEnvelope;
    for (int i = 0; i < 38400; ++i) // 800 ms
        m.trackPowers (0.0f, 0.0f, 0.0f, rc);
    EXPECT_NEAR (m.harmonicEnvelope / peak, std::exp (-1.0), 1e-3);
}

// The trackers of up to eight bands side by side take the steps of one
// band's trackPowers, bit for bit, in every vector form this processor runs:
// the envelope's attack or release chosen sample by sample as the harmonic
// input crosses (or meets) it, at every band count.
TEST (MeasuredPowers, SideBySideTakeTheStepsOfOneBand)
{
    const RateConstants rc = RateConstants::forRate (kRate);
    for (const SimdForm form : { SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512 })
    {
        if (! simdFormSupported (form))
            continue;
        const FormScope scope (form);
        SeededRandom r { 17u };
        for (int count = 1; count <= kDetectorLanes; ++count)
        {
            BandMeter side[kDetectorLanes], alone[kDetectorLanes];
            BandMeter* meters[kDetectorLanes];
            for (int k = 0; k < count; ++k)
            {
                side[k].outputPower = r.uniform (0.0f, 1.0f), side[k].harmonicPower = r.uniform (0.0f, 1.0f);
                side[k].referencePower = r.uniform (0.0f, 1.0f), side[k].harmonicEnvelope = r.uniform (0.0f, 0.2f);
                alone[k] = side[k];
                meters[k] = &side[k];
            }
            for (int run = 0; run < 20; ++run)
            {
                PowerInputs in {};
                const int n = 1 + r.pick (kFrameLength);
                for (int i = 0; i < n; ++i)
                    for (int k = 0; k < count; ++k)
                    {
                        const float h = r.chance (0.2f)   ? 0.0f
                                        : r.chance (0.1f) ? alone[k].harmonicEnvelope // equal: the release
                                                          : r.uniform (0.0f, 0.4f);
                        in.output[i][k] = r.uniform (0.0f, 2.0f), in.harmonic[i][k] = h;
                        in.reference[i][k] = r.uniform (0.0f, 2.0f);
                        alone[k].trackPowers (in.output[i][k], h, in.reference[i][k], rc);
                    }
                trackPowersSideBySide (meters, count, in, n, rc);
                for (int k = 0; k < count; ++k)
                    for (const auto field : { &BandMeter::outputPower, &BandMeter::harmonicPower, &BandMeter::referencePower,
                                              &BandMeter::harmonicEnvelope })
                        ASSERT_EQ (std::bit_cast<std::uint32_t> (side[k].*field), std::bit_cast<std::uint32_t> (alone[k].*field))
                            << "form " << static_cast<int> (form) << ", " << count << " bands, band " << k << ", run " << run;
            }
            // The rest of each meter is left as it was.
            for (int k = 0; k < count; ++k)
                ASSERT_EQ (side[k].listenGain, 1.0f);
        }
    }
}

// The listen output is clip(gain x harmonic signal), the gain being set at the
// end of every 16-sample segment from the envelope of what came before.
TEST (ListenGain, ScalesTheHarmonicSignalSegmentBySegment)
{
    struct Case
    {
        double amplitude;
        float gainDb;
        int mode;
        double expectLow, expectHigh; // range the gain must reach in the second half
    };
    const Case cases[] = {
        { 0.8, 18.0f, 2, 1.0, 1.0 },       // loud harmonics: the gain stays at unity
        { 0.05, 9.0f, 0, 1.5, 99.0 },      // in between
        { 0.0003, 3.0f, 0, 100.0, 100.0 }, // very quiet: at most +40 dB
    };
    const std::size_t n = 24000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "amplitude " << c.amplitude);
        Stereo in;
        in.left = sine (n, 700.0, c.amplitude);
        in.right = sine (n, 700.0, 0.7 * c.amplitude, kRate, 1.0);
        HarmonicEqParams p = singleBand (2, 700.0f, c.gainDb, kRectify);
        p.driveMode = DriveMode (c.mode);
        const Stereo plain = render (p, in), clean = render (withType (p, 2, kClean), in);
        p.bands[2].listen = true;
        const Stereo listened = render (p, in);

        const RateConstants rc = RateConstants::forRate (kRate);
        double envelope = 0.0, gain = 1.0, lowest = 100.0, highest = 1.0, worst = 0.0;
        const auto clip = [] (double v) {
            const double a = std::abs (v);
            return a <= 0.7 ? v : std::copysign (0.7 + 0.3 * std::tanh ((a - 0.7) / 0.3), v);
        };
        for (std::size_t i = 0; i < n; ++i)
        {
            const double hL = double (plain.left[i]) - clean.left[i], hR = double (plain.right[i]) - clean.right[i];
            for (const auto& [h, got] : { std::pair { hL, listened.left[i] }, std::pair { hR, listened.right[i] } })
            {
                const double want = clip (gain * h);
                // The floor allows for h, a difference of two outputs, being exact only to their rounding.
                worst = std::max (worst, std::abs (got - want) / (1e-5 * gain + std::abs (want)));
            }
            const double y = 0.5 * (hL * hL + hR * hR);
            const double coef = envelope < y ? rc.envelopeAttack : rc.envelopeRelease;
            envelope = coef * envelope + (1.0 - coef) * y;
            if (i % 16 == 15)
            {
                gain = std::clamp (std::pow (10.0, -0.7) / std::sqrt (envelope + 1e-20), 1.0, 100.0);
                if (i > n / 2)
                    lowest = std::min (lowest, gain), highest = std::max (highest, gain);
            }
        }
        EXPECT_LT (worst, 2e-3);
        EXPECT_GE (lowest, c.expectLow - 1e-9);
        EXPECT_LE (highest, c.expectHigh + 1e-9);
    }
}

// De-emphasis scales a boost's clean change by 1 - d, with d gliding as a
// 20 ms one-pole: the change after the switch is exactly c^n of the old one.
TEST (Smoothing, DeEmphasisGlidesOverTwentyMilliseconds)
{
    const std::size_t n = 33600, on = 4800, off = 24000;
    const Stereo in = stereoSine (n, 1000.0, 0.3);
    HarmonicEqParams p = singleBand (2, 1000.0f, 6.0f, kClean);
    const Stereo plain = render (p, in);
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = in;
    run (eq, s, 480, 0, on);
    p.deEmphasis = true;
    eq.setParams (p);
    run (eq, s, 480, on, off);
    p.deEmphasis = false;
    eq.setParams (p);
    run (eq, s, 480, off, n);

    const double c = decayFor (20.0);
    double worst = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double full = double (plain.left[i]) - in.left[i], kept = double (s.left[i]) - in.left[i];
        double keep = 1.0;
        if (i >= on && i < off)
            keep = std::pow (c, double (i - on + 1));
        else if (i >= off)
            keep = 1.0 - std::pow (c, double (i - off + 1)); // d was exactly 1 by then
        if (std::abs (full) > 0.01)
            worst = std::max (worst, std::abs (kept / full - keep));
    }
    EXPECT_LT (worst, 5e-5); // a float one-pole is exact to about half a step / (1 - c)
    // Settled at 1: the boost changes nothing at all. This caught a float glide
    // that stalled short of 1: a step of (1 - d) / 960 rounds away once
    // 1 - d < 2.9e-5, so d never came within the 1e-7 that snaps it.
    for (std::size_t i = on + 16000; i < off; ++i)
        ASSERT_EQ (s.left[i], in.left[i]) << i;
}

// The mix factor (0.034 x mix) glides as a 10 ms one-pole and scales only the harmonics.
TEST (Smoothing, MixGlidesOverTenMillisecondsOnTheHarmonicsOnly)
{
    const std::size_t n = 26400, up = 4800, down = 14400;
    const Stereo in = stereoSine (n, 500.0, 0.4);
    HarmonicEqParams p = singleBand (2, 500.0f, 9.0f, kRectify);
    const Stereo clean = render (withType (p, 2, kClean), in), steady = render (p, in);
    HarmonicEq eq;
    prepareWith (eq, p);
    Stereo s = in;
    run (eq, s, 480, 0, up);
    p.mix = 100.0f;
    eq.setParams (p);
    run (eq, s, 480, up, down);
    p.mix = 0.0f;
    eq.setParams (p);
    run (eq, s, 480, down, n);

    const double c = decayFor (10.0);
    double largest = 0.0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double reference = double (steady.left[i]) - clean.left[i]; // harmonics x 1.7
        const double got = double (s.left[i]) - clean.left[i];
        double factor = 1.7;
        if (i >= up && i < down)
            factor = 3.4 - 1.7 * std::pow (c, double (i - up + 1));
        else if (i >= down)
            factor = 3.4 * std::pow (c, double (i - down + 1)); // 3.4 was reached by then
        if (i < up)
            ASSERT_EQ (s.left[i], steady.left[i]) << i;
        // Both differences are exact only to the rounding of outputs near 1.
        if (std::abs (got - factor / 1.7 * reference) > 6e-7 + 5e-5 * std::abs (reference))
            ++wrong;
        largest = std::max (largest, std::abs (reference));
    }
    EXPECT_GT (largest, 5e-3);
    EXPECT_EQ (wrong, 0u);
    // At mix 0 the boost is the clean boost, exactly.
    for (std::size_t i = down + 9000; i < n; ++i)
        ASSERT_EQ (s.left[i], clean.left[i]) << i;
}
