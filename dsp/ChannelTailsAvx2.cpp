// The AVX2 form of the channel tails for two packs at once: pack 0 in the low
// half of each eight-lane register, pack 1 in the high half, with exactly
// the arithmetic of channelTails lane by lane. Built with -mavx2 and entered
// only through the pointer below once the processor is known to support it;
// nothing here is inline code shared with other units, so the lanes are
// handled with intrinsics and local functions only.

#if defined(__AVX2__)

#include "dsp/ChannelKernel.h"

#include <immintrin.h>

namespace veltrane::dsp::tails::avx2
{
namespace
{
inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }
inline __m128 loadMask (const LaneMask& m) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&m)); }

// Pack 0's value low, pack 1's high.
inline __m256 both (const Lanes& a, const Lanes& b) noexcept { return _mm256_set_m128 (load (b), load (a)); }
inline __m256 bothMasks (const LaneMask& a, const LaneMask& b) noexcept
{
    return _mm256_set_m128 (loadMask (b), loadMask (a));
}
inline void split (__m256 v, Lanes& a, Lanes& b) noexcept
{
    store (a, _mm256_castps256_ps128 (v));
    store (b, _mm256_extractf128_ps (v, 1));
}

inline __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
inline __m256 sub (__m256 a, __m256 b) noexcept { return _mm256_sub_ps (a, b); }
inline __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }
inline __m256 all (float v) noexcept { return _mm256_set1_ps (v); }

// pick (mask, a, b): masks are all ones or all zeros per lane.
inline __m256 pick (__m256 mask, __m256 a, __m256 b) noexcept { return _mm256_blendv_ps (b, a, mask); }

// flushTiny: |v| < kDenormalThreshold becomes +0, NaN passes.
inline __m256 flush (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitude, all (kDenormalThreshold), _CMP_LT_OQ), v);
}

// clampOf: MAXPS (lo, v), then MINPS (hi, .), NaN passing as on the SSE form.
inline __m256 clamp (__m256 v, float lo, float hi) noexcept
{
    return _mm256_min_ps (all (hi), _mm256_max_ps (all (lo), v));
}

// onePoleStep: state = flush (state + (in - state) coefficient).
inline __m256 onePole (__m256& state, __m256 in, __m256 coefficient) noexcept
{
    state = flush (add (state, mul (sub (in, state), coefficient)));
    return state;
}

// svfStep with Tiny::common.
inline __m256 svf (__m256 in, __m256 a1, __m256 a2, __m256 a3, __m256& s1, __m256& s2, __m256& low) noexcept
{
    const __m256 e0 = sub (in, s2);
    const __m256 bp = add (mul (a1, s1), mul (a2, e0));
    low = add (add (s2, mul (a2, s1)), mul (a3, e0));
    s1 = flush (sub (mul (all (2.0f), bp), s1));
    s2 = flush (sub (mul (all (2.0f), low), s2));
    return bp;
}

void tailsPair (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states, const Lanes* const* xs,
                const Lanes* const* bands, const Lanes* const* lows, const Lanes* const* deltas,
                const Lanes* const* residuals, const Lanes* const* pts, const float* pq, const float* d,
                const float* e, int n, const ChannelContext& ctx, ChannelOut<Lanes>* const* outs) noexcept
{
    const ChannelFrame<Lanes>& f0 = *frames[0];
    const ChannelFrame<Lanes>& f1 = *frames[1];
    ChannelState<Lanes>& s0 = *states[0];
    ChannelState<Lanes>& s1 = *states[1];
    const RateConstants& rc = *ctx.rc;
    __m256 E[kMaxBlock], rho[kMaxBlock], P[kMaxBlock], X[kMaxBlock], H[kMaxBlock], delta[kMaxBlock], pt[kMaxBlock];
    for (int i = 0; i < n; ++i)
    {
        delta[i] = both (deltas[0][i], deltas[1][i]);
        pt[i] = both (pts[0][i], pts[1][i]);
    }

    {
        const float cd = rc.correlationDecay;
        int w0 = s0.writeIndex, w1 = s1.writeIndex;
        __m256 dcIn = both (s0.dcIn, s1.dcIn), dcOut = both (s0.dcOut, s1.dcOut);
        __m256 cross = both (s0.cross, s1.cross), cleanEnergy = both (s0.cleanEnergy, s1.cleanEnergy);
        for (int i = 0; i < n; ++i)
        {
            w0 = (w0 + 1) & 31, w1 = (w1 + 1) & 31;
            s0.delay[w0] = deltas[0][i];
            s1.delay[w1] = deltas[1][i];
            __m256 aligned = both (s0.delay[(w0 - ctx.latency) & 31], s1.delay[(w1 - ctx.latency) & 31]);
            if (pq[i] < 1.0f)
            {
                const __m256 before = both (s0.delay[(w0 - ctx.previousLatency) & 31],
                                            s1.delay[(w1 - ctx.previousLatency) & 31]);
                aligned = add (before, mul (sub (aligned, before), all (pq[i])));
            }
            const __m256 residual = both (residuals[0][i], residuals[1][i]);
            const __m256 blocked = add (mul (all (rc.dcBlockerPole), dcOut), sub (residual, dcIn));
            dcIn = residual;
            dcOut = flush (blocked);
            cross = flush (add (mul (all (cd), cross), mul (mul (all (1.0f - cd), blocked), aligned)));
            cleanEnergy = flush (add (mul (all (cd), cleanEnergy), mul (mul (all (1.0f - cd), aligned), aligned)));
            const __m256 ratio = clamp (_mm256_div_ps (cross, add (cleanEnergy, all (1e-12f))), -1.0f, 1.0f);
            rho[i] = pick (_mm256_cmp_ps (cross, _mm256_setzero_ps(), _CMP_NEQ_UQ), ratio, _mm256_setzero_ps());
            E[i] = sub (blocked, mul (rho[i], aligned));
        }
        s0.writeIndex = w0, s1.writeIndex = w1;
        split (dcIn, s0.dcIn, s1.dcIn), split (dcOut, s0.dcOut, s1.dcOut);
        split (cross, s0.cross, s1.cross), split (cleanEnergy, s0.cleanEnergy, s1.cleanEnergy);
    }

    {
        __m256 hp[4];
        for (int k = 0; k < 4; ++k)
            hp[k] = both (s0.highpass[k], s1.highpass[k]);
        const __m256 b1 = both (f0.b1, f1.b1), b2 = both (f0.b2, f1.b2), b3 = both (f0.b3, f1.b3);
        const __m256 kh = both (f0.kh, f1.kh);
        for (int i = 0; i < n; ++i)
        {
            __m256 u = E[i];
            for (int k = 0; k < 2; ++k)
            {
                __m256 hpLow;
                const __m256 hpBand = svf (u, b1, b2, b3, hp[2 * k], hp[2 * k + 1], hpLow);
                u = sub (sub (u, mul (kh, hpBand)), hpLow);
            }
            P[i] = u;
        }
        for (int k = 0; k < 4; ++k)
            split (hp[k], s0.highpass[k], s1.highpass[k]);
    }

    {
        __m256 mud1 = both (s0.mud1, s1.mud1), mud2 = both (s0.mud2, s1.mud2);
        const __m256 mudLowpass = all (rc.mudLowpass);
        const __m256 toneBlendPrevious = both (f0.toneBlendPrevious, f1.toneBlendPrevious);
        const __m256 toneBlendStep = sub (both (f0.toneBlend, f1.toneBlend), toneBlendPrevious);
        const __m256 mudCutPrevious = both (f0.mudCutPrevious, f1.mudCutPrevious);
        const __m256 mudCutStep = sub (both (f0.mudCut, f1.mudCut), mudCutPrevious);
        for (int i = 0; i < n; ++i)
        {
            onePole (mud1, P[i], mudLowpass);
            const __m256 M = onePole (mud2, mud1, mudLowpass);
            const __m256 toneBlend = add (toneBlendPrevious, mul (toneBlendStep, pt[i]));
            const __m256 mudCut = add (mudCutPrevious, mul (mudCutStep, pt[i]));
            X[i] = add (E[i], mul (toneBlend, sub (sub (P[i], mul (mudCut, M)), E[i])));
        }
        split (mud1, s0.mud1, s1.mud1), split (mud2, s0.mud2, s1.mud2);
    }

    {
        __m256 tone = both (s0.tone, s1.tone), bump = both (s0.bump, s1.bump);
        __m256 crush1 = both (s0.crush1, s1.crush1), crush2 = both (s0.crush2, s1.crush2);
        const __m256 toneCoef = both (f0.toneCoef, f1.toneCoef), bumpCoef = both (f0.bumpCoef, f1.bumpCoef);
        const __m256 crusherCoef = both (f0.crusherCoef, f1.crusherCoef), bumpMix = both (f0.bumpMix, f1.bumpMix);
        for (int i = 0; i < n; ++i)
        {
            const __m256 T = onePole (tone, X[i], toneCoef);
            const __m256 U = onePole (bump, X[i], bumpCoef);
            onePole (crush1, T, crusherCoef);
            const __m256 Z = onePole (crush2, crush1, crusherCoef);
            H[i] = add (mul (bumpMix, U), Z);
        }
        split (tone, s0.tone, s1.tone), split (bump, s0.bump, s1.bump);
        split (crush1, s0.crush1, s1.crush1), split (crush2, s0.crush2, s1.crush2);
    }

    {
        __m256 lowpass = both (s0.low, s1.low), bandPower = both (s0.bandPower, s1.bandPower);
        const __m256 boosting = bothMasks (f0.boosting, f1.boosting), saturating = bothMasks (f0.saturating, f1.saturating);
        const __m256 lowShelf = bothMasks (f0.lowShelf, f1.lowShelf), highShelf = bothMasks (f0.highShelf, f1.highShelf);
        const __m256 tapeLowPrevious = both (f0.tapeLowPrevious, f1.tapeLowPrevious);
        const __m256 tapeLowStep = sub (both (f0.tapeLow, f1.tapeLow), tapeLowPrevious);
        const __m256 correlationPrevious = both (f0.correlationPrevious, f1.correlationPrevious);
        const __m256 correlationStep = sub (both (f0.correlation, f1.correlation), correlationPrevious);
        const __m256 k = both (f0.k, f1.k), lift = sub (both (f0.linearGain, f1.linearGain), all (1.0f));
        const __m256 lowLowpass = all (rc.lowLowpass), bandPowerCoef = all (rc.bandPowerCoef), zero = _mm256_setzero_ps();
        for (int i = 0; i < n; ++i)
        {
            const __m256 x = both (xs[0][i], xs[1][i]), band = both (bands[0][i], bands[1][i]);
            const __m256 low = both (lows[0][i], lows[1][i]);
            const __m256 ei = all (e[i]);
            const __m256 keep = pick (boosting, all (1.0f - d[i]), all (1.0f));
            const __m256 L = onePole (lowpass, delta[i], lowLowpass);
            const __m256 w = pick (saturating, add (tapeLowPrevious, mul (tapeLowStep, pt[i])), zero);
            const __m256 corr = add (correlationPrevious, mul (correlationStep, pt[i]));
            const __m256 a = mul (clamp (mul (rho[i], corr), -0.05882353f, 0.05882353f), ei);

            const __m256 added = add (mul (add (mul (mul (w, keep), L), H[i]), ei), mul (mul (keep, a), delta[i]));
            const __m256 output = add (mul (keep, delta[i]), added);
            const __m256 harmonic = pick (saturating, mul (H[i], ei), zero);
            const __m256 reference = mul (add (all (1.0f), a), delta[i]);
            const __m256 S = pick (lowShelf, low, pick (highShelf, sub (sub (x, mul (k, band)), low), mul (k, band)));
            bandPower = flush (add (bandPower, mul (sub (mul (S, S), bandPower), bandPowerCoef)));
            const __m256 solo = add (mul (add (all (1.0f), mul (lift, keep)), S), added);
            split (output, outs[0][i].output, outs[1][i].output);
            split (harmonic, outs[0][i].harmonic, outs[1][i].harmonic);
            split (reference, outs[0][i].reference, outs[1][i].reference);
            split (solo, outs[0][i].solo, outs[1][i].solo);
        }
        split (lowpass, s0.low, s1.low), split (bandPower, s0.bandPower, s1.bandPower);
    }
}
} // namespace

// A constant: no code of this unit runs before the form is chosen.
extern constinit const WideTailsRun kTailsPair = &tailsPair;

} // namespace veltrane::dsp::tails::avx2

#endif
