#pragma once

// Saturation residuals for four lanes at once, each lane with its own curve.
// Every curve present is evaluated with each lane's drive and constants and
// each lane keeps the result of its own curve; the arithmetic per lane is
// that of Shaper::residual.

#include "dsp/Lanes.h"
#include "dsp/Saturation.h"

#include <algorithm>
#include <utility>

namespace veltrane::dsp
{

// Drive and per-type constants of a curve, lane by lane.
struct LaneCurveParams
{
    Lanes drive {}, makeup {}, paramA {}, paramB {};
};

struct LaneShapers : LaneCurveParams
{
    std::int32_t types[kLaneCount] {};
    std::int32_t distinct[kLaneCount] {}; // the curves present, each once
    LaneMask distinctMask[kLaneCount] {}; // which lanes use each of them
    int distinctCount = 0;

    // Lanes 0-1 and lanes 2-3 (the two channels of a band) usually share a
    // curve. Then each curve runs on its own pair of lanes for two samples at
    // once, with these constants: half the evaluations of running both curves
    // on all four lanes.
    bool pairwise = false;
    std::int32_t pairType[2] {};
    LaneCurveParams pairParams[2];

    void setLane (int lane, const Shaper& s)
    {
        drive[lane] = s.drive;
        makeup[lane] = s.makeup;
        paramA[lane] = s.paramA;
        paramB[lane] = s.paramB;
        types[lane] = s.type;
    }

    // Call once all lanes are set.
    void index()
    {
        distinctCount = 0;
        for (int lane = 0; lane < kLaneCount; ++lane)
        {
            int k = 0;
            while (k < distinctCount && distinct[k] != types[lane])
                ++k;
            if (k == distinctCount)
            {
                distinct[k] = types[lane];
                distinctMask[k] = LaneMask {};
                ++distinctCount;
            }
            distinctMask[k][lane] = -1;
        }
        pairwise = distinctCount == 2 && types[0] == types[1] && types[2] == types[3];
        pairType[0] = types[0];
        pairType[1] = types[2];
        for (int p = 0; p < 2; ++p)
            for (auto [from, to] : { std::pair { &drive, &pairParams[p].drive }, { &makeup, &pairParams[p].makeup }, { &paramA, &pairParams[p].paramA }, { &paramB, &pairParams[p].paramB } })
                *to = Lanes { (*from)[2 * p], (*from)[2 * p + 1], (*from)[2 * p], (*from)[2 * p + 1] };
    }

    Lanes residual (Lanes x, Lanes previousInput) const;

    // Residuals of a run of samples of one stream: sample i uses sample i - 1
    // (`previousInput` for the first) as its previous input. One loop per
    // curve present keeps the curve's choice out of the sample loop.
    void residuals (const Lanes* x, Lanes previousInput, Lanes* out, int count) const;
};

namespace lanecurves
{
template <class P>
inline Lanes digital (const P& s, Lanes x, Lanes previousInput)
{
    const LaneDoubles d = __builtin_convertvector(s.drive, LaneDoubles);
    const LaneDoubles u0 = d * __builtin_convertvector(previousInput, LaneDoubles);
    const LaneDoubles u1 = d * __builtin_convertvector(x, LaneDoubles);
    const LaneDoubles delta = u1 - u0;
    // Negative antiderivative of the clip residual, 0.5 max(0, |u| - 1)^2, at both inputs.
    const LaneDoubles mag0 = u0 < 0.0 ? -u0 : u0, mag1 = u1 < 0.0 ? -u1 : u1;
    const LaneDoubles over0 = mag0 - 1.0 > 0.0 ? mag0 - 1.0 : LaneDoubles {};
    const LaneDoubles over1 = mag1 - 1.0 > 0.0 ? mag1 - 1.0 : LaneDoubles {};
    const LaneDoubles m = __builtin_convertvector(s.makeup, LaneDoubles);
    const Lanes spread = __builtin_convertvector(m * (0.5 * over0 * over0 - 0.5 * over1 * over1) / delta, Lanes);
    const Lanes c = __builtin_convertvector((u0 + u1) * 0.5, Lanes);
    const Lanes close = s.makeup * (clampOf (c, -1.0f, 1.0f) - c);
    const auto nearlyEqual = __builtin_convertvector((delta < 0.0 ? -delta : delta) < 1e-4, LaneMask);
    return pick (nearlyEqual, close, spread);
}

// The residual S(x) - x of one curve, lane by lane; "Digital" is anti-aliased.
template <int Type, class P>
inline Lanes curve (const P& s, Lanes x, Lanes previousInput)
{
    if constexpr (Type == kDigital)
        return digital (s, x, previousInput);
    else
        return shapeOf<Type> (s, x) - x;
}

// "Digital" while both inputs stay inside the clip range: the residual
// average is zero, with the sign the full quotient 0 / delta would give.
template <class P>
inline Lanes digitalInside (const P& s, Lanes x, Lanes previousInput)
{
    const LaneDoubles d = __builtin_convertvector(s.drive, LaneDoubles);
    const LaneDoubles delta = d * __builtin_convertvector(x, LaneDoubles) - d * __builtin_convertvector(previousInput, LaneDoubles);
    const auto negative = __builtin_convertvector(delta <= -1e-4, LaneMask);
    return pick (negative, -0.0f, Lanes {});
}

// A curve for the lanes in `mask`; "Digital" takes the double-precision
// quotient only where one of them clips.
template <int Type, class P>
inline Lanes curveIn (const P& s, Lanes x, Lanes before, LaneMask mask)
{
    if constexpr (Type == kDigital)
    {
        const LaneMask clips = (absOf (s.drive * x) >= 0.999f) | (absOf (s.drive * before) >= 0.999f);
        return any (clips & mask) ? digital (s, x, before) : digitalInside (s, x, before);
    }
    else
        return curve<Type> (s, x, before);
}

// One curve on the lane pair `Pair` (lanes 0-1 or 2-3) of two samples at a
// time: result j holds samples 2j and 2j + 1 of that pair.
template <int Type, int Pair>
inline void pairRun (const LaneCurveParams& p, const Lanes* x, Lanes previousInput, Lanes* out, int pairs)
{
    constexpr int a = 2 * Pair, b = 2 * Pair + 1;
    const LaneMask all = LaneMask {} - 1;
    for (int j = 0; j < pairs; ++j)
    {
        const int k = 2 * j;
        const Lanes before = k == 0 ? previousInput : x[k - 1];
        const Lanes xs = __builtin_shufflevector (x[k], x[k + 1], a, b, a + 4, b + 4);
        const Lanes ps = __builtin_shufflevector (before, x[k], a, b, a + 4, b + 4);
        out[j] = curveIn<Type> (p, xs, ps, all);
    }
}

using PairRun = void (*) (const LaneCurveParams&, const Lanes*, Lanes, Lanes*, int);

// Both pairs' curves at once, every sample whole, in the widest form in use
// (AVX2), by pair 0's type times the type count plus pair 1's; null where
// that form is not in use.
using PackRun = void (*) (const LaneCurveParams* pairParams, const Lanes*, Lanes, Lanes*, int);
const PackRun* widePackRuns() noexcept;

// One curve on all four lanes over a run of samples (by type), in the widest
// form in use (AVX2); null where that form is not in use.
using WholeRun = void (*) (const LaneCurveParams&, const Lanes*, Lanes, Lanes*, int);
const WholeRun* wideWholeRuns() noexcept;

template <int Pair>
inline constexpr PairRun kPairRuns[kNumSaturationTypes] = {
    pairRun<0, Pair>,
    pairRun<1, Pair>,
    pairRun<2, Pair>,
    pairRun<3, Pair>,
    pairRun<4, Pair>,
    pairRun<5, Pair>,
    pairRun<6, Pair>,
    pairRun<7, Pair>,
    pairRun<8, Pair>,
    pairRun<9, Pair>,
    pairRun<10, Pair>,
};

// One curve over a run of samples; lanes outside `mask` keep what `out` holds
// unless this is the first curve written.
template <int Type>
inline void curveRun (const LaneShapers& s, const Lanes* x, Lanes previousInput, Lanes* out, int count, bool first,
                      LaneMask mask)
{
    for (int i = 0; i < count; ++i)
    {
        const Lanes r = curveIn<Type> (s, x[i], i == 0 ? previousInput : x[i - 1], mask);
        out[i] = first ? r : pick (mask, r, out[i]);
    }
}

using CurveRun = void (*) (const LaneShapers&, const Lanes*, Lanes, Lanes*, int, bool, LaneMask);
inline constexpr CurveRun kCurveRuns[kNumSaturationTypes] = {
    curveRun<0>,
    curveRun<1>,
    curveRun<2>,
    curveRun<3>,
    curveRun<4>,
    curveRun<5>,
    curveRun<6>,
    curveRun<7>,
    curveRun<8>,
    curveRun<9>,
    curveRun<10>,
};
} // namespace lanecurves

inline void LaneShapers::residuals (const Lanes* x, Lanes previousInput, Lanes* out, int count) const
{
    int done = 0;
    if (distinctCount == 1 && count > 0)
        if (const lanecurves::WholeRun* wide = lanecurves::wideWholeRuns())
        {
            wide[distinct[0]](*this, x, previousInput, out, count);
            return;
        }
    if (pairwise && count >= 2)
    {
        constexpr int kMaxPairs = 128;
        const int pairs = std::min (count / 2, kMaxPairs);
        if (const lanecurves::PackRun* wide = lanecurves::widePackRuns())
            wide[pairType[0] * kNumSaturationTypes + pairType[1]](pairParams, x, previousInput, out, pairs);
        else
        {
            Lanes first[kMaxPairs], second[kMaxPairs];
            lanecurves::kPairRuns<0>[pairType[0]](pairParams[0], x, previousInput, first, pairs);
            lanecurves::kPairRuns<1>[pairType[1]](pairParams[1], x, previousInput, second, pairs);
            for (int j = 0; j < pairs; ++j)
            {
                out[2 * j] = __builtin_shufflevector (first[j], second[j], 0, 1, 4, 5);
                out[2 * j + 1] = __builtin_shufflevector (first[j], second[j], 2, 3, 6, 7);
            }
        }
        done = 2 * pairs;
    }
    if (done < count)
    {
        const Lanes before = done == 0 ? previousInput : x[done - 1];
        for (int k = 0; k < distinctCount; ++k)
            lanecurves::kCurveRuns[distinct[k]](*this, x + done, before, out + done, count - done, k == 0,
                                                distinctMask[k]);
    }
}

inline Lanes LaneShapers::residual (Lanes x, Lanes previousInput) const
{
    Lanes r;
    residuals (&x, previousInput, &r, 1);
    return r;
}

} // namespace veltrane::dsp
