// The AVX2 form of the paired curves (LaneShapers' pairwise path): each curve
// on its pair of lanes for four samples at once, in eight lanes, where the
// SSE form takes two, and both pairs' curves in one pass (a run for every
// two curves). The curve bodies are the shared ones (shapeOf and softClip),
// instantiated here for a register type of this unit only, so no inline code
// is shared with other units; built with -mavx2 and entered only through the
// table below once the processor is known to support it.

#if defined(__AVX2__)

#include "dsp/LaneShaper.h"

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace veltrane::dsp::lanecurves::avx2
{
namespace
{
// Eight lanes, and a comparison result over them. The comparisons and the
// select are GCC's vector operations: with the intrinsics, GCC 12 rebuilds a
// mask used twice from its sign bits (one more instruction per use).
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef std::int32_t Mask8 __attribute__ ((vector_size (32)));
struct W
{
    __m256 v;
};
struct M
{
    Mask8 v;
};

inline W all (float a) noexcept { return { _mm256_set1_ps (a) }; }
inline W operator+ (W a, W b) noexcept { return { _mm256_add_ps (a.v, b.v) }; }
inline W operator- (W a, W b) noexcept { return { _mm256_sub_ps (a.v, b.v) }; }
inline W operator* (W a, W b) noexcept { return { _mm256_mul_ps (a.v, b.v) }; }
inline W operator/ (W a, W b) noexcept { return { _mm256_div_ps (a.v, b.v) }; }
inline W operator+ (float a, W b) noexcept { return all (a) + b; }
inline W operator+ (W a, float b) noexcept { return a + all (b); }
inline W operator- (float a, W b) noexcept { return all (a) - b; }
inline W operator- (W a, float b) noexcept { return a - all (b); }
inline W operator* (float a, W b) noexcept { return all (a) * b; }
inline M operator>= (W a, float b) noexcept { return { (Floats8) a.v >= b }; }
inline M operator<(W a, float b) noexcept { return { (Floats8) a.v < b }; }
inline M operator> (W a, W b) noexcept { return { (Floats8) a.v > (Floats8) b.v }; }
inline M operator| (M a, M b) noexcept { return { a.v | b.v }; }
inline int lanesOf (M c) noexcept { return _mm256_movemask_ps ((__m256) c.v); }

// The Lanes helpers of Lanes.h, with the same results lane by lane.
inline W pick (M c, W a, W b) noexcept { return { (__m256) (c.v ? (Floats8) a.v : (Floats8) b.v) }; }
inline W absOf (W a) noexcept { return { _mm256_and_ps (a.v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff))) }; }
inline W clampOf (W a, float lo, float hi) noexcept
{
    return { _mm256_min_ps (_mm256_set1_ps (hi), _mm256_max_ps (_mm256_set1_ps (lo), a.v)) };
}
inline W floorOf (W a) noexcept
{
    const W t { _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (a.v)) };
    const W down = pick (t > a, t - 1.0f, t);
    return pick (absOf (a) < 8388608.0f, down, a);
}

struct Params
{
    W drive, makeup, paramA, paramB;
};

inline __m256 both (const Lanes& low, const Lanes& high) noexcept
{
    return _mm256_set_m128 (_mm_loadu_ps (reinterpret_cast<const float*> (&high)),
                            _mm_loadu_ps (reinterpret_cast<const float*> (&low)));
}

// The four lanes' constants in both halves.
inline Params paramsOf (const LaneCurveParams& p) noexcept
{
    return { { both (p.drive, p.drive) }, { both (p.makeup, p.makeup) }, { both (p.paramA, p.paramA) }, { both (p.paramB, p.paramB) } };
}

// lanecurves::digital: the anti-aliased clip residual in double precision.
inline __m256d lowDoubles (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_castps256_ps128 (v)); }
inline __m256d highDoubles (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)); }

inline __m128 digitalHalf (__m256d d, __m256d m, __m256d u0x, __m256d u1x, __m128 makeup) noexcept
{
    const __m256d u0 = _mm256_mul_pd (d, u0x), u1 = _mm256_mul_pd (d, u1x);
    const __m256d delta = _mm256_sub_pd (u1, u0);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5);
    // |u| by the sign bit, where the shared form takes u < 0 ? -u : u: they
    // part only for -0 and NaN, which both end below as they do there (in
    // over's 0, or as the false of |delta| < 1e-4).
    const auto magnitude = [] (__m256d u) {
        return _mm256_and_pd (u, _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffff)));
    };
    // o > 0 ? o : 0 is exactly MAXPD (o, 0), NaN and -0 included.
    const auto over = [&] (__m256d mag) { return _mm256_max_pd (_mm256_sub_pd (mag, one), zero); };
    const __m256d over0 = over (magnitude (u0)), over1 = over (magnitude (u1));
    const __m256d integral = _mm256_sub_pd (_mm256_mul_pd (_mm256_mul_pd (half, over0), over0),
                                            _mm256_mul_pd (_mm256_mul_pd (half, over1), over1));
    const __m128 spread = _mm256_cvtpd_ps (_mm256_div_pd (_mm256_mul_pd (m, integral), delta));
    const __m128 c = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_add_pd (u0, u1), half));
    const __m128 clamped = _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), c));
    const __m128 close = _mm_mul_ps (makeup, _mm_sub_ps (clamped, c));
    const __m128 nearlyEqual = _mm256_cvtpd_ps (_mm256_castsi256_pd (_mm256_castpd_si256 (
        _mm256_cmp_pd (magnitude (delta), _mm256_set1_pd (1e-4), _CMP_LT_OS))));
    // The comparison's all-ones lanes are NaN as doubles and stay all ones as floats.
    return _mm_blendv_ps (spread, close, nearlyEqual);
}

inline W digital (const Params& s, W x, W previous) noexcept
{
    const __m128 low = digitalHalf (lowDoubles (s.drive.v), lowDoubles (s.makeup.v), lowDoubles (previous.v),
                                    lowDoubles (x.v), _mm256_castps256_ps128 (s.makeup.v));
    const __m128 high = digitalHalf (highDoubles (s.drive.v), highDoubles (s.makeup.v), highDoubles (previous.v),
                                     highDoubles (x.v), _mm256_extractf128_ps (s.makeup.v, 1));
    return { _mm256_set_m128 (high, low) };
}

// lanecurves::digitalInside: both inputs inside the clip range.
inline W digitalInsideInDoubles (const Params& s, W x, W previous) noexcept
{
    const auto half = [&] (__m256d d, __m256d xs, __m256d ps) {
        const __m256d delta = _mm256_sub_pd (_mm256_mul_pd (d, xs), _mm256_mul_pd (d, ps));
        const __m256d negative = _mm256_cmp_pd (delta, _mm256_set1_pd (-1e-4), _CMP_LE_OS);
        return _mm_and_ps (_mm256_cvtpd_ps (negative), _mm_set1_ps (-0.0f));
    };
    const __m128 low = half (lowDoubles (s.drive.v), lowDoubles (x.v), lowDoubles (previous.v));
    const __m128 high = half (highDoubles (s.drive.v), highDoubles (x.v), highDoubles (previous.v));
    return { _mm256_set_m128 (high, low) };
}

// The same decision from the float products where it is certain. Both
// products lie inside +-0.999 here, so the float difference is within
// 4 x 2^-24 of the exact one the doubles round; a margin of 1e-6 around
// -1e-4 leaves every doubtful lane (and NaN) to the doubles.
inline W digitalInside (const Params& s, W x, W previous) noexcept
{
    const __m256 delta = _mm256_sub_ps (_mm256_mul_ps (s.drive.v, x.v), _mm256_mul_ps (s.drive.v, previous.v));
    const __m256 negative = _mm256_cmp_ps (delta, _mm256_set1_ps (-1e-4f - 1e-6f), _CMP_LE_OQ);
    const __m256 positive = _mm256_cmp_ps (delta, _mm256_set1_ps (-1e-4f + 1e-6f), _CMP_GT_OQ);
    if (__builtin_expect (_mm256_movemask_ps (_mm256_or_ps (negative, positive)) != 0xff, 0))
        return digitalInsideInDoubles (s, x, previous);
    return { _mm256_and_ps (negative, _mm256_set1_ps (-0.0f)) };
}

// Which lanes decide together in "Digital" (as curveIn does on one vector
// of the SSE form), and which lanes hold the last sample.
struct Grouping
{
    int first, last;
};
// Four samples of one pair in pairOf's order: pairRun takes samples k and
// k + 1 together (lanes 0-1 and 4-5), k + 2 and k + 3 (lanes 2-3 and 6-7).
inline constexpr Grouping kPairGroups { 0x33, 0xc0 };
// Two samples of all four lanes: curveRun takes each sample alone.
inline constexpr Grouping kSampleGroups { 0x0f, 0xf0 };

// "Digital" as curveIn on each group: the full quotient where any input of
// the group clips. The choice only shows for NaN, which the inside form
// turns to 0.
template <Grouping G>
[[gnu::noinline]] W digitalDecided (const Params& s, W xs, W ps) noexcept
{
    constexpr int other = 0xff & ~G.first;
    const M clips = (absOf (s.drive * xs) >= 0.999f) | (absOf (s.drive * ps) >= 0.999f);
    const int lanes = lanesOf (clips);
    if (lanes == 0)
        return digitalInside (s, xs, ps);
    if ((lanes & G.first) != 0 && (lanes & other) != 0)
        return digital (s, xs, ps);
    const W full = digital (s, xs, ps), inside = digitalInside (s, xs, ps);
    return (lanes & G.first) != 0 ? W { _mm256_blend_ps (inside.v, full.v, G.first) }
                                  : W { _mm256_blend_ps (inside.v, full.v, other) };
}

// The same, first tried on the inputs alone: the previous inputs are the
// inputs of the sample before, so with none of these clipping and the last
// sample before them not clipping either (`clipBefore`, which this updates
// for the next run of samples), every input is inside and the inside form's
// float decision applies wherever it is certain. Anything else takes the
// full decision above.
template <Grouping G>
[[gnu::always_inline]] inline W digitalQuick (const Params& s, W xs, W ps, bool& clipBefore) noexcept
{
    const __m256 dx = _mm256_mul_ps (s.drive.v, xs.v);
    const __m256 delta = _mm256_sub_ps (dx, _mm256_mul_ps (s.drive.v, ps.v));
    const __m256 clip = (__m256) (absOf (W { dx }) >= 0.999f).v;
    // The step's distance from the edge, t = delta + 1e-4, is certain
    // beyond 1e-6 as in digitalInside, and then its sign is the decision.
    const __m256 t = _mm256_add_ps (delta, _mm256_set1_ps (1e-4f));
    const __m256 far = _mm256_cmp_ps (absOf (W { t }).v, _mm256_set1_ps (1e-6f), _CMP_GT_OQ);
    const int sure = _mm256_movemask_ps (_mm256_andnot_ps (clip, far));
    if (__builtin_expect (sure == 0xff && ! clipBefore, 1))
        return { _mm256_and_ps (t, _mm256_set1_ps (-0.0f)) };
    clipBefore = (_mm256_movemask_ps (clip) & G.last) != 0;
    return digitalDecided<G> (s, xs, ps);
}

// shapeOf<kSolid> with the makeup applied after the select: each half's
// output is still clipped * m, the lower one's clipped first scaled by 0.4,
// for one product fewer. The halves are chosen by u's sign bit instead of
// u >= 0: they part only there for -0, where both halves give -0, and for
// NaN, where both give the same NaN (u is a product, so quiet already).
inline W solid (const Params& s, W x) noexcept
{
    const W u = s.drive * x;
    // VBLENDVPS written out: GCC 12 turns the intrinsic on a twice-used
    // mask into an integer comparison first.
    const auto bySign = [u] (W negative, W positive) {
        __m256 r;
        asm("vblendvps %3, %2, %1, %0"
            : "=x"(r)
            : "x"(positive.v), "x"(negative.v), "x"(u.v));
        return W { r };
    };
    const W clipped = softClip (bySign (2.5f * u, u));
    return bySign (0.4f * clipped, clipped) * s.makeup;
}

inline __m256 twoSamples (const Lanes* x) noexcept { return _mm256_loadu_ps (reinterpret_cast<const float*> (x)); }

// Lane pair `Pair` of four samples k..k+3 in eight lanes, from y0 = samples
// k, k + 1 and y1 = samples k + 2, k + 3: one in-lane shuffle leaves samples
// k and k + 2 in the low half, k + 1 and k + 3 in the high half. The curves
// work lane by lane; the order is undone on the way out.
template <int Pair>
inline W pairOf (__m256 y0, __m256 y1) noexcept
{
    return { _mm256_shuffle_ps (y0, y1, Pair == 0 ? _MM_SHUFFLE (1, 0, 1, 0) : _MM_SHUFFLE (3, 2, 3, 2)) };
}

// The residual of one curve on eight lanes; `before` gives the previous
// inputs, which only "Digital" reads.
template <int Type, Grouping G, class Before>
inline W curveOf (const Params& s, W xs, Before&& before, bool& clipBefore) noexcept
{
    if constexpr (Type == kDigital)
        return digitalQuick<G> (s, xs, before(), clipBefore);
    else if constexpr (Type == kSolid)
        return solid (s, xs) - xs;
    else
        return shapeOf<Type> (s, xs) - xs;
}

// One curve on lane pair `Pair`, four samples at a time.
template <int Type, int Pair>
struct QuadCurve
{
    Params s;
    bool clipBefore = true; // "Digital": not known for the first four

    explicit QuadCurve (const LaneCurveParams& p) noexcept : s (paramsOf (p)) {}

    // Samples k..k+3 in y0, y1 and the samples before each in p0, p1.
    W operator() (__m256 y0, __m256 y1, __m256 p0, __m256 p1) noexcept
    {
        return curveOf<Type, kPairGroups> (
            s, pairOf<Pair> (y0, y1), [=] { return pairOf<Pair> (p0, p1); }, clipBefore);
    }
};

// Both pairs' curves over the samples of `pairs` pairs, four at a time (the
// last two alone, with a copy of themselves in place of the next two). The
// two results, each in the order pairOf gives, make samples k, k + 1 whole
// with one in-lane shuffle and k + 2, k + 3 with another.
template <int Type0, int Type1>
void packRun (const LaneCurveParams* p, const Lanes* x, Lanes previousInput, Lanes* out, int pairs) noexcept
{
    QuadCurve<Type0, 0> first { p[0] };
    QuadCurve<Type1, 1> second { p[1] };
    const Lanes head[2] = { previousInput, x[0] };
    const auto quad = [&] (int q, bool whole) {
        const std::ptrdiff_t k = 4 * (std::ptrdiff_t) q;
        // The previous inputs' loads vanish unless a curve is "Digital".
        const __m256 y0 = twoSamples (x + k), p0 = twoSamples (q == 0 ? head : x + k - 1);
        const __m256 y1 = whole ? twoSamples (x + k + 2) : y0, p1 = whole ? twoSamples (x + k + 1) : p0;
        const W r0 = first (y0, y1, p0, p1), r1 = second (y0, y1, p0, p1);
        _mm256_storeu_ps (reinterpret_cast<float*> (out + k), _mm256_shuffle_ps (r0.v, r1.v, _MM_SHUFFLE (1, 0, 1, 0)));
        if (whole)
            _mm256_storeu_ps (reinterpret_cast<float*> (out + k + 2), _mm256_shuffle_ps (r0.v, r1.v, _MM_SHUFFLE (3, 2, 3, 2)));
    };
    const int quads = pairs / 2;
    for (int q = 0; q < quads; ++q)
        quad (q, true);
    if (pairs % 2 != 0)
        quad (quads, false);
}

// A pack whose pairs share a curve never runs pairwise.
template <int Index>
constexpr PackRun packEntry()
{
    constexpr int type0 = Index / kNumSaturationTypes, type1 = Index % kNumSaturationTypes;
    if constexpr (type0 == type1)
        return nullptr;
    else
        return &packRun<type0, type1>;
}

// One curve on all four lanes, two samples at a time (a last odd sample
// with a copy of itself in the high half).
template <int Type>
void wholeRun (const LaneCurveParams& p, const Lanes* x, Lanes previousInput, Lanes* out, int count) noexcept
{
    const Params s = paramsOf (p);
    const Lanes head[2] = { previousInput, x[0] };
    bool clipBefore = true; // "Digital": not known for the first two
    int k = 0;
    for (; k + 2 <= count; k += 2)
    {
        const __m256 y = twoSamples (x + k);
        const W r = curveOf<Type, kSampleGroups> (
            s, W { y }, [&] { return W { twoSamples (k == 0 ? head : x + k - 1) }; }, clipBefore);
        _mm256_storeu_ps (reinterpret_cast<float*> (out + k), r.v);
    }
    if (k < count)
    {
        const Lanes& before = k == 0 ? previousInput : x[k - 1];
        const W r = curveOf<Type, kSampleGroups> (
            s, W { both (x[k], x[k]) }, [&] { return W { both (before, before) }; }, clipBefore);
        _mm_storeu_ps (reinterpret_cast<float*> (out + k), _mm256_castps256_ps128 (r.v));
    }
}

template <std::size_t... Index>
constexpr std::array<PackRun, kNumSaturationTypes * kNumSaturationTypes> packTable (std::index_sequence<Index...>)
{
    return { packEntry<(int) Index>()... };
}

template <std::size_t... Type>
constexpr std::array<WholeRun, kNumSaturationTypes> wholeTable (std::index_sequence<Type...>)
{
    return { &wholeRun<(int) Type>... };
}
} // namespace

// Constant tables: no code of this unit runs before the form is chosen.
extern constinit const std::array<PackRun, kNumSaturationTypes* kNumSaturationTypes> kPackRuns =
    packTable (std::make_index_sequence<kNumSaturationTypes * kNumSaturationTypes>());
extern constinit const std::array<WholeRun, kNumSaturationTypes> kWholeRuns = wholeTable (std::make_index_sequence<kNumSaturationTypes>());

} // namespace veltrane::dsp::lanecurves::avx2

#endif
