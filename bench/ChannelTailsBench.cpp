// The tails of the channel packs (everything after the saturation residual),
// runs of one frame of five stereo bands in three packs: the way the engine
// runs them in the form in use, and as a pair plus a lone third pack.

#include "dsp/BandFilter.h"
#include "dsp/ChannelKernel.h"
#include "dsp/RateConstants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace veltrane::dsp;

namespace
{
constexpr int kPacks = 3;

struct TailsRig
{
    RateConstants rc = RateConstants::forRate (48000.0);
    ChannelContext ctx { &rc, 2, 2, 5, 5 };
    ChannelFrame<Lanes> frames[kPacks];
    std::vector<ChannelState<Lanes>> states = std::vector<ChannelState<Lanes>> (kPacks);
    Lanes x[kPacks][kMaxBlock], band[kPacks][kMaxBlock], low[kPacks][kMaxBlock], delta[kPacks][kMaxBlock];
    Lanes residual[kPacks][kMaxBlock], pt[kPacks][kMaxBlock];
    float pq[kMaxBlock], d[kMaxBlock], e[kMaxBlock];
    ChannelOut<Lanes> out[kPacks][kMaxBlock];
    const ChannelFrame<Lanes>* framePointers[kPacks];
    ChannelState<Lanes>* statePointers[kPacks];
    const Lanes *xs[kPacks], *bands[kPacks], *lows[kPacks], *deltas[kPacks], *residuals[kPacks], *pts[kPacks];
    ChannelOut<Lanes>* outs[kPacks];

    TailsRig()
    {
        for (int c = 0; c < kPacks; ++c)
        {
            const int lanes = c < 2 ? 4 : 2; // five stereo bands
            for (int lane = 0; lane < lanes; ++lane)
            {
                ChannelSettings s;
                s.coefs = designBandFilter (kBell, 200.0f * (1 + 2 * c + lane / 2), 9.0f, 1.0f, rc.sampleRate);
                s.toneCoef = rc.onePole (6000.0f), s.bumpCoef = rc.onePole (250.0f), s.bumpMix = 0.5f;
                s.crusherCoef = rc.onePole (7000.0f), s.mudCut = 0.25f, s.tapeLow = 0.3f, s.correlation = 1.0f;
                s.saturating = s.boosting = true;
                frames[c].setLane (lane, s);
            }
            for (int i = 0; i < kMaxBlock; ++i)
            {
                for (int lane = 0; lane < lanes; ++lane)
                {
                    const float t = static_cast<float> (i + 7 * lane + 20 * c);
                    x[c][i][lane] = 0.5f * std::sin (0.05f * t), band[c][i][lane] = 0.3f * std::sin (0.05f * t + 1.0f);
                    low[c][i][lane] = 0.2f * std::sin (0.05f * t + 2.0f), delta[c][i][lane] = 0.4f * std::sin (0.05f * t);
                    residual[c][i][lane] = 0.01f * std::sin (0.3f * t);
                }
                pt[c][i] = Lanes { 1.0f, 1.0f, 1.0f, 1.0f };
            }
            framePointers[c] = &frames[c], statePointers[c] = &states[(size_t) c];
            xs[c] = x[c], bands[c] = band[c], lows[c] = low[c], deltas[c] = delta[c], residuals[c] = residual[c];
            pts[c] = pt[c], outs[c] = out[c];
        }
        for (int i = 0; i < kMaxBlock; ++i)
            pq[i] = 1.0f, d[i] = 0.0f, e[i] = 1.0f;
    }

    void lone (int c) noexcept
    {
        channelTails (frames[c], states[(size_t) c], x[c], band[c], low[c], delta[c], residual[c], pt[c], pq, d, e,
                      kMaxBlock, ctx, out[c]);
    }
};

// All three packs at once where the form in use has a kernel for them.
void BM_ChannelTailsThreePacks (benchmark::State& state)
{
    TailsRig rig;
    const WideTailsRun wide = wideTailsRun (kPacks);
    for (auto _ : state)
    {
        if (wide)
            wide (rig.framePointers, rig.statePointers, rig.xs, rig.bands, rig.lows, rig.deltas, rig.residuals,
                  rig.pts, rig.pq, rig.d, rig.e, kMaxBlock, rig.ctx, rig.outs);
        else
            for (int c = 0; c < kPacks; ++c)
                rig.lone (c);
        benchmark::ClobberMemory();
    }
}

// The first two packs at once where the form in use has a kernel for them, the third alone.
void BM_ChannelTailsPairAndLone (benchmark::State& state)
{
    TailsRig rig;
    const WideTailsRun wide = wideTailsRun (2);
    for (auto _ : state)
    {
        if (wide)
            wide (rig.framePointers, rig.statePointers, rig.xs, rig.bands, rig.lows, rig.deltas, rig.residuals,
                  rig.pts, rig.pq, rig.d, rig.e, kMaxBlock, rig.ctx, rig.outs);
        else
            rig.lone (0), rig.lone (1);
        rig.lone (2);
        benchmark::ClobberMemory();
    }
}

// The third pack alone, as the generic form runs it.
void BM_ChannelTailsLone (benchmark::State& state)
{
    TailsRig rig;
    for (auto _ : state)
    {
        rig.lone (2);
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_ChannelTailsThreePacks);
BENCHMARK (BM_ChannelTailsPairAndLone);
BENCHMARK (BM_ChannelTailsLone);
