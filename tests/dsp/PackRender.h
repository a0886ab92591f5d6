#pragma once

// Channel packs driven on their own, in runs of up to a frame, for the kernel
// tests: changing settings, type and quality crossfades, and loud, tiny,
// denormal, silent and at the end very loud or infinite input. Every output
// of every run goes into one list of floats, and after it the band power or
// every memory of each pack, so that two ways of running the packs can be
// compared bit for bit.

#include "SeededRandom.h"

#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
#include "dsp/Oversampling.h"
#include "dsp/Saturation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace veltrane::dsp::test
{

inline constexpr int kMaxPacks = BasicOversamplingChain<Lanes>::kMaxChainsAtOnce;

// What the packs are given.
struct PackInput
{
    float clean = 0.2f;       // the chance that a live lane does not saturate
    float finalScale = 1.5f;  // of the input in the last 50 runs
    bool infinities = true;   // a few infinite inputs in the last ten runs
    bool everyMemory = false; // or of the memories only the band power (the meters read it)
};

// Fresh settings for the live lanes of a pack (bit c of `live` for lane c),
// gliding from what they were and crossfading from the previous curve.
inline void randomPackFrame (ChannelFrame<Lanes>& frame, std::uint32_t live, float clean, SeededRandom& r,
                             const RateConstants& rc)
{
    for (int lane = 0; lane < kLaneCount; ++lane)
    {
        if (! (live >> lane & 1u))
            continue;
        ChannelSettings s;
        s.shape = r.pick (3);
        const float gain = r.uniform (-12.0f, 18.0f);
        s.coefs = designBandFilter (s.shape, r.uniform (30.0f, 15000.0f), gain, r.uniform (0.2f, 8.0f), rc.sampleRate);
        s.toneCoef = rc.onePole (r.uniform (500.0f, 12000.0f)), s.bumpCoef = rc.onePole (r.uniform (60.0f, 400.0f));
        s.bumpMix = r.unit(), s.crusherCoef = rc.onePole (r.uniform (2000.0f, 12000.0f));
        s.toneBlend = r.unit(), s.toneBlendPrevious = r.unit(), s.mudCut = r.unit(), s.mudCutPrevious = r.unit();
        s.tapeLow = r.unit(), s.tapeLowPrevious = r.unit(), s.correlation = r.unit(), s.correlationPrevious = r.unit();
        s.saturating = ! r.chance (clean), s.boosting = gain > 0.0f;
        s.shaper = Shaper::make (r.pick (kNumSaturationTypes), r.uniform (0.5f, 8.0f));
        s.previousShaper = Shaper::make (r.pick (kNumSaturationTypes), r.uniform (0.5f, 8.0f));
        frame.setLane (lane, s);
    }
    frame.finish();
}

// One run of the packs, as channelBlocks takes it.
struct PackRun
{
    int count;
    const ChannelFrame<Lanes>* const* frames;
    ChannelState<Lanes>* const* states;
    const Lanes* const* xs;
    const Lanes* const* pts;
    const float *pq, *d, *e;
    int n;
    const ChannelContext& ctx;
    ChannelOut<Lanes>* const* outs;
};

inline void runChannelBlocks (const PackRun& r)
{
    channelBlocks (r.count, r.frames, r.states, r.xs, r.pts, r.pq, r.d, r.e, r.n, r.ctx, r.outs);
}

// `count` packs (bit l of live[c] for lane l of pack c) through `process`
// (a callable taking a PackRun) in 400 runs.
template <class Process>
std::vector<float> renderPacks (int count, const std::uint32_t* live, std::uint32_t seed, const PackInput& input,
                                Process&& process)
{
    SeededRandom r { seed };
    const RateConstants rc = RateConstants::forRate (48000.0);
    const auto& latency = OversamplingChain::qualityLatencies();
    std::vector<ChannelState<Lanes>> states ((size_t) count);
    ChannelFrame<Lanes> frames[kMaxPacks];
    const ChannelFrame<Lanes>* framePointers[kMaxPacks];
    ChannelState<Lanes>* statePointers[kMaxPacks];
    for (int c = 0; c < count; ++c)
    {
        states[(size_t) c].setStages();
        states[(size_t) c].writeIndex = 13 * c; // the packs' delay lines need not be in step
        framePointers[c] = &frames[c], statePointers[c] = &states[(size_t) c];
    }
    int quality = 2, previousQuality = 2, typeStart = 0, qualityStart = -1000;
    std::vector<float> trace;
    const auto append = [&trace] (const Lanes& v) {
        for (int lane = 0; lane < kLaneCount; ++lane)
            trace.push_back (v[lane]);
    };
    for (int block = 0, t = 0; block < 400; ++block)
    {
        if (block % 50 == 0)
        {
            for (int c = 0; c < count; ++c)
                randomPackFrame (frames[c], live[c], input.clean, r, rc);
            typeStart = t;
        }
        if (block % 50 == 25)
            previousQuality = quality, quality = r.pick (numQualities), qualityStart = t;
        const ChannelContext ctx { &rc, quality, previousQuality, latency[(size_t) quality],
                                   latency[(size_t) previousQuality] };
        const int n = 1 + r.pick (kMaxBlock);
        const float scales[] = { 0.8f, 3e-20f, 1e-41f, 0.0f, 1.5f, 1.5f, 1.5f, input.finalScale };
        const float scale = scales[block / 50];
        Lanes x[kMaxPacks][kMaxBlock] {}, pt[kMaxPacks][kMaxBlock] {};
        float pq[kMaxBlock], d[kMaxBlock], e[kMaxBlock];
        for (int i = 0; i < n; ++i, ++t)
        {
            pq[i] = std::min (1.0f, (t - qualityStart) / 300.0f);
            d[i] = r.unit(), e[i] = r.uniform (0.0f, 2.0f);
            for (int c = 0; c < count; ++c)
                for (int lane = 0; lane < kLaneCount; ++lane)
                {
                    pt[c][i][lane] = (live[c] >> lane & 1u) ? std::min (1.0f, (t - typeStart) / 200.0f) : 1.0f;
                    if (! (live[c] >> lane & 1u))
                        continue;
                    float v = scale == 0.0f ? (r.chance (0.5f) ? -0.0f : 0.0f) : r.centred (scale);
                    if (input.infinities && block >= 390 && r.chance (0.01f))
                        v = r.chance (0.5f) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
                    x[c][i][lane] = v;
                }
        }
        const Lanes* xs[kMaxPacks];
        const Lanes* pts[kMaxPacks];
        ChannelOut<Lanes> out[kMaxPacks][kMaxBlock];
        ChannelOut<Lanes>* outs[kMaxPacks];
        for (int c = 0; c < count; ++c)
            xs[c] = x[c], pts[c] = pt[c], outs[c] = out[c];
        process (PackRun { count, framePointers, statePointers, xs, pts, pq, d, e, n, ctx, outs });
        for (int c = 0; c < count; ++c)
        {
            for (int i = 0; i < n; ++i)
                for (const Lanes& v : { out[c][i].output, out[c][i].harmonic, out[c][i].reference, out[c][i].solo })
                    append (v);
            const ChannelState<Lanes>& s = states[(size_t) c];
            if (! input.everyMemory)
            {
                append (s.bandPower);
                continue;
            }
            for (const Lanes& v : { s.ic1, s.ic2, s.dcIn, s.dcOut, s.tone, s.bump, s.crush1, s.crush2, s.low, s.cross,
                                    s.cleanEnergy, s.highpass[0], s.highpass[1], s.highpass[2], s.highpass[3], s.mud1,
                                    s.mud2, s.bandPower })
                append (v);
            for (const Lanes& v : s.delay)
                append (v);
            trace.push_back (static_cast<float> (s.writeIndex));
        }
    }
    return trace;
}

inline void expectSameBits (const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ (got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ (std::memcmp (&got[i], &expected[i], sizeof (float)), 0)
            << "value " << i << ": " << got[i] << " against " << expected[i];
}

} // namespace veltrane::dsp::test
