/*
 * Checks the half-band filter coefficients and the oversampling chain built from them: values and
 * path layout, exact agreement with a plainly written cascade, gain, latency, clearing of
 * memories, image rejection and alias suppression. The chain is driven one input sample at a time:
 * upsample fills a buffer with 2^stages samples, a curve may change them in place, and downsample
 * turns the same buffer back into one sample. Both directions carry filter memories, so the calls
 * must alternate in that order over the whole signal. The gain, latency and clearing tests share
 * one impulse-response helper.
 */
#include "dsp/Lanes.h"
#include "dsp/Oversampling.h"
#include "dsp/Saturation.h"
#include "Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <type_traits>
#include <vector>

namespace veltrane::dsp
{
namespace
{

// Impulse response of an n-stage round trip (upsample, then downsample).
std::vector<double> roundTripImpulse (int n, int length = 4096)
{
    OversamplingChain chain;
    chain.setStages (n);
    std::vector<double> h (length);
    float buffer[kMaxOversampledLength];
    for (int i = 0; i < length; ++i)
    {
        chain.upsample (i == 0 ? 1.0f : 0.0f, buffer);
        h[i] = chain.downsample (buffer);
    }
    return h;
}

TEST (HalfBandCoefs, StageDesignsMatchTheTable)
{
    const double expected[4][8] = {
        { 0.0406335, 0.1505051, 0.3007571, 0.4607745, 0.6095243, 0.7385038, 0.8492238, 0.9497428 },
        { 0.0621426, 0.2323869, 0.4801645, 0.7989111 },
        { 0.0814300, 0.3156599, 0.7097708 },
        { 0.0752484, 0.2989880, 0.6962313 },
    };
    const int counts[4] = { 8, 4, 3, 3 };
    const auto& sets = OversamplingChain::stageCoefs();
    for (int s = 0; s < 4; ++s)
    {
        ASSERT_EQ (sets[s].count, counts[s]);
        for (int i = 0; i < HalfBandCoefs::kMaxCoefs; ++i)
        {
            // Entries past a stage's count must be zero, and the condition keeps the lookup inside
            // the values listed: stage 1 has 4, so index 4 expects 0.0. The table is rounded to
            // seven decimals, which can put it 5e-8 away from the exact value; the tolerance
            // allows just over that.
            const double want = i < counts[s] ? expected[s][i] : 0.0;
            EXPECT_NEAR (sets[s].coefs[i], want, 5.01e-8) << "stage " << s << " coefficient " << i;
        }
    }
}

TEST (HalfBandCoefs, ZeroCountGivesAPassThroughStage)
{
    HalfBandCoefs c;
    // The first design fills the coefficients so that the second has something to clear; without
    // it, leftovers from a longer design would go unnoticed.
    c.design (8, 0.1);
    c.design (0, 0.1);
    EXPECT_EQ (c.count, 0);
    for (float v : c.coefs)
        EXPECT_EQ (v, 0.0f);
    c.design (-3, 0.1);
    EXPECT_EQ (c.count, 0);

    HalfBandStage stage;
    stage.load (c);
    for (float x : { 0.3f, -1.0f, 7.5f })
    {
        EXPECT_EQ (stage.pathA.process (x), x);
        EXPECT_EQ (stage.pathB.process (x), x);
    }
}

TEST (HalfBandStage, SplitsEvenAndOddCoefficientsIntoTheTwoPaths)
{
    const auto& sets = OversamplingChain::stageCoefs();
    for (int s = 0; s < 4; ++s)
    {
        HalfBandStage stage;
        stage.load (sets[s]);
        const int n = sets[s].count;
        // An odd count leaves the spare coefficient on path A: of three coefficients, 0 and 2 go
        // to A and 1 goes to B.
        ASSERT_EQ (stage.pathA.count, (n + 1) / 2);
        ASSERT_EQ (stage.pathB.count, n / 2);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (i % 2 == 0 ? stage.pathA.coefs[i / 2] : stage.pathB.coefs[i / 2], sets[s].coefs[i]);
    }
}

TEST (OversamplingChain, ZeroStagesReturnsTheInputExactly)
{
    OversamplingChain chain;
    chain.setStages (0);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-2.0f, 2.0f);
    float buffer[kMaxOversampledLength];
    for (int i = 0; i < 1000; ++i)
    {
        const float x = dist (rng);
        ASSERT_EQ (chain.upsample (x, buffer), 1);
        ASSERT_EQ (chain.downsample (buffer), x);
    }
}

TEST (OversamplingChain, WritesTwoToTheStagesSamples)
{
    for (int n : { 0, 1, 2, 3, 4, 7, -1 })
    {
        OversamplingChain chain;
        chain.setStages (n);
        // Stage numbers outside 0 to 4 are clamped: 7 counts as 4 and gives 16 samples, -1 counts
        // as 0 and gives 1.
        const int expected = 1 << std::clamp (n, 0, 4);
        float buffer[kMaxOversampledLength];
        EXPECT_EQ (chain.upsample (1.0f, buffer), expected);
        EXPECT_EQ (chain.getFactor(), expected);
    }
}

// The chain written out plainly, one section at a time, for comparison with
// the optimised chain: both must agree bit for bit.
struct PlainChain
{
    // A cascade of first-order all-pass sections, each with its last input x1 and last output y1.
    // For a constant input a section settles at y = v whatever its coefficient, so the gain at DC
    // is one.
    struct Path
    {
        std::vector<float> a, x1, y1;
        float run (float v)
        {
            for (std::size_t i = 0; i < a.size(); ++i)
            {
                // Keep this order of operations: another arrangement may be the same algebra but
                // round differently, which would break the exact comparison.
                const float y = (v - y1[i]) * a[i] + x1[i];
                x1[i] = v;
                // Only the stored memory is flushed; the next section still gets the unflushed y.
                // With y = 5e-21, y1 becomes 0 while v carries 5e-21 on.
                y1[i] = std::fabs (y) < 1e-20f ? 0.0f : y;
                v = y;
            }
            return v;
        }
    };
    struct Stage
    {
        Path a, b;
    };
    std::vector<Stage> up, down;

    explicit PlainChain (int n)
    {
        for (int s = 0; s < n; ++s)
        {
            Stage st;
            const auto& set = OversamplingChain::stageCoefs()[s];
            for (int i = 0; i < set.count; ++i)
            {
                Path& p = i % 2 == 0 ? st.a : st.b;
                p.a.push_back (set.coefs[i]);
                p.x1.push_back (0.0f);
                p.y1.push_back (0.0f);
            }
            // Each direction gets its own copy, as their memories must not mix.
            up.push_back (st);
            down.push_back (st);
        }
    }

    float roundTrip (float x, std::vector<float>& upsampled)
    {
        std::vector<float> buf { x };
        for (auto& st : up)
        {
            std::vector<float> next;
            // Each stage doubles the length, path A giving the even and path B the odd sample: one
            // input becomes two after the first stage and four after the second.
            for (float v : buf)
            {
                next.push_back (st.a.run (v));
                next.push_back (st.b.run (v));
            }
            buf = next;
        }
        upsampled = buf;
        for (int j = static_cast<int> (down.size()) - 1; j >= 0; --j)
        {
            std::vector<float> next;
            // Path A takes the later sample of each pair and path B the earlier, the one-sample
            // offset that the two halves of a half-band filter need. The way up wrote A's output
            // first, so with one stage and an unchanged buffer both terms have passed one A and
            // one B path; they are equal apart from rounding, and the factor 0.5 brings their sum
            // back to unit gain.
            for (std::size_t k = 0; k < buf.size() / 2; ++k)
                next.push_back (0.5f * (down[j].a.run (buf[2 * k + 1]) + down[j].b.run (buf[2 * k])));
            buf = next;
        }
        return buf[0];
    }
};

TEST (OversamplingChain, AgreesBitForBitWithAPlainCascade)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int n = 0; n <= 4; ++n)
    {
        OversamplingChain chain;
        chain.setStages (n);
        PlainChain plain (n);
        float buffer[kMaxOversampledLength];
        std::vector<float> expectedUp;
        // The flush threshold is 1e-20, so inputs of up to 3e-20 fall on both sides of it: 0.2 *
        // 3e-20 = 6e-21 lies below, 0.9 * 3e-20 = 2.7e-20 above.
        for (int i = 0; i < 3000; ++i)
        {
            // Loud noise, then tiny values around the flush threshold, then silence.
            const float x = i < 1000 ? dist (rng) : i < 2000 ? dist (rng) * 3e-20f
                                                             : 0.0f;
            const int len = chain.upsample (x, buffer);
            const float expected = plain.roundTrip (x, expectedUp);
            ASSERT_EQ (len, static_cast<int> (expectedUp.size()));
            for (int k = 0; k < len; ++k)
                ASSERT_EQ (buffer[k], expectedUp[k]) << n << " stages, sample " << i << ", phase " << k;
            ASSERT_EQ (chain.downsample (buffer), expected) << n << " stages, sample " << i;
        }
    }
}

TEST (OversamplingChain, VectorLanesEachMatchTheFloatChain)
{
    std::mt19937 rng (13);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    for (int n : { 2, 4 })
    {
        BasicOversamplingChain<Lanes> lanes;
        lanes.setStages (n);
        OversamplingChain single[4];
        for (auto& c : single)
            c.setStages (n);
        Lanes vbuf[kMaxOversampledLength];
        float buf[kMaxOversampledLength];
        for (int i = 0; i < 2000; ++i)
        {
            if (i == 1000)
            {
                // Clearing one lane must leave the others running.
                lanes.resetLane (2);
                // The float chain for that lane is cleared at the same sample; if resetLane
                // touched another lane, that lane would part from its own float chain.
                single[2].reset();
            }
            Lanes x;
            for (int l = 0; l < 4; ++l)
                x[l] = i < 1500 ? dist (rng) : dist (rng) * 1e-20f;
            const int len = lanes.upsample (x, vbuf);
            for (int k = 0; k < len; ++k)
                vbuf[k] = vbuf[k] * vbuf[k] * 0.5f - vbuf[k]; // a non-linearity between the directions
            const Lanes y = lanes.downsample (vbuf);
            for (int l = 0; l < 4; ++l)
            {
                single[l].upsample (x[l], buf);
                for (int k = 0; k < len; ++k)
                    buf[k] = buf[k] * buf[k] * 0.5f - buf[k];
                ASSERT_EQ (y[l], single[l].downsample (buf)) << n << " stages, lane " << l << ", sample " << i;
            }
        }
    }
}

TEST (OversamplingChain, DcGainIsOne)
{
    for (int n = 1; n <= 4; ++n)
    {
        double sum = 0.0;
        // The sum of the impulse response is the gain at 0 Hz. Zero stages are left out, as
        // another test checks them for exact equality.
        for (double v : roundTripImpulse (n))
            sum += v;
        EXPECT_NEAR (sum, 1.0, 1e-6) << n << " stages";
    }
}

TEST (OversamplingChain, LatencyIsTheImpulseCentroid)
{
    EXPECT_EQ (OversamplingChain::measureLatency (0), 0.0);
    EXPECT_NEAR (OversamplingChain::measureLatency (2), 4.05, 0.01);
    EXPECT_NEAR (OversamplingChain::measureLatency (4), 4.63, 0.01);

    // Centroid computed here from the impulse response independently.
    for (int n : { 1, 3 })
    {
        const auto h = roundTripImpulse (n);
        double s = 0.0, m = 0.0;
        for (std::size_t i = 0; i < h.size(); ++i)
        {
            // m / s is the first moment over the sum, the mean delay in samples; dividing by s
            // keeps a gain slightly off one out of the result.
            s += h[i];
            m += static_cast<double> (i) * h[i];
        }
        EXPECT_NEAR (OversamplingChain::measureLatency (n), m / s, 1e-9);
    }

    const auto& latencies = OversamplingChain::qualityLatencies();
    // These match 0, 4.05 and 4.63 rounded to the nearest whole sample; cutting off the fraction
    // would give 4 for the last.
    EXPECT_EQ (latencies[0], 0);
    EXPECT_EQ (latencies[1], 4);
    EXPECT_EQ (latencies[2], 5);
}

TEST (OversamplingChain, SetStagesAndResetClearTheMemories)
{
    const auto fresh = roundTripImpulse (2, 64);

    OversamplingChain chain;
    chain.setStages (4);
    float buffer[kMaxOversampledLength];
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    auto dirty = [&] {
        for (int i = 0; i < 100; ++i)
        {
            chain.upsample (dist (rng), buffer);
            chain.downsample (buffer);
        }
    };
    auto expectFresh = [&] (const char* what) {
        for (int i = 0; i < 64; ++i)
        {
            chain.upsample (i == 0 ? 1.0f : 0.0f, buffer);
            ASSERT_EQ (chain.downsample (buffer), static_cast<float> (fresh[i])) << what << " sample " << i;
        }
    };

    dirty();
    chain.setStages (2);
    expectFresh ("after setStages");
    dirty();
    // reset has to keep the stage count: the response is again compared with that of two stages.
    chain.reset();
    expectFresh ("after reset");
}

TEST (OversamplingChain, PassbandIsFlatAndImagesAreRejected)
{
    // A tone near 10 kHz at 48 kHz, centred on an analysis bin; upwards its
    // image lies at 48 kHz minus the tone.
    const int n = 1 << 15;
    const double binHz = 48000.0 / n;
    // Rounds to a whole number of bins, 6827 * 1.4648 Hz = 10000.49 Hz, so the n samples hold
    // whole cycles and a single bin reads the tone.
    const double tone = std::round (10000.0 / binHz) * binHz;
    for (int stages : { 1, 4 })
    {
        OversamplingChain chain;
        chain.setStages (stages);
        const int factor = 1 << stages;
        std::vector<float> up, roundTrip;
        float buffer[kMaxOversampledLength];
        for (int i = 0; i < n + 4096; ++i)
        {
            const float x = static_cast<float> (0.5 * std::sin (2.0 * std::numbers::pi * tone * i / 48000.0));
            chain.upsample (x, buffer);
            if (i >= 4096)
                up.insert (up.end(), buffer, buffer + factor);
            const float y = chain.downsample (buffer);
            if (i >= 4096)
                roundTrip.push_back (y);
        }
        // Serves both spectra: the upsampled signal has factor times the samples at factor times
        // the rate, so its bins are as wide as those of the round trip.
        auto bin = [&] (double hz) { return static_cast<std::size_t> (std::lround (hz / binHz)); };
        const auto upMag = test::magnitudeSpectrum (up);
        const double upTone = upMag[bin (tone)];
        const double image = test::peakIn (upMag, bin (48000.0 - tone) - 16, bin (48000.0 - tone) + 16);
        EXPECT_NEAR (upTone, 0.5, 0.5 * 1e-4) << stages;
        EXPECT_LT (test::toDb (image / upTone), -100.0) << stages;

        const auto rtMag = test::magnitudeSpectrum (roundTrip);
        EXPECT_NEAR (rtMag[bin (tone)], 0.5, 0.5 * 1e-4) << stages;
    }
}

TEST (OversamplingChain, DecaysToExactZeroWithoutDenormals)
{
    OversamplingChain chain;
    chain.setStages (4);
    float buffer[kMaxOversampledLength];
    for (int i = 0; i < 200; ++i)
    {
        chain.upsample (i % 7 == 0 ? 1.0f : -0.5f, buffer);
        chain.downsample (buffer);
    }
    for (int i = 0; i < 20000; ++i)
    {
        chain.upsample (0.0f, buffer);
        // Non-zero values below 1e-30 would lie far under the 1e-20 flush threshold and on the way
        // to the denormals, which begin under about 1.2e-38.
        for (float v : buffer)
            ASSERT_FALSE (v != 0.0f && std::fabs (v) < 1e-30f) << "denormal-range value at sample " << i;
        chain.downsample (buffer);
    }
    chain.upsample (0.0f, buffer);
    for (float v : buffer)
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (chain.downsample (buffer), 0.0f);
}

struct AliasFigures
{
    double fundamental; // 7 kHz component of the residual
    double alias;       // strongest non-harmonic component below 20 kHz
};

// A 0 dBFS 7 kHz sine through the anti-aliased "Digital" residual at drive 8,
// oversampled by the chain as the engine runs it.
AliasFigures measureDigitalAliasing (int stages)
{
    const double rate = 48000.0, tone = 7000.0;
    const int settle = 8192, n = 1 << 16;
    const Shaper shaper = Shaper::make (kDigital, 8.0f);
    OversamplingChain chain;
    chain.setStages (stages);
    float previous = 0.0f;
    float buffer[kMaxOversampledLength];
    std::vector<float> out;
    out.reserve (n);
    for (int i = 0; i < settle + n; ++i)
    {
        const float x = static_cast<float> (std::sin (2.0 * std::numbers::pi * tone * i / rate));
        const int len = chain.upsample (x, buffer);
        for (int k = 0; k < len; ++k)
        {
            // The shaper needs the preceding input at the oversampled rate, so u is saved before
            // the buffer is overwritten, and previous carries on from one input sample to the
            // next.
            const float u = buffer[k];
            buffer[k] = shaper.residual (u, previous);
            previous = u;
        }
        const float y = chain.downsample (buffer);
        if (i >= settle)
            out.push_back (y);
    }

    const auto mag = test::magnitudeSpectrum (out);
    const double binHz = rate / n;
    auto bin = [&] (double hz) { return static_cast<std::size_t> (std::lround (hz / binHz)); };
    const std::size_t guard = 16; // well outside the window's main lobe
    AliasFigures f {};
    // 7 kHz lies between bins, at 9557.3, so the peak around it is taken instead of one bin.
    f.fundamental = test::peakIn (mag, bin (tone) - guard, bin (tone) + guard);
    for (std::size_t i = bin (20.0); i < bin (20000.0); ++i)
    {
        bool nearHarmonic = false;
        // Masks 7, 14 and 21 kHz; the bound reaches one harmonic past the measured range. Folded
        // products stay visible: without oversampling, a harmonic at 35 kHz would land at 48 - 35
        // = 13 kHz, far from the 14 kHz mask, which reaches only about 12 Hz to each side.
        for (double h = tone; h < 20000.0 + tone; h += tone)
            nearHarmonic = nearHarmonic || (i + guard > bin (h) && i < bin (h) + guard);
        if (! nearHarmonic)
            f.alias = std::max (f.alias, mag[i]);
    }
    return f;
}

TEST (OversamplingChain, SuppressesAliasingOfTheDigitalResidual)
{
    double db[3] {};
    const int stages[3] = { 0, 2, 4 };
    for (int q = 0; q < 3; ++q)
    {
        const auto f = measureDigitalAliasing (stages[q]);
        ASSERT_GT (f.fundamental, 0.1);
        db[q] = test::toDb (f.alias / f.fundamental);
        std::printf ("strongest alias at %2dx: %7.1f dB relative to the 7 kHz residual\n", 1 << stages[q], db[q]);
        ::testing::Test::RecordProperty ("alias_db_" + std::to_string (1 << stages[q]) + "x", std::to_string (db[q]));
    }
    EXPECT_LT (db[1], db[0]);
    EXPECT_LT (db[2], db[1]);
    // Besides falling at each step, the alias level must drop by at least 50 dB from no
    // oversampling to sixteenfold.
    EXPECT_LE (db[2] - db[0], -50.0);
    EXPECT_LT (db[2], -90.0);
}

// A member such as std::vector would fail this; a chain can be copied as plain bytes, memories
// included.
static_assert (std::is_trivially_copyable_v<OversamplingChain>, "chains hold no heap data");
static_assert (std::is_trivially_copyable_v<BasicOversamplingChain<Lanes>>);
static_assert (std::is_trivially_copyable_v<HalfBandCoefs>);

} // namespace
} // namespace veltrane::dsp
