// The AVX2 form of the paired curves (LaneShapers' pairwise path): one curve
// on its pair of lanes for four samples at once, in eight lanes, where the
// SSE form takes two. The curve bodies are the shared ones (shapeOf and
// softClip), instantiated here for a register type of this unit only, so no
// inline code is shared with other units; built with -mavx2 and entered only
// through the table below once the processor is known to support it.

#if defined(__AVX2__)

#include "dsp/LaneShaper.h"

#include <immintrin.h>

#include <array>
#include <utility>

namespace veltrane::dsp::lanecurves::avx2
{
namespace
{
// Eight lanes, and a comparison result over them.
struct W
{
    __m256 v;
};
struct M
{
    __m256 v;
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
inline W operator* (W a, float b) noexcept { return a * all (b); }
inline M operator>= (W a, float b) noexcept { return { _mm256_cmp_ps (a.v, _mm256_set1_ps (b), _CMP_GE_OS) }; }
inline M operator<(W a, float b) noexcept { return { _mm256_cmp_ps (a.v, _mm256_set1_ps (b), _CMP_LT_OS) }; }
inline M operator> (W a, W b) noexcept { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OS) }; }
inline M operator| (M a, M b) noexcept { return { _mm256_or_ps (a.v, b.v) }; }

// The Lanes helpers of Lanes.h, with the same results lane by lane.
inline W pick (M c, W a, W b) noexcept { return { _mm256_blendv_ps (b.v, a.v, c.v) }; }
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

// lanecurves::digital: the anti-aliased clip residual in double precision.
inline __m256d lowDoubles (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_castps256_ps128 (v)); }
inline __m256d highDoubles (__m256 v) noexcept { return _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)); }

inline __m128 digitalHalf (__m256d d, __m256d m, __m256d u0x, __m256d u1x, __m128 makeup) noexcept
{
    const __m256d u0 = _mm256_mul_pd (d, u0x), u1 = _mm256_mul_pd (d, u1x);
    const __m256d delta = _mm256_sub_pd (u1, u0);
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0), half = _mm256_set1_pd (0.5);
    const auto magnitude = [&] (__m256d u) {
        return _mm256_blendv_pd (u, _mm256_sub_pd (zero, u), _mm256_cmp_pd (u, zero, _CMP_LT_OS));
    };
    const auto over = [&] (__m256d mag) {
        const __m256d o = _mm256_sub_pd (mag, one);
        return _mm256_blendv_pd (zero, o, _mm256_cmp_pd (o, zero, _CMP_GT_OS));
    };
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

// One curve on the lane pair `Pair` of four samples at a time: the low half
// holds samples 4q and 4q + 1, the high half 4q + 2 and 4q + 3, each half
// exactly what pairRun computes for its two samples.
// With `first` (lanes 0-1, as pair 0's run wrote them), lanes 2-3 take
// this run's results and out[k] is the whole residual of sample k: the
// results go straight to their samples instead of through a second pass.
template <int Type, int Pair, bool Merged>
void quadRun (const LaneCurveParams& p, const Lanes* x, Lanes previousInput, const Lanes* first, Lanes* out,
              int pairs) noexcept
{
    constexpr int a = 2 * Pair, b = 2 * Pair + 1;
    const Params s { { both (p.drive, p.drive) }, { both (p.makeup, p.makeup) }, { both (p.paramA, p.paramA) }, { both (p.paramB, p.paramB) } };
    for (int j = 0; j < pairs; j += 2)
    {
        // The last pair alone evaluates a copy of itself in the high half.
        const int k0 = 2 * j, k1 = j + 1 < pairs ? 2 * j + 2 : 2 * j;
        const auto inputs = [&] (int k) { return __builtin_shufflevector (x[k], x[k + 1], a, b, a + 4, b + 4); };
        const auto befores = [&] (int k) {
            const Lanes before = k == 0 ? previousInput : x[k - 1];
            return __builtin_shufflevector (before, x[k], a, b, a + 4, b + 4);
        };
        const W xs { both (inputs (k0), inputs (k1)) };
        const W ps { both (befores (k0), befores (k1)) };
        W r;
        if constexpr (Type == kDigital)
        {
            // As curveIn, pair of samples by pair of samples: the full
            // quotient where either input of the pair clips.
            const M clips = (absOf (s.drive * xs) >= 0.999f) | (absOf (s.drive * ps) >= 0.999f);
            const int lanes = _mm256_movemask_ps (clips.v);
            if (lanes == 0)
                r = digitalInside (s, xs, ps);
            else if ((lanes & 0x0f) != 0 && (lanes & 0xf0) != 0)
                r = digital (s, xs, ps);
            else
            {
                const W full = digital (s, xs, ps), inside = digitalInside (s, xs, ps);
                r = (lanes & 0x0f) != 0 ? W { _mm256_blend_ps (inside.v, full.v, 0x0f) }
                                        : W { _mm256_blend_ps (inside.v, full.v, 0xf0) };
            }
        }
        else
            r = shapeOf<Type> (s, xs) - xs;
        if constexpr (Merged)
        {
            // Each half: pair 0's two samples beside this run's two.
            const __m256 f = j + 1 < pairs ? _mm256_loadu_ps (reinterpret_cast<const float*> (first + j))
                                           : _mm256_castps128_ps256 (_mm_loadu_ps (reinterpret_cast<const float*> (first + j)));
            const __m256 even = _mm256_shuffle_ps (f, r.v, _MM_SHUFFLE (1, 0, 1, 0)); // samples 2j, 2j + 2
            const __m256 odd = _mm256_shuffle_ps (f, r.v, _MM_SHUFFLE (3, 2, 3, 2));  // samples 2j + 1, 2j + 3
            _mm256_storeu_ps (reinterpret_cast<float*> (out + 2 * j), _mm256_permute2f128_ps (even, odd, 0x20));
            if (j + 1 < pairs)
                _mm256_storeu_ps (reinterpret_cast<float*> (out + 2 * j + 2), _mm256_permute2f128_ps (even, odd, 0x31));
        }
        else
        {
            _mm_storeu_ps (reinterpret_cast<float*> (out + j), _mm256_castps256_ps128 (r.v));
            if (j + 1 < pairs)
                _mm_storeu_ps (reinterpret_cast<float*> (out + j + 1), _mm256_extractf128_ps (r.v, 1));
        }
    }
}

template <int Type>
void firstPairRun (const LaneCurveParams& p, const Lanes* x, Lanes previousInput, Lanes* out, int pairs) noexcept
{
    quadRun<Type, 0, false> (p, x, previousInput, nullptr, out, pairs);
}

template <int Type>
void mergedSecondPairRun (const LaneCurveParams& p, const Lanes* x, Lanes previousInput, const Lanes* first,
                          Lanes* out, int pairs) noexcept
{
    quadRun<Type, 1, true> (p, x, previousInput, first, out, pairs);
}

template <std::size_t... Type>
constexpr std::array<PairRun, kNumSaturationTypes> firstTable (std::index_sequence<Type...>)
{
    return { &firstPairRun<(int) Type>... };
}

template <std::size_t... Type>
constexpr std::array<MergedPairRun, kNumSaturationTypes> mergedTable (std::index_sequence<Type...>)
{
    return { &mergedSecondPairRun<(int) Type>... };
}
} // namespace

// Constant tables: no code of this unit runs before the form is chosen.
extern constinit const std::array<PairRun, kNumSaturationTypes> kFirstQuadRuns = firstTable (std::make_index_sequence<kNumSaturationTypes>());
extern constinit const std::array<MergedPairRun, kNumSaturationTypes> kMergedQuadRuns = mergedTable (std::make_index_sequence<kNumSaturationTypes>());

} // namespace veltrane::dsp::lanecurves::avx2

#endif
