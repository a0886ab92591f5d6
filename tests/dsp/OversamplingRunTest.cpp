// The run forms of the oversampling chain go stage by stage over up to 16
// input samples; they must give exactly what the per-sample calls give.

#include "dsp/Lanes.h"
#include "dsp/Oversampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace veltrane::dsp
{
namespace
{

// Bit for bit, so signed zeros and NaN payload positions count too.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }
// The four lanes are compared as one block of bytes, so a difference in a single lane fails the
// whole comparison.
bool sameBits (Lanes a, Lanes b) { return std::memcmp (&a, &b, sizeof a) == 0; }

template <class V>
V draw (std::mt19937& rng, int i)
{
    // Draws are uniform in [-1, 1), one per value and made before the case is chosen, so the
    // generator advances equally in all five kinds of signal.
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    // Loud noise, tiny values around the flush threshold, denormals, silence, a NaN.
    auto one = [&] {
        const float u = dist (rng);
        // The kind changes every 300 samples and repeats after 1500: i = 650 gives 650 / 300 = 2,
        // the denormals. There u * denorm_min is rounded first, to zero or one smallest denormal,
        // so the result is a zero of either sign or plus or minus 50 times that denormal. The one
        // NaN sample in each 1500 falls at 4 * 300 + 7 = 1207, after the other kinds have been
        // compared.
        switch ((i / 300) % 5)
        {
            case 0: return 2.0f * u;
            case 1: return u * 3e-20f;
            case 2: return u * std::numeric_limits<float>::denorm_min() * 50.0f;
            case 3: return 0.0f;
            default: return i % 300 == 7 ? std::numeric_limits<float>::quiet_NaN() : u;
        }
    };
    if constexpr (std::is_same_v<V, float>)
        return one();
    else
        return V { one(), one(), one(), one() };
}

template <class V>
void runsMatchPerSampleCalls()
{
    for (int stages = 0; stages <= kMaxOversamplingStages; ++stages)
    {
        SCOPED_TRACE (std::to_string (stages) + " stages");
        std::mt19937 rng (31u + static_cast<unsigned> (stages));
        std::uniform_int_distribution<int> runLength (1, BasicOversamplingChain<V>::kMaxRun);
        // Both chains get the same input, one through the run calls and one sample by sample. They
        // keep their memories from run to run, so a wrong state left behind by one run shows in
        // the next.
        BasicOversamplingChain<V> run, single;
        run.setStages (stages);
        single.setStages (stages);
        const int factor = run.getFactor();
        // NaN lanes stay NaN for good once inside a path, so every 1500 samples the chains start over.
        for (int i = 0; i < 4500;)
        {
            if (i % 1500 == 0)
            {
                run.reset();
                single.reset();
            }
            // A run never crosses a multiple of 1500, so the reset check above meets it exactly:
            // at i = 1495 a drawn length of 12 is cut to 5.
            const int n = std::min (runLength (rng), 1500 - i % 1500);
            V x[16], up[16 * kMaxOversampledLength], expectedUp[16 * kMaxOversampledLength];
            for (int j = 0; j < n; ++j)
                x[j] = draw<V> (rng, i + j);
            run.upsampleRun (x, n, up);
            for (int j = 0; j < n; ++j)
                single.upsample (x[j], expectedUp + j * factor);
            for (int k = 0; k < n * factor; ++k)
            {
                // Compared before the curve below changes the values, so a failure here points to
                // the upward direction and a later one to the downward.
                ASSERT_TRUE (sameBits (up[k], expectedUp[k])) << "run at " << i << ", upsampled " << k;
                up[k] = up[k] * up[k] * 0.5f - up[k]; // a non-linearity between the directions
                expectedUp[k] = expectedUp[k] * expectedUp[k] * 0.5f - expectedUp[k];
            }
            V y[16];
            run.downsampleRun (up, n, y);
            // downsample advances the filter memories, so it is called once per sample, in order,
            // inside the assertion.
            for (int j = 0; j < n; ++j)
                ASSERT_TRUE (sameBits (y[j], single.downsample (expectedUp + j * factor))) << "sample " << i + j;
            i += n;
        }
    }
}

TEST (OversamplingRuns, FloatRunsMatchPerSampleCalls) { runsMatchPerSampleCalls<float>(); }
TEST (OversamplingRuns, LaneRunsMatchPerSampleCalls) { runsMatchPerSampleCalls<Lanes>(); }

// Chains run side by side give what each gives on its own, bit for bit.
TEST (OversamplingRuns, ChainsSideBySideMatchChainsAlone)
{
    using Chain = BasicOversamplingChain<Lanes>;
    constexpr int kMax = Chain::kMaxChainsAtOnce;
    constexpr int kLength = 16 * kMaxOversampledLength;
    for (int count = 2; count <= kMax; ++count)
        for (int stages = 0; stages <= kMaxOversamplingStages; ++stages)
        {
            SCOPED_TRACE (std::to_string (count) + " chains, " + std::to_string (stages) + " stages");
            std::mt19937 rng (57u + static_cast<unsigned> (10 * count + stages));
            std::uniform_int_distribution<int> runLength (1, Chain::kMaxRun);
            Chain together[kMax], alone[kMax];
            Chain* chains[kMax];
            for (int c = 0; c < count; ++c)
            {
                together[c].setStages (stages);
                alone[c].setStages (stages);
                chains[c] = &together[c];
            }
            const int factor = alone[0].getFactor();
            // One pass of 1500 samples goes through draw's five kinds once, without a reset; the
            // NaN at sample 1207 can then affect only the tail.
            for (int i = 0; i < 1500;)
            {
                const int n = std::min (runLength (rng), 1500 - i);
                Lanes x[kMax][16], up[kMax][kLength], expected[kMax][kLength], y[kMax][16], expectedY[kMax][16];
                const Lanes* xs[kMax];
                Lanes* ups[kMax];
                Lanes* ys[kMax];
                for (int c = 0; c < count; ++c)
                {
                    // The chains draw from one generator in turn, so their noise differs and
                    // outputs swapped between chains would not match.
                    for (int j = 0; j < n; ++j)
                        x[c][j] = draw<Lanes> (rng, i + j);
                    xs[c] = x[c], ups[c] = up[c], ys[c] = y[c];
                    alone[c].upsampleRun (x[c], n, expected[c]);
                }
                Chain::upsampleRuns (chains, count, xs, n, ups);
                for (int c = 0; c < count; ++c)
                    for (int k = 0; k < n * factor; ++k)
                    {
                        ASSERT_TRUE (sameBits (up[c][k], expected[c][k])) << "chain " << c << " at " << i << ", " << k;
                        // The changed value is copied, not computed twice, so both downward paths
                        // start from the same bits.
                        up[c][k] = up[c][k] * up[c][k] * 0.5f - up[c][k];
                        expected[c][k] = up[c][k];
                    }
                Chain::downsampleRuns (chains, count, ups, n, ys);
                for (int c = 0; c < count; ++c)
                {
                    alone[c].downsampleRun (expected[c], n, expectedY[c]);
                    for (int j = 0; j < n; ++j)
                        ASSERT_TRUE (sameBits (y[c][j], expectedY[c][j])) << "chain " << c << ", sample " << i + j;
                }
                i += n;
            }
        }
}

} // namespace
} // namespace veltrane::dsp
