// The four-lane forms used by the engine compute what the single-channel
// forms compute, lane by lane: the curves and the whole channel step.

#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
#include "dsp/Oversampling.h"
#include "dsp/RateConstants.h"
#include "SeededRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace veltrane::dsp;
using namespace veltrane::dsp::test;

namespace
{
using Noise = SeededRandom;

::testing::AssertionResult sameWithinRounding (float single, float lane)
{
    // The tolerance is absolute up to a magnitude of 1 and relative above it: a value of 0.01 may
    // be off by 1e-6, a value of 4 by 4e-6. A NaN on either side fails the comparison and is
    // reported as a mismatch.
    if (std::abs (single - lane) <= 1e-6f * std::max (1.0f, std::abs (single)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << single << " (single) vs " << lane << " (lanes)";
}
} // namespace

TEST (LaneForms, CurvesMatchTheShaperInEveryLane)
{
    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    Noise noise { 3u };
    for (int n = 0; n < 20000; ++n)
    {
        LaneShapers lanes;
        Shaper shapers[4];
        Lanes x {}, previous {};
        for (int l = 0; l < 4; ++l)
        {
            // Reads the generator's state without drawing a number. The remainder by 11 chooses
            // the curve type, and each lane gets its own, so different curves sit side by side.
            const int type = static_cast<int> (noise.seed >> 9) % 11;
            // The random number is in the exponent, so drives vary by ratio: one unit more doubles
            // the drive. A draw of 0 gives 0.05 x 2^6.2, about 3.7.
            const float drive = 0.05f * std::exp2 (6.2f + noise.centred (12.4f));
            shapers[l] = Shaper::make (type, drive);
            lanes.setLane (l, shapers[l]);
            x[l] = noise.centred (4.0f);
            previous[l] = (n % 3 == 0) ? x[l] : noise.centred (4.0f); // also the near-equal "Digital" case
        }
        // Called once all four lanes are set and before any residual is computed. Keep that order
        // when changing the setup.
        lanes.index();
        const Lanes r = lanes.residual (x, previous);
        for (int l = 0; l < 4; ++l)
            ASSERT_TRUE (sameWithinRounding (shapers[l].residual (x[l], previous[l]), r[l])) << "type " << shapers[l].type;
    }
}

TEST (LaneForms, RunsOfCurvesMatchTheShaperInEveryLane)
{
    // Runs of a stream as the oversampled chain gives them: sample k's previous
    // input is sample k - 1. Lanes 0-1 and 2-3 share a curve, as the two
    // channels of a band do, and sometimes all four lanes share one.
    Noise noise { 5u };
    for (int n = 0; n < 3000; ++n)
    {
        Shaper pair[2];
        for (auto& s : pair)
            s = Shaper::make (static_cast<int> (noise.seed >> 9) % 11, 0.05f * std::exp2 (6.2f + noise.centred (12.4f)));
        if (n % 5 == 0)
            pair[1] = pair[0];
        LaneShapers lanes;
        // l / 2 gives lanes 0 and 1 the first curve and lanes 2 and 3 the second.
        for (int l = 0; l < 4; ++l)
            lanes.setLane (l, pair[l / 2]);
        lanes.index();

        // Runs from 1 to 40 samples, the size of the arrays below, so short runs and lengths that
        // are not a multiple of four are covered too.
        const int count = 1 + n % 40;
        Lanes x[40], out[40];
        const Lanes previous { noise.centred (4.0f), noise.centred (4.0f), noise.centred (4.0f), noise.centred (4.0f) };
        // Every fourth sample repeats the one before it, which brings up the case of equal
        // neighbouring inputs within a run.
        for (int k = 0; k < count; ++k)
            for (int l = 0; l < 4; ++l)
                x[k][l] = (k % 4 == 3) ? (k == 0 ? previous[l] : x[k - 1][l]) : noise.centred (2.0f);
        // previous serves the first sample only; after that each sample's predecessor is taken
        // from x itself, as the check below does with before.
        lanes.residuals (x, previous, out, count);
        for (int k = 0; k < count; ++k)
            for (int l = 0; l < 4; ++l)
            {
                const float before = k == 0 ? previous[l] : x[k - 1][l];
                ASSERT_TRUE (sameWithinRounding (pair[l / 2].residual (x[k][l], before), out[k][l]))
                    << "type " << pair[l / 2].type << " sample " << k << " lane " << l;
            }
    }
}

TEST (LaneForms, ChannelStepMatchesTheSingleChannelStep)
{
    const RateConstants rc = RateConstants::forRate (48000.0);
    // Four different bands: shapes, gains, curves, a cut that does not saturate.
    struct Band
    {
        int shape;
        float hz, gainDb, q;
        int type, previousType;
        bool saturating;
    };
    // The third band has the same current and previous curve and does not saturate, so a lane
    // without saturation runs beside three that have it.
    const Band bands[4] = {
        { 0, 120.0f, 9.0f, 0.71f, kTape, kTube, true },
        { 1, 900.0f, 6.0f, 2.0f, kDigital, kBit, true },
        { 1, 3000.0f, -7.0f, 1.0f, kRectify, kRectify, false },
        { 2, 9000.0f, 12.0f, 0.71f, kSolid, kHalfRectify, true },
    };
    ChannelFrame<Lanes> laneFrame;
    ChannelState<Lanes> laneState;
    laneState.setStages();
    ChannelFrame<float> frames[4];
    ChannelState<float> states[4];
    for (int l = 0; l < 4; ++l)
    {
        const Band& b = bands[l];
        ChannelSettings s;
        s.coefs = designBandFilter (b.shape, b.hz, b.gainDb, b.q, rc.sampleRate);
        s.shape = b.shape;
        s.toneCoef = rc.onePole (6000.0f), s.bumpCoef = rc.onePole (250.0f), s.bumpMix = 0.5f;
        s.crusherCoef = rc.onePole (7000.0f);
        // Current and previous values are unequal, so a lane form that confused the two ends of
        // the crossfade would not match.
        s.toneBlend = 1.0f, s.toneBlendPrevious = 0.0f, s.mudCut = 0.25f, s.mudCutPrevious = 0.0f;
        s.tapeLow = 0.3f, s.tapeLowPrevious = 0.0f, s.correlation = 1.0f, s.correlationPrevious = 0.0f;
        s.saturating = b.saturating;
        s.boosting = b.gainDb > 0.0f;
        // The drive depends on the lane, from 3 to 6, so no two lanes share a shaper.
        s.shaper = Shaper::make (b.type, 3.0f + l);
        s.previousShaper = Shaper::make (b.previousType, 2.0f);
        // One settings record feeds lane l of the wide frame and the only lane of the single
        // frame, so a mismatch can come only from the processing.
        laneFrame.setLane (l, s);
        frames[l].setLane (0, s);
        states[l].setStages();
    }
    // Comes after the last setLane, when all four lanes are filled in. The single-channel frames
    // are used without this step.
    laneFrame.finish();

    // Blocks of varying length, a type crossfade over the first 960 samples
    // and a quality crossfade from 4x to 16x starting at sample 3008.
    Noise noise { 11u };
    int start = 0;
    for (int block = 0; start < 6000; ++block)
    {
        // The remainder keeps the length between 1 and kMaxBlock, so a block is never empty and
        // never overruns the arrays. The first two blocks have 1 and 8 samples if kMaxBlock is at
        // least 8.
        const int n = 1 + (block * 7) % kMaxBlock;
        // Decided once per block from its first sample. A block that begins before 3008 and runs
        // past it keeps the earlier context to its end, and the crossfade begins with the next
        // block.
        const bool late = start >= 3008;
        const ChannelContext ctx { &rc, late ? 2 : 1, late ? 1 : 0, late ? 5 : 4, late ? 4 : 0 };
        Lanes x[kMaxBlock], pt[kMaxBlock];
        float pts[kMaxBlock], pq[kMaxBlock], d[kMaxBlock], e[kMaxBlock];
        for (int i = 0; i < n; ++i)
        {
            const int t = start + i;
            pts[i] = std::min (1.0f, t / 960.0f);
            // The wide form takes the type crossfade as one value per lane, so the same number is
            // copied to all four. The other curves go to both forms as plain floats.
            pt[i] = splat (pts[i]);
            pq[i] = late ? std::min (1.0f, (t - 3008) / 960.0f) : 1.0f;
            d[i] = 0.3f;
            e[i] = 1.7f;
            // Each lane has its own pitch and its own noise, so swapped or mixed lanes would show
            // up.
            for (int l = 0; l < 4; ++l)
                x[i][l] = 0.4f * std::sin (0.013f * (l + 1) * t) + noise.centred (0.2f);
        }
        ChannelOut<Lanes> four[kMaxBlock];
        // The states carry over from block to block, so the wide and the single forms must each
        // process every block exactly once and in order.
        channelBlock (laneFrame, laneState, x, pt, pq, d, e, n, ctx, four);
        for (int l = 0; l < 4; ++l)
        {
            float xs[kMaxBlock];
            for (int i = 0; i < n; ++i)
                xs[i] = x[i][l];
            ChannelOut<float> one[kMaxBlock];
            channelBlock (frames[l], states[l], xs, pts, pq, d, e, n, ctx, one);
            for (int i = 0; i < n; ++i)
            {
                const int t = start + i;
                ASSERT_TRUE (sameWithinRounding (one[i].output, four[i].output[l])) << "lane " << l << " sample " << t;
                // The harmonic, reference and solo signals are compared as well, since an error in
                // one of them need not show in the output.
                ASSERT_TRUE (sameWithinRounding (one[i].harmonic, four[i].harmonic[l])) << "lane " << l << " sample " << t;
                ASSERT_TRUE (sameWithinRounding (one[i].reference, four[i].reference[l])) << "lane " << l << " sample " << t;
                ASSERT_TRUE (sameWithinRounding (one[i].solo, four[i].solo[l])) << "lane " << l << " sample " << t;
            }
        }
        start += n;
    }
}
