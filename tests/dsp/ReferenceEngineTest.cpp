// The engine against a plain sample-by-sample model of its rules, under random
// automation of every parameter and random block lengths: the vector lanes,
// block kernels and skipped idle work must not change what it computes.

#include "EngineTestSupport.h"
#include "FormScope.h"
#include "ReferenceEngine.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <tuple>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
using Random = SeededRandom;

// Every curve but "Bit": a quantiser turns a rounding difference into a whole step.
int randomType (Random& r)
{
    const int type = r.pick (10);
    return type >= 7 ? type + 1 : type;
}

void automate (HarmonicEqParams& p, Random& r)
{
    for (auto& b : p.bands)
    {
        if (r.chance (0.15f))
            b.gain = r.chance (0.3f) ? 0.0f : r.uniform (-12.0f, 18.0f);
        if (r.chance (0.1f))
            b.frequency = std::exp2 (r.uniform (4.5f, 14.3f));
        if (r.chance (0.1f))
            b.q = std::exp2 (r.uniform (-2.0f, 3.0f));
        if (r.chance (0.08f))
            b.type = randomType (r);
        if (r.chance (0.05f))
            b.channel = ChannelMode (r.pick (5));
        if (r.chance (0.03f))
            b.enabled = ! b.enabled;
        if (r.chance (0.03f))
            b.solo = ! b.solo;
        if (r.chance (0.03f))
            b.listen = ! b.listen;
    }
    if (r.chance (0.05f))
        p.driveMode = DriveMode (r.pick (3));
    if (r.chance (0.05f))
        p.deEmphasis = ! p.deEmphasis;
    if (r.chance (0.05f))
        p.quality = Quality (r.pick (3));
    if (r.chance (0.05f))
        p.mix = r.uniform (0.0f, 100.0f);
    if (r.chance (0.03f))
        p.airMid = r.chance (0.5f) ? 0.0f : r.uniform (0.0f, 1.0f), p.airHigh = r.chance (0.5f) ? 0.0f : r.uniform (0.0f, 1.0f);
}

::testing::AssertionResult close (float engine, float model, double tolerance)
{
    if (std::abs (double (engine) - model) <= tolerance * (1.0 + std::abs (double (model))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "engine " << engine << ", model " << model;
}

// Every band's readings against the model's: levels within `levels`, THD,
// even ratio and harmonics within `ratios`.
::testing::AssertionResult bandReadingsClose (const HarmonicEq& eq, const ReferenceEngine& model, double levels,
                                              double ratios)
{
    for (int band = 0; band < 5; ++band)
    {
        const ReferenceEngine::Readings m = model.readings (band);
        const auto check = [band] (::testing::AssertionResult r, const char* what) {
            return r ? r : (r << ": " << what << ", band " << band);
        };
        for (auto r : { check (close (eq.getBandLevel (band), m.level, levels), "level"),
                        check (close (eq.getBandDistortion (band), m.distortion, levels), "distortion"),
                        check (close (eq.getBandThd (band), m.thd, ratios), "THD"),
                        check (close (eq.getBandEvenRatio (band), m.evenRatio, ratios), "even ratio") })
            if (! r)
                return r;
        for (int k = 0; k < 4; ++k)
            if (auto r = close (eq.getBandHarmonic (band, k), m.harmonics[k], ratios); ! r)
                return r << ": H" << k + 2 << ", band " << band;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST (ReferenceModel, EngineComputesWhatTheRulesSayUnderRandomAutomation)
{
    for (const auto& [rate, seed] : { std::pair { 48000.0, 7u }, std::pair { 44100.0, 99u }, std::pair { 96000.0, 3u } })
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz, seed " << seed);
        Random r { seed };
        HarmonicEqParams p;
        for (int b = 0; b < 5; ++b)
        {
            p.bands[b].frequency = 80.0f * std::exp2 (1.6f * b);
            p.bands[b].gain = r.uniform (-6.0f, 12.0f);
            p.bands[b].type = randomType (r);
        }
        HarmonicEq eq;
        prepareWith (eq, p, rate);
        ReferenceEngine model;
        model.prepare (rate, p);

        const std::size_t n = static_cast<std::size_t> (rate); // one second
        Stereo in;
        in.left = sine (n, 180.0, 0.35, rate);
        in.right = sine (n, 1230.0, 0.25, rate, 0.4);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float noise = r.uniform (-0.08f, 0.08f);
            in.left[i] += noise;
            in.right[i] -= 0.5f * noise;
        }
        Stereo a = in, b = in;
        double worst = 0.0;
        std::size_t worstAt = 0;
        for (std::size_t at = 0; at < n;)
        {
            const int length = std::min<int> (static_cast<int> (n - at), 1 + r.pick (r.chance (0.2f) ? 20 : 700));
            automate (p, r);
            eq.setParams (p);
            model.setParams (p);
            eq.process (a.left.data() + at, a.right.data() + at, length);
            model.process (b.left.data() + at, b.right.data() + at, length);
            for (std::size_t i = at; i < at + length; ++i)
                for (const double d : { std::abs (double (a.left[i]) - b.left[i]), std::abs (double (a.right[i]) - b.right[i]) })
                    if (d > worst)
                        worst = d, worstAt = i;
            ASSERT_TRUE (bandReadingsClose (eq, model, 1e-3, 1e-2)) << " at " << at;
            ASSERT_TRUE (close (eq.getOutputThd(), model.outputThd(), 1e-2)) << "output THD at " << at;
            ASSERT_TRUE (close (eq.getAirLevel(), model.airLevel(), 1e-3)) << "air level at " << at;
            at += length;
        }
        EXPECT_LT (worst, 1e-4) << "largest difference at sample " << worstAt;
    }
}

// "Bit" alone: its raw residual (no tone blend), the crusher lowpass at 8 x
// the frequency and the blend crossfades to and from other curves. A rounding
// difference may move a sample across a quantisation step, so this compares
// the energy of the difference with the energy of the harmonics.
TEST (ReferenceModel, BitCrusherPathFollowsTheRules)
{
    HarmonicEqParams p;
    p.bands[1] = singleBand (1, 300.0f, 9.0f, 7).bands[1];
    p.bands[3] = singleBand (3, 2000.0f, 12.0f, 7).bands[3];
    p.quality = kQuality4x;
    p.driveMode = kMedium;
    const std::size_t n = 48000;
    Stereo in;
    in.left = sine (n, 300.0, 0.3);
    in.right = sine (n, 2000.0, 0.2, 48000.0, 0.3);
    HarmonicEqParams dry = p;
    dry.mix = 0.0f;
    HarmonicEq eq, flat;
    prepareWith (eq, p);
    prepareWith (flat, dry);
    ReferenceEngine model;
    model.prepare (48000.0, p);
    Stereo a = in, b = in, c = in;
    const auto schedule = [] (std::size_t at, HarmonicEqParams& q) {
        if (at == 14400)
            q.bands[1].type = 0; // to "Tube": the tone blend fades in
        if (at == 28800)
            q.bands[3].frequency = 150.0f; // crusher at its 1500 Hz floor
        if (at == 38400)
            q.bands[1].type = 7;
    };
    for (std::size_t at = 0; at < n; at += 480)
    {
        schedule (at, p);
        schedule (at, dry);
        eq.setParams (p);
        flat.setParams (dry);
        model.setParams (p);
        eq.process (a.left.data() + at, a.right.data() + at, 480);
        flat.process (c.left.data() + at, c.right.data() + at, 480);
        model.process (b.left.data() + at, b.right.data() + at, 480);
    }
    double difference = 0.0, harmonics = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [x, y, z] : { std::tuple { a.left[i], b.left[i], c.left[i] }, std::tuple { a.right[i], b.right[i], c.right[i] } })
        {
            difference += (double (x) - y) * (double (x) - y);
            harmonics += (double (x) - z) * (double (x) - z);
        }
    ASSERT_GT (harmonics, 1.0); // the crusher has plenty to do
    EXPECT_LT (std::sqrt (difference / harmonics), 1e-3);
}

// The engine keeps per-frame values while their inputs hold: the lane
// settings and curves, costly calls, flat ramps and cleared sums. One change
// at a time, made and undone mid-stream off the frame grid, must reach the
// output as the model says, and must make a difference there.
TEST (ReferenceModel, KeptFrameValuesFollowEachChange)
{
    HarmonicEqParams start;
    start.bands[1] = singleBand (1, 300.0f, 9.0f, kTube).bands[1];
    start.bands[2] = singleBand (2, 700.0f, 6.0f, kTape).bands[2];
    start.bands[3] = singleBand (3, 3000.0f, 6.0f, kDiode).bands[3];
    const std::pair<const char*, void (*) (HarmonicEqParams&)> changes[] = {
        { "Q", [] (HarmonicEqParams& p) { p.bands[1].q = 3.0f; } },
        { "frequency", [] (HarmonicEqParams& p) { p.bands[2].frequency = 150.0f; } },
        { "drive mode", [] (HarmonicEqParams& p) { p.driveMode = kAggressive; } },
        { "type", [] (HarmonicEqParams& p) { p.bands[1].type = kRectify; } },
        { "boost to cut", [] (HarmonicEqParams& p) { p.bands[3].gain = -6.0f; } },
        { "idle band wakes", [] (HarmonicEqParams& p) { p.bands[0].gain = 8.0f; } },
        { "channel", [] (HarmonicEqParams& p) { p.bands[2].channel = kMid; } },
        { "solo", [] (HarmonicEqParams& p) { p.bands[1].solo = true; } },
        { "listen", [] (HarmonicEqParams& p) { p.bands[3].listen = true; } },
        { "mix", [] (HarmonicEqParams& p) { p.mix = 80.0f; } },
        { "de-emphasis", [] (HarmonicEqParams& p) { p.deEmphasis = true; } },
    };
    constexpr std::size_t n = 14400, block = 37, changeAt = 37 * 100, undoAt = 37 * 250;
    Stereo in;
    in.left = sine (n, 310.0, 0.3);
    in.right = sine (n, 2900.0, 0.2, 48000.0, 0.5);
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        HarmonicEqParams changed = start;
        change (changed);
        HarmonicEq eq, steady;
        prepareWith (eq, start);
        prepareWith (steady, start);
        ReferenceEngine model;
        model.prepare (48000.0, start);
        Stereo a = in, b = in, c = in;
        for (std::size_t at = 0; at < n; at += block)
        {
            if (at == changeAt || at == undoAt)
            {
                eq.setParams (at == changeAt ? changed : start);
                model.setParams (at == changeAt ? changed : start);
            }
            const int length = static_cast<int> (std::min (block, n - at));
            eq.process (a.left.data() + at, a.right.data() + at, length);
            model.process (b.left.data() + at, b.right.data() + at, length);
            steady.process (c.left.data() + at, c.right.data() + at, length);
        }
        // Tighter than above: these paths match the model to the bit, and a
        // ramp kept from the end of a fade is off by little.
        EXPECT_LT (std::max (maxAbsDifference (a.left, b.left), maxAbsDifference (a.right, b.right)), 1e-6);
        EXPECT_GT (std::max (maxAbsDifference (a.left, c.left), maxAbsDifference (a.right, c.right)), 1e-3);
    }
}

// Bands that stop saturating (to "Clean", or to a cut) and settle there, then
// saturate again, beside a cut and a "Clean" boost that never saturate: the
// engine leaves out their settled harmonic filters, their detectors and
// their frame steps, which must not change what it computes. In every form.
TEST (ReferenceModel, BandsThatStopSaturatingFollowTheRulesInEveryForm)
{
    HarmonicEqParams start;
    start.bands[0] = singleBand (0, 90.0f, -6.0f, kTube).bands[0];
    start.bands[1] = singleBand (1, 300.0f, 9.0f, kTube).bands[1];
    start.bands[2] = singleBand (2, 700.0f, 6.0f, kTape).bands[2];
    start.bands[3] = singleBand (3, 3000.0f, 6.0f, kClean).bands[3];
    start.quality = kQuality4x;
    HarmonicEqParams stopped = start;
    stopped.bands[1].type = kClean;
    stopped.bands[2].gain = -6.0f;
    // 3.5 s apart: time for the harmonic filters to decay to exact zeros.
    constexpr std::size_t n = 216000, block = 480, stopAt = 12000, againAt = 180000;
    Stereo in;
    in.left = sine (n, 310.0, 0.3);
    in.right = sine (n, 690.0, 0.2, 48000.0, 0.5);
    for (const SimdForm form : { SimdForm::scalar, SimdForm::sse, SimdForm::avx2, SimdForm::avx512 })
    {
        if (! simdFormSupported (form))
            continue;
        SCOPED_TRACE (simdFormName (form));
        const FormScope scope (form);
        HarmonicEq eq;
        prepareWith (eq, start);
        ReferenceEngine model;
        model.prepare (48000.0, start);
        Stereo a = in, b = in;
        for (std::size_t at = 0; at < n; at += block)
        {
            if (at == stopAt || at == againAt)
            {
                eq.setParams (at == stopAt ? stopped : start);
                model.setParams (at == stopAt ? stopped : start);
            }
            eq.process (a.left.data() + at, a.right.data() + at, static_cast<int> (block));
            model.process (b.left.data() + at, b.right.data() + at, static_cast<int> (block));
            ASSERT_TRUE (bandReadingsClose (eq, model, 1e-4, 1e-3)) << " at " << at;
        }
        // As tight as the kept frame values above: these paths match the model to the bit.
        EXPECT_LT (std::max (maxAbsDifference (a.left, b.left), maxAbsDifference (a.right, b.right)), 1e-6);
    }
}
