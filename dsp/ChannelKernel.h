#pragma once

// One processed channel of a band, in runs of up to one frame: the clean
// delta of the band filter, the oversampled saturation residual turned into
// shaped harmonics, and the signals the band routes and measures. Written
// once for a value type: float processes one channel, Lanes four channels (of
// two bands) in step, lane for lane with the same arithmetic.

#include "dsp/BandFilter.h"
#include "dsp/HarmonicEq.h"
#include "dsp/LaneShaper.h"
#include "dsp/Lanes.h"
#include "dsp/Oversampling.h"
#include "dsp/RateConstants.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace veltrane::dsp
{

template <class V>
using ShapersOf = std::conditional_t<std::is_same_v<V, float>, Shaper, LaneShapers>;

// The per-frame values of one band, as its channels use them.
struct ChannelSettings
{
    BandFilterCoefs coefs;
    int shape = kBell;
    float toneCoef = 1.0f, bumpCoef = 1.0f, bumpMix = 0.0f, crusherCoef = 1.0f;
    float toneBlend = 1.0f, toneBlendPrevious = 1.0f, mudCut = 0.0f, mudCutPrevious = 0.0f;
    float tapeLow = 0.0f, tapeLowPrevious = 0.0f, correlation = 0.0f, correlationPrevious = 0.0f;
    bool saturating = false, boosting = false;
    Shaper shaper {}, previousShaper {};
};

template <class V>
struct ChannelFrame
{
    V a1 {}, a2 {}, a3 {}, m0 {}, m1 {}, m2 {}, k {}, linearGain {};
    V kh {}, b1 {}, b2 {}, b3 {};
    V toneCoef {}, bumpCoef {}, bumpMix {}, crusherCoef {};
    V toneBlend {}, toneBlendPrevious {}, mudCut {}, mudCutPrevious {};
    V tapeLow {}, tapeLowPrevious {}, correlation {}, correlationPrevious {};
    MaskOf<V> saturating {}, boosting {}, lowShelf {}, highShelf {};
    ShapersOf<V> shaper {}, previousShaper {};

    void setLane (int lane, const ChannelSettings& s)
    {
        setValuesLane (lane, s);
        setCurvesLane (lane, s.shaper, s.previousShaper);
    }

    // Everything but the curves.
    void setValuesLane (int lane, const ChannelSettings& s)
    {
        using dsp::setLane;
        const BandFilterCoefs& c = s.coefs;
        setLane (a1, lane, c.a1), setLane (a2, lane, c.a2), setLane (a3, lane, c.a3);
        setLane (m0, lane, c.m0), setLane (m1, lane, c.m1), setLane (m2, lane, c.m2);
        setLane (k, lane, c.k), setLane (linearGain, lane, c.linearGain);
        setLane (kh, lane, c.kh), setLane (b1, lane, c.b1), setLane (b2, lane, c.b2), setLane (b3, lane, c.b3);
        setLane (toneCoef, lane, s.toneCoef), setLane (bumpCoef, lane, s.bumpCoef);
        setLane (bumpMix, lane, s.bumpMix), setLane (crusherCoef, lane, s.crusherCoef);
        setLane (toneBlend, lane, s.toneBlend), setLane (toneBlendPrevious, lane, s.toneBlendPrevious);
        setLane (mudCut, lane, s.mudCut), setLane (mudCutPrevious, lane, s.mudCutPrevious);
        setLane (tapeLow, lane, s.tapeLow), setLane (tapeLowPrevious, lane, s.tapeLowPrevious);
        setLane (correlation, lane, s.correlation), setLane (correlationPrevious, lane, s.correlationPrevious);
        setLane (saturating, lane, s.saturating), setLane (boosting, lane, s.boosting);
        setLane (lowShelf, lane, s.shape == kLowShelf), setLane (highShelf, lane, s.shape == kHighShelf);
    }

    void setCurvesLane (int lane, const Shaper& now, const Shaper& before)
    {
        setCurveLane (shaper, lane, now);
        setCurveLane (previousShaper, lane, before);
    }

    static void setCurveLane (ShapersOf<V>& curves, int lane, const Shaper& s)
    {
        if constexpr (std::is_same_v<V, float>)
            curves = s;
        else
            curves.setLane (lane, s);
    }

    // Whether the lane holds what setValuesLane would set, bit for bit.
    bool holdsValues (int lane, const ChannelSettings& s) const
    {
        const BandFilterCoefs& c = s.coefs;
        return holds (a1, lane, c.a1) && holds (a2, lane, c.a2) && holds (a3, lane, c.a3) && holds (m0, lane, c.m0)
               && holds (m1, lane, c.m1) && holds (m2, lane, c.m2) && holds (k, lane, c.k)
               && holds (linearGain, lane, c.linearGain) && holds (kh, lane, c.kh) && holds (b1, lane, c.b1)
               && holds (b2, lane, c.b2) && holds (b3, lane, c.b3) && holds (toneCoef, lane, s.toneCoef)
               && holds (bumpCoef, lane, s.bumpCoef) && holds (bumpMix, lane, s.bumpMix)
               && holds (crusherCoef, lane, s.crusherCoef) && holds (toneBlend, lane, s.toneBlend)
               && holds (toneBlendPrevious, lane, s.toneBlendPrevious) && holds (mudCut, lane, s.mudCut)
               && holds (mudCutPrevious, lane, s.mudCutPrevious) && holds (tapeLow, lane, s.tapeLow)
               && holds (tapeLowPrevious, lane, s.tapeLowPrevious) && holds (correlation, lane, s.correlation)
               && holds (correlationPrevious, lane, s.correlationPrevious) && holds (saturating, lane, s.saturating)
               && holds (boosting, lane, s.boosting) && holds (lowShelf, lane, s.shape == kLowShelf)
               && holds (highShelf, lane, s.shape == kHighShelf);
    }

    // Whether the lane of these curves holds what setCurveLane would set, bit for bit.
    static bool holdsCurve (const ShapersOf<V>& curves, int lane, const Shaper& s)
    {
        if constexpr (std::is_same_v<V, float>)
            return curves.type == s.type && holds (curves.drive, lane, s.drive) && holds (curves.makeup, lane, s.makeup)
                   && holds (curves.paramA, lane, s.paramA) && holds (curves.paramB, lane, s.paramB);
        else
            return curves.types[lane] == s.type && holds (curves.drive, lane, s.drive)
                   && holds (curves.makeup, lane, s.makeup) && holds (curves.paramA, lane, s.paramA)
                   && holds (curves.paramB, lane, s.paramB);
    }

    // Call after the lanes of a frame are set.
    void finish() { finish (true, true); }

    // The same where only the curves marked may have changed.
    void finish (bool now, bool before)
    {
        if constexpr (! std::is_same_v<V, float>)
        {
            if (now)
                shaper.index();
            if (before)
                previousShaper.index();
        }
    }

private:
    static bool holds (float v, int, float x) { return std::bit_cast<std::uint32_t> (v) == std::bit_cast<std::uint32_t> (x); }
    static bool holds (const Lanes& v, int lane, float x) { return holds (v[lane], 0, x); }
    static bool holds (bool v, int, bool x) { return v == x; }
    static bool holds (const LaneMask& v, int lane, bool x) { return (v[lane] != 0) == x; }
};

template <class V>
struct ChannelState
{
    V ic1 {}, ic2 {}; // main filter
    BasicOversamplingChain<V> chains[numQualities];
    V previousInput[numQualities] {}; // for the anti-aliased "Digital" residual
    V delay[32] {};                   // clean delta, aligned with the chain
    int writeIndex = 0;               // shared by the lanes: only relative positions are read
    V dcIn {}, dcOut {};
    V tone {}, bump {}, crush1 {}, crush2 {};
    V low {};                   // 110 Hz lowpass of the clean delta
    V cross {}, cleanEnergy {}; // correlation trackers
    V highpass[4] {};
    V mud1 {}, mud2 {};
    V bandPower {}; // smoothed square of the band-limited signal

    void setStages()
    {
        for (int q = 0; q < numQualities; ++q)
            chains[q].setStages (kQualityStages[q]);
    }

    void clearChainLane (int q, int lane)
    {
        chains[q].resetLane (lane);
        setLane (previousInput[q], lane, 0.0f);
    }

    void clearChainsLane (int lane)
    {
        for (int q = 0; q < numQualities; ++q)
            clearChainLane (q, lane);
    }

    // Whether every memory of the harmonic filters, from the DC blocker to
    // the crusher, holds +0 in every lane (bit for bit).
    bool harmonicsClear() const
    {
        auto bits = bitsOf (dcIn);
        for (const V* v : { &dcOut, &cross, &highpass[0], &highpass[1], &highpass[2], &highpass[3], &mud1, &mud2, &tone,
                            &bump, &crush1, &crush2 })
            bits |= bitsOf (*v);
        return ! any (bits != 0);
    }

    void clearLane (int lane)
    {
        clearChainsLane (lane);
        for (V* v : { &ic1, &ic2, &dcIn, &dcOut, &tone, &bump, &crush1, &crush2, &low, &cross, &cleanEnergy,
                      &highpass[0], &highpass[1], &highpass[2], &highpass[3], &mud1, &mud2, &bandPower })
            setLane (*v, lane, 0.0f);
        for (V& d : delay)
            setLane (d, lane, 0.0f);
    }
};

template <class V>
struct ChannelOut
{
    V output;    // the band's contribution to the output
    V harmonic;  // generated harmonics only
    V reference; // clean fundamental the harmonics are measured against
    V solo;      // what the band plays when soloed
};

// Engine-wide values a channel step needs besides its band's frame.
struct ChannelContext
{
    const RateConstants* rc;
    int quality, previousQuality;
    int latency, previousLatency; // of the two qualities' chains, in samples
};

// channelTails for `packs` packs of lanes at once (two or three), in the
// widest form in use (AVX2), or null where that form is not in use.
using WideTailsRun = void (*) (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states,
                               const Lanes* const* xs, const Lanes* const* bands, const Lanes* const* lows,
                               const Lanes* const* deltas, const Lanes* const* residuals, const Lanes* const* pts,
                               const float* pq, const float* d, const float* e, int n, const ChannelContext& ctx,
                               ChannelOut<Lanes>* const* outs) noexcept;
WideTailsRun wideTailsRun (int packs) noexcept;

// settledTails for `packs` packs of lanes at once (two or three), in the
// widest form in use (AVX2), or null where that form is not in use.
using WideSettledRun = bool (*) (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states,
                                 const Lanes* const* xs, const Lanes* const* bands, const Lanes* const* lows,
                                 const Lanes* const* deltas, const Lanes* const* pts, const float* pq, const float* d,
                                 const float* e, int n, const ChannelContext& ctx, ChannelOut<Lanes>* const* outs) noexcept;
WideSettledRun wideSettledRun (int packs) noexcept;

// The coefficient is per lane (V) or shared by all lanes (float).
template <class V, class C>
V onePoleStep (V& state, V in, C coefficient)
{
    state = flushTiny (state + (in - state) * coefficient);
    return state;
}

// Longest run of samples processed as one block (one frame).
inline constexpr int kMaxBlock = kFrameLength;
static_assert (kMaxBlock <= BasicOversamplingChain<float>::kMaxRun);

// Saturation residuals of a run of n samples through the chain of quality q,
// back at the base rate, for `count` channel packs side by side (their
// chains' stages run in the same loops). The chain runs over the whole run
// and the curves over all its oversampled samples, in the order a
// sample-by-sample loop would use.
template <class V>
void chainResiduals (int count, const ChannelFrame<V>* const* frames, ChannelState<V>* const* states, int q,
                     const V* const* inputs, const V* const* typePositions, int n, V* const* outs)
{
    if (n <= 0 || count <= 0)
        return;
    constexpr int kLength = kMaxBlock * kMaxOversampledLength;
    constexpr int kMax = BasicOversamplingChain<V>::kMaxChainsAtOnce;
    V up[kMax][kLength], r[kMax][kLength];
    BasicOversamplingChain<V>* chains[kMax];
    V* ups[kMax];
    V* rs[kMax];
    for (int k = 0; k < count; ++k)
    {
        chains[k] = &states[k]->chains[q];
        chains[k]->watchLanes (frames[k]->saturating);
        ups[k] = up[k];
        rs[k] = r[k];
    }
    BasicOversamplingChain<V>::upsampleRuns (chains, count, inputs, n, ups);

    const int factor = chains[0]->getFactor();
    const int total = n * factor;
    for (int c = 0; c < count; ++c)
    {
        const ChannelFrame<V>& f = *frames[c];
        const V* typePos = typePositions[c];
        const V previous = states[c]->previousInput[q];
        const V* u = up[c];
        V* res = r[c];
        if constexpr (std::is_same_v<V, float>)
        {
            for (int k = 0; k < total; ++k)
            {
                const float before = k == 0 ? previous : u[k - 1];
                res[k] = f.shaper.residual (u[k], before);
                const float pt = typePos[k / factor];
                if (pt < 1.0f)
                {
                    const float old = f.previousShaper.residual (u[k], before);
                    res[k] = old + (res[k] - old) * pt;
                }
            }
        }
        else
        {
            f.shaper.residuals (u, previous, res, total);
            MaskOf<V> below {}; // gathered without a branch per sample
            for (int j = 0; j < n; ++j)
                below |= typePos[j] < 1.0f;
            if (any (below))
            {
                V old[kLength];
                f.previousShaper.residuals (u, previous, old, total);
                for (int j = 0, k = 0; j < n; ++j)
                {
                    const V pt = typePos[j]; // for the factor samples made from base sample j
                    for (int end = k + factor; k < end; ++k)
                        res[k] = pick (pt < 1.0f, old[k] + (res[k] - old[k]) * pt, res[k]);
                }
            }
        }
        states[c]->previousInput[q] = u[total - 1];
    }
    BasicOversamplingChain<V>::downsampleRuns (chains, count, rs, n, outs);
}

// Writes the clean delta of a sample into the delay line at writeIndex and
// returns it delayed like the chain, so that the correlation compares the
// residual with the fundamental it actually came from.
template <class V>
V delayDelta (ChannelState<V>& s, int writeIndex, V delta, float pq, const ChannelContext& ctx)
{
    s.delay[writeIndex] = delta;
    const V aligned = s.delay[(writeIndex - ctx.latency) & 31];
    if (pq < 1.0f)
    {
        const V before = s.delay[(writeIndex - ctx.previousLatency) & 31];
        return before + (aligned - before) * pq;
    }
    return aligned;
}

// The last loop of channelTails, a sample at a time: the outputs of one pack
// from its correlation rho and its harmonics H. The memories and
// coefficients are copied in, so that stores to the outputs cannot alias them.
template <class V>
struct TailOutputs
{
    MaskOf<V> boosting {}, saturating {}, lowShelf {}, highShelf {};
    V tapeLowPrevious {}, tapeLowStep {}, correlationPrevious {}, correlationStep {}, k {}, lift {};
    V lowpass {}, bandPower {};

    void load (const ChannelFrame<V>& f, const ChannelState<V>& s)
    {
        boosting = f.boosting, saturating = f.saturating, lowShelf = f.lowShelf, highShelf = f.highShelf;
        tapeLowPrevious = f.tapeLowPrevious, tapeLowStep = f.tapeLow - f.tapeLowPrevious;
        correlationPrevious = f.correlationPrevious, correlationStep = f.correlation - f.correlationPrevious;
        k = f.k, lift = f.linearGain - 1.0f;
        lowpass = s.low, bandPower = s.bandPower;
    }

    void step (V x, V band, V low, V delta, V rho, V H, V pt, float d, float e, const RateConstants& rc, ChannelOut<V>& out)
    {
        const V keep = pick (boosting, 1.0f - d, V {} + 1.0f); // de-emphasis drops a boost's clean lift
        const V L = onePoleStep (lowpass, delta, rc.lowLowpass);
        const V w = pick (saturating, tapeLowPrevious + tapeLowStep * pt, V {});
        const V corr = correlationPrevious + correlationStep * pt;
        const V a = clampOf (rho * corr, -0.05882353f, 0.05882353f) * e; // at most 1/17

        const V added = (w * keep * L + H) * e + keep * a * delta;
        out.output = keep * delta + added;
        out.harmonic = pick (saturating, H * e, V {});
        out.reference = (1.0f + a) * delta;

        const V S = pick (lowShelf, low, pick (highShelf, x - k * band - low, k * band));
        bandPower = flushTiny (bandPower + (S * S - bandPower) * rc.bandPowerCoef);
        out.solo = (1.0f + lift * keep) * S + added;
    }

    void store (ChannelState<V>& s) const { s.low = lowpass, s.bandPower = bandPower; }
};

// Everything after the residual, over a run of n samples. Each loop carries
// only a few of the filters, so the processor can overlap the samples of a
// loop instead of waiting on one long chain of filters per sample; every
// state still sees its samples in order, so the results are those of a
// sample-by-sample loop.
template <class V>
void channelTails (const ChannelFrame<V>& f, ChannelState<V>& s, const V* x, const V* band, const V* low,
                   const V* delta, const V* residual, const V* pt, const float* pq, const float* d, const float* e,
                   int n, const ChannelContext& ctx, ChannelOut<V>* out)
{
    // The memories and coefficients live in locals for each loop: stores to
    // the outputs could otherwise alias them, and every recursion would go
    // through memory.
    const RateConstants& rc = *ctx.rc;
    V E[kMaxBlock], rho[kMaxBlock], P[kMaxBlock], X[kMaxBlock], H[kMaxBlock];

    const float cd = rc.correlationDecay;
    {
        int writeIndex = s.writeIndex;
        V dcIn = s.dcIn, dcOut = s.dcOut, cross = s.cross, cleanEnergy = s.cleanEnergy;
        for (int i = 0; i < n; ++i)
        {
            writeIndex = (writeIndex + 1) & 31;
            const V aligned = delayDelta (s, writeIndex, delta[i], pq[i], ctx);
            const V blocked = rc.dcBlockerPole * dcOut + (residual[i] - dcIn);
            dcIn = residual[i];
            dcOut = flushTiny (blocked);

            // Remove the part of the residual that is only a level change of the fundamental.
            cross = flushTiny (cd * cross + (1.0f - cd) * blocked * aligned);
            cleanEnergy = flushTiny (cd * cleanEnergy + (1.0f - cd) * aligned * aligned);
            rho[i] = pick (cross != 0.0f, clampOf (cross / (cleanEnergy + 1e-12f), -1.0f, 1.0f), V {});
            E[i] = blocked - rho[i] * aligned;
        }
        s.writeIndex = writeIndex;
        s.dcIn = dcIn, s.dcOut = dcOut, s.cross = cross, s.cleanEnergy = cleanEnergy;
    }

    {
        V hp[4] = { s.highpass[0], s.highpass[1], s.highpass[2], s.highpass[3] };
        const V b1 = f.b1, b2 = f.b2, b3 = f.b3, kh = f.kh;
        for (int i = 0; i < n; ++i)
        {
            V u = E[i];
            for (int k = 0; k < 2; ++k)
            {
                V hpLow;
                const V hpBand = svfStep (u, b1, b2, b3, hp[2 * k], hp[2 * k + 1], hpLow);
                u = u - kh * hpBand - hpLow;
            }
            P[i] = u;
        }
        for (int k = 0; k < 4; ++k)
            s.highpass[k] = hp[k];
    }

    {
        V mud1 = s.mud1, mud2 = s.mud2;
        const V toneBlendPrevious = f.toneBlendPrevious, toneBlendStep = f.toneBlend - f.toneBlendPrevious;
        const V mudCutPrevious = f.mudCutPrevious, mudCutStep = f.mudCut - f.mudCutPrevious;
        for (int i = 0; i < n; ++i)
        {
            onePoleStep (mud1, P[i], rc.mudLowpass);
            const V M = onePoleStep (mud2, mud1, rc.mudLowpass);
            const V toneBlend = toneBlendPrevious + toneBlendStep * pt[i];
            const V mudCut = mudCutPrevious + mudCutStep * pt[i];
            X[i] = E[i] + toneBlend * ((P[i] - mudCut * M) - E[i]);
        }
        s.mud1 = mud1, s.mud2 = mud2;
    }

    {
        V tone = s.tone, bump = s.bump, crush1 = s.crush1, crush2 = s.crush2;
        const V toneCoef = f.toneCoef, bumpCoef = f.bumpCoef, crusherCoef = f.crusherCoef, bumpMix = f.bumpMix;
        for (int i = 0; i < n; ++i)
        {
            const V T = onePoleStep (tone, X[i], toneCoef);
            const V U = onePoleStep (bump, X[i], bumpCoef);
            onePoleStep (crush1, T, crusherCoef);
            const V Z = onePoleStep (crush2, crush1, crusherCoef);
            H[i] = bumpMix * U + Z;
        }
        s.tone = tone, s.bump = bump, s.crush1 = crush1, s.crush2 = crush2;
    }

    TailOutputs<V> outputs;
    outputs.load (f, s);
    for (int i = 0; i < n; ++i)
        outputs.step (x[i], band[i], low[i], delta[i], rho[i], H[i], pt[i], d[i], e[i], rc, out[i]);
    outputs.store (s);
}

// channelTails for C packs in which no lane saturates and whose harmonic
// filters hold +0 (harmonicsClear), in one loop so that their recursions
// overlap. Fed a residual of +0 those filters stay at +0 and rho, E and H are
// +0, as long as each delayed delta is finite (0 times an infinity would
// start a NaN). So only the delay lines, the clean energies and the last loop
// run, which gives the same bits. Where a delayed delta is not finite it
// returns false, having changed nothing but the delay entries of the run,
// which the whole tails then write alike before they read them (the
// latencies are far shorter than the delay line less a run).
template <int C, class V>
bool settledTails (const ChannelFrame<V>* const* frames, ChannelState<V>* const* states, const V* const* xs,
                   const V* const* bands, const V* const* lows, const V* const* deltas, const V* const* pts,
                   const float* pq, const float* d, const float* e, int n, const ChannelContext& ctx,
                   ChannelOut<V>* const* outs)
{
    const float cd = ctx.rc->correlationDecay;
    MaskOf<V> infinite {};
    int writeIndex[C];
    V cleanEnergy[C];
    for (int c = 0; c < C; ++c)
        writeIndex[c] = states[c]->writeIndex, cleanEnergy[c] = states[c]->cleanEnergy;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < C; ++c)
        {
            writeIndex[c] = (writeIndex[c] + 1) & 31;
            const V aligned = delayDelta (*states[c], writeIndex[c], deltas[c][i], pq[i], ctx);
            cleanEnergy[c] = flushTiny (cd * cleanEnergy[c] + (1.0f - cd) * aligned * aligned);
            infinite |= (bitsOf (aligned) & 0x7f800000) == 0x7f800000;
        }
    if (any (infinite))
        return false;
    TailOutputs<V> outputs[C];
    for (int c = 0; c < C; ++c)
    {
        states[c]->writeIndex = writeIndex[c], states[c]->cleanEnergy = cleanEnergy[c];
        outputs[c].load (*frames[c], *states[c]);
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < C; ++c)
            outputs[c].step (xs[c][i], bands[c][i], lows[c][i], deltas[c][i], V {}, V {}, pts[c][i], d[i], e[i],
                             *ctx.rc, outs[c][i]);
    for (int c = 0; c < C; ++c)
        outputs[c].store (*states[c]);
    return true;
}

// The main band filters of C packs in one loop, so their recursions overlap.
template <int C, class V>
void bandFilters (const ChannelFrame<V>* const* frames, ChannelState<V>* const* states, const V* const* xs, int n,
                  V (*bands)[kMaxBlock], V (*lows)[kMaxBlock], V (*deltas)[kMaxBlock])
{
    // In locals, so that the recursion does not go through memory.
    V ic1[C], ic2[C], a1[C], a2[C], a3[C], m0[C], m1[C], m2[C];
    const V* x[C];
    for (int c = 0; c < C; ++c)
    {
        const ChannelFrame<V>& f = *frames[c];
        ic1[c] = states[c]->ic1, ic2[c] = states[c]->ic2;
        a1[c] = f.a1, a2[c] = f.a2, a3[c] = f.a3, m0[c] = f.m0, m1[c] = f.m1, m2[c] = f.m2;
        x[c] = xs[c];
    }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < C; ++c)
        {
            V low;
            const V band = svfStep (x[c][i], a1[c], a2[c], a3[c], ic1[c], ic2[c], low);
            bands[c][i] = band, lows[c][i] = low;
            deltas[c][i] = m0[c] * x[c][i] + m1[c] * band + m2[c] * low;
        }
    for (int c = 0; c < C; ++c)
        states[c]->ic1 = ic1[c], states[c]->ic2 = ic2[c];
}

// A run of n <= kMaxBlock samples of `count` channel packs (one channel as
// float, or four in lanes): per sample x the input, pt the type crossfade
// position, pq the quality crossfade position, d the de-emphasis value and e
// the mix factor. The packs' oversampling chains run side by side.
template <class V>
void channelBlocks (int count, const ChannelFrame<V>* const* frames, ChannelState<V>* const* states,
                    const V* const* xs, const V* const* pts, const float* pq, const float* d, const float* e, int n,
                    const ChannelContext& ctx, ChannelOut<V>* const* outs)
{
    if (n <= 0)
        return;
    constexpr int kMax = BasicOversamplingChain<V>::kMaxChainsAtOnce;
    V bands[kMax][kMaxBlock], lows[kMax][kMaxBlock], deltas[kMax][kMaxBlock], residuals[kMax][kMaxBlock];
    V in[kMax][kMaxBlock], before[kMax][kMaxBlock];

    // The packs that saturate, in the order given.
    int saturating[kMax];
    int used = 0;
    bool crossfade = false;
    for (int i = 0; i < n; ++i)
        crossfade |= pq[i] < 1.0f; // without a branch per sample
    switch (count)
    {
        case 0: break;
        case 1: bandFilters<1> (frames, states, xs, n, bands, lows, deltas); break;
        case 2: bandFilters<2> (frames, states, xs, n, bands, lows, deltas); break;
        default: bandFilters<kMax> (frames, states, xs, n, bands, lows, deltas); break;
    }
    const V* input[kMax];
    bool whole[kMax]; // every lane of the pack saturates
    for (int c = 0; c < count; ++c)
    {
        const ChannelFrame<V>& f = *frames[c];
        if (any (f.saturating))
        {
            // Lanes that do not saturate feed silence; their chains are
            // cleared before they are used again.
            whole[c] = ! any (! f.saturating);
            if (whole[c])
                input[c] = deltas[c];
            else
            {
                for (int i = 0; i < n; ++i)
                    in[c][i] = pick (f.saturating, deltas[c][i], V {});
                input[c] = in[c];
            }
            saturating[used++] = c; // its residuals are written by the chains
        }
        else
            for (int i = 0; i < n; ++i)
                residuals[c][i] = V {};
    }

    if (used > 0)
    {
        const ChannelFrame<V>* f[kMax];
        ChannelState<V>* s[kMax];
        const V* inputs[kMax];
        const V* typePositions[kMax];
        V* now[kMax];
        V* then[kMax];
        for (int k = 0; k < used; ++k)
        {
            const int c = saturating[k];
            f[k] = frames[c], s[k] = states[c], inputs[k] = input[c], typePositions[k] = pts[c];
            now[k] = residuals[c], then[k] = before[c];
        }
        chainResiduals (used, f, s, ctx.quality, inputs, typePositions, n, now);
        // The outgoing chain is cleared before it is used again, so it may
        // run on past the end of the crossfade within this block.
        if (crossfade)
            chainResiduals (used, f, s, ctx.previousQuality, inputs, typePositions, n, then);
        for (int k = 0; k < used; ++k)
        {
            const int c = saturating[k];
            if (crossfade)
                for (int i = 0; i < n; ++i)
                    if (pq[i] < 1.0f)
                        residuals[c][i] = before[c][i] + (residuals[c][i] - before[c][i]) * pq[i];
            if (! whole[c]) // else the pick keeps every value
                for (int i = 0; i < n; ++i)
                    residuals[c][i] = pick (frames[c]->saturating, residuals[c][i], V {});
        }
    }

    // Packs that do not saturate and whose harmonic filters have settled at
    // +0 take the short form of the tails, together; the others (or all, where
    // the short form cannot serve) run the whole tails, side by side where the
    // form has a kernel for their number. The settled packs go first, each
    // part in the order given.
    bool quiet[kMax];
    int settled = 0;
    for (int c = 0; c < count; ++c)
    {
        quiet[c] = ! any (frames[c]->saturating) && states[c]->harmonicsClear();
        settled += quiet[c] ? 1 : 0;
    }
    int order[kMax];
    for (int c = 0, next[2] = { settled, 0 }; c < count; ++c)
        order[next[quiet[c]]++] = c;
    const ChannelFrame<V>* const* f = frames;
    ChannelState<V>* const* s = states;
    const V* const* x = xs;
    const V* const* t = pts;
    ChannelOut<V>* const* o = outs;
    const ChannelFrame<V>* fs[kMax];
    ChannelState<V>* ss[kMax];
    const V* xx[kMax];
    const V* tt[kMax];
    ChannelOut<V>* oo[kMax];
    if (settled > 0)
    {
        for (int k = 0; k < count; ++k)
        {
            const int c = order[k];
            fs[k] = frames[c], ss[k] = states[c], xx[k] = xs[c], tt[k] = pts[c], oo[k] = outs[c];
        }
        f = fs, s = ss, x = xx, t = tt, o = oo;
    }
    const V* b[kMax];
    const V* l[kMax];
    const V* dl[kMax];
    const V* r[kMax];
    for (int k = 0; k < count; ++k)
        b[k] = bands[order[k]], l[k] = lows[order[k]], dl[k] = deltas[order[k]], r[k] = residuals[order[k]];
    bool done = true, wide = false;
    if constexpr (std::is_same_v<V, Lanes>)
        if (const WideSettledRun run = wideSettledRun (settled))
            done = run (f, s, x, b, l, dl, t, pq, d, e, n, ctx, o), wide = true;
    if (! wide && settled > 0)
        done = settled == 1   ? settledTails<1> (f, s, x, b, l, dl, t, pq, d, e, n, ctx, o)
               : settled == 2 ? settledTails<2> (f, s, x, b, l, dl, t, pq, d, e, n, ctx, o)
                              : settledTails<kMax> (f, s, x, b, l, dl, t, pq, d, e, n, ctx, o);
    const int first = done ? settled : 0;
    int k = first;
    if constexpr (std::is_same_v<V, Lanes>)
        if (const WideTailsRun wide = wideTailsRun (count - first))
        {
            wide (f + first, s + first, x + first, b + first, l + first, dl + first, r + first, t + first, pq, d, e,
                  n, ctx, o + first);
            k = count;
        }
    for (; k < count; ++k)
        channelTails (*f[k], *s[k], x[k], b[k], l[k], dl[k], r[k], t[k], pq, d, e, n, ctx, o[k]);
}

// The same for a single pack.
template <class V>
void channelBlock (const ChannelFrame<V>& f, ChannelState<V>& s, const V* x, const V* pt, const float* pq,
                   const float* d, const float* e, int n, const ChannelContext& ctx, ChannelOut<V>* out)
{
    const ChannelFrame<V>* frames[1] = { &f };
    ChannelState<V>* states[1] = { &s };
    const V* xs[1] = { x };
    const V* pts[1] = { pt };
    ChannelOut<V>* outs[1] = { out };
    channelBlocks (1, frames, states, xs, pts, pq, d, e, n, ctx, outs);
}

} // namespace veltrane::dsp
