// The AVX-512 form of the paired curves: each curve on its pair of lanes for
// eight samples at once, in sixteen lanes, where the AVX2 form takes four.
// The curve bodies are the shared ones (shapeOf and softClip), instantiated
// here for a register type of this unit only. "Digital" (and the last pairs
// of a run that do not fill sixteen lanes) go to the AVX2 form, which this
// form includes. Built with -mavx512f -mavx512vl and entered only through the
// table below once the processor is known to support it.

#if defined(__AVX512F__) && defined(__AVX512VL__)

#include "dsp/LaneShaper.h"

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace veltrane::dsp::lanecurves
{
namespace avx2
{
extern const std::array<PackRun, kNumSaturationTypes * kNumSaturationTypes> kPackRuns;
} // namespace avx2

namespace avx512
{
namespace
{
// Sixteen lanes, and a comparison result over them (ordered, quiet: false
// for NaN, as the vector extensions' comparisons are).
struct W
{
    __m512 v;
};
struct M
{
    __mmask16 m;
};

inline W all (float a) noexcept { return { _mm512_set1_ps (a) }; }
inline W operator+ (W a, W b) noexcept { return { _mm512_add_ps (a.v, b.v) }; }
inline W operator- (W a, W b) noexcept { return { _mm512_sub_ps (a.v, b.v) }; }
inline W operator* (W a, W b) noexcept { return { _mm512_mul_ps (a.v, b.v) }; }
inline W operator/ (W a, W b) noexcept { return { _mm512_div_ps (a.v, b.v) }; }
inline W operator+ (float a, W b) noexcept { return all (a) + b; }
inline W operator+ (W a, float b) noexcept { return a + all (b); }
inline W operator- (float a, W b) noexcept { return all (a) - b; }
inline W operator- (W a, float b) noexcept { return a - all (b); }
inline W operator* (float a, W b) noexcept { return all (a) * b; }
inline M operator>= (W a, float b) noexcept { return { _mm512_cmp_ps_mask (a.v, _mm512_set1_ps (b), _CMP_GE_OQ) }; }
inline M operator<(W a, float b) noexcept { return { _mm512_cmp_ps_mask (a.v, _mm512_set1_ps (b), _CMP_LT_OQ) }; }
inline M operator> (W a, W b) noexcept { return { _mm512_cmp_ps_mask (a.v, b.v, _CMP_GT_OQ) }; }

// The Lanes helpers of Lanes.h, with the same results lane by lane.
inline W pick (M c, W a, W b) noexcept { return { _mm512_mask_blend_ps (c.m, b.v, a.v) }; }
inline W absOf (W a) noexcept
{
    return { _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (a.v), _mm512_set1_epi32 (0x7fffffff))) };
}
inline W clampOf (W a, float lo, float hi) noexcept
{
    return { _mm512_min_ps (_mm512_set1_ps (hi), _mm512_max_ps (_mm512_set1_ps (lo), a.v)) };
}
inline W floorOf (W a) noexcept
{
    const W t { _mm512_cvtepi32_ps (_mm512_cvttps_epi32 (a.v)) };
    const W down = pick (t > a, t - 1.0f, t);
    return pick (absOf (a) < 8388608.0f, down, a);
}

struct Params
{
    W drive, makeup, paramA, paramB;
};

inline __m512 everyBlock (const Lanes& v) noexcept
{
    return _mm512_broadcast_f32x4 (_mm_loadu_ps (reinterpret_cast<const float*> (&v)));
}

inline Params paramsOf (const LaneCurveParams& p) noexcept
{
    return { { everyBlock (p.drive) }, { everyBlock (p.makeup) }, { everyBlock (p.paramA) }, { everyBlock (p.paramB) } };
}

inline __m512 fourSamples (const Lanes* x) noexcept { return _mm512_loadu_ps (reinterpret_cast<const float*> (x)); }

// Lane pair `Pair` of samples k..k+7 from y0 = samples k..k+3 and y1 =
// k+4..k+7: block i of the result holds the pair of sample k + i, then that
// of k + 4 + i. The order is undone on the way out.
template <int Pair>
inline W pairOf (__m512 y0, __m512 y1) noexcept
{
    return { _mm512_shuffle_ps (y0, y1, Pair == 0 ? _MM_SHUFFLE (1, 0, 1, 0) : _MM_SHUFFLE (3, 2, 3, 2)) };
}

// Both pairs' curves over the samples of `pairs` pairs, eight samples at a
// time; the pairs left over go to the AVX2 form.
template <int Type0, int Type1>
void packRun (const LaneCurveParams* p, const Lanes* x, Lanes previousInput, Lanes* out, int pairs) noexcept
{
    static_assert (Type0 != kDigital && Type1 != kDigital);
    const Params first = paramsOf (p[0]), second = paramsOf (p[1]);
    const int octets = pairs / 4;
    for (int q = 0; q < octets; ++q)
    {
        const std::ptrdiff_t k = 8 * (std::ptrdiff_t) q;
        const __m512 y0 = fourSamples (x + k), y1 = fourSamples (x + k + 4);
        const W xs0 = pairOf<0> (y0, y1), xs1 = pairOf<1> (y0, y1);
        const W r0 = shapeOf<Type0> (first, xs0) - xs0;
        const W r1 = shapeOf<Type1> (second, xs1) - xs1;
        _mm512_storeu_ps (reinterpret_cast<float*> (out + k), _mm512_shuffle_ps (r0.v, r1.v, _MM_SHUFFLE (1, 0, 1, 0)));
        _mm512_storeu_ps (reinterpret_cast<float*> (out + k + 4), _mm512_shuffle_ps (r0.v, r1.v, _MM_SHUFFLE (3, 2, 3, 2)));
    }
    const int done = 4 * octets;
    if (done < pairs)
    {
        const std::ptrdiff_t k = 2 * (std::ptrdiff_t) done;
        avx2::kPackRuns[Type0 * kNumSaturationTypes + Type1](p, x + k, k == 0 ? previousInput : x[k - 1], out + k,
                                                             pairs - done);
    }
}

// Every pair the AVX2 form takes: "Digital" on either side. Its quick float
// decision in sixteen lanes, with eight samples handed to the AVX2 form
// wherever it is not certain, measured 0.95 (old/new, five saturating bands
// at 16x): each hand-over starts that form's run with a full decision.
template <int Index>
void viaAvx2 (const LaneCurveParams* p, const Lanes* x, Lanes previousInput, Lanes* out, int pairs) noexcept
{
    avx2::kPackRuns[Index](p, x, previousInput, out, pairs);
}

// A pack whose pairs share a curve never runs pairwise.
template <int Index>
constexpr PackRun packEntry()
{
    constexpr int type0 = Index / kNumSaturationTypes, type1 = Index % kNumSaturationTypes;
    if constexpr (type0 == type1)
        return nullptr;
    else if constexpr (type0 == kDigital || type1 == kDigital)
        return &viaAvx2<Index>;
    else
        return &packRun<type0, type1>;
}

template <std::size_t... Index>
constexpr std::array<PackRun, kNumSaturationTypes * kNumSaturationTypes> packTable (std::index_sequence<Index...>)
{
    return { packEntry<(int) Index>()... };
}
} // namespace

extern constinit const std::array<PackRun, kNumSaturationTypes* kNumSaturationTypes> kPackRuns =
    packTable (std::make_index_sequence<kNumSaturationTypes * kNumSaturationTypes>());

} // namespace avx512
} // namespace veltrane::dsp::lanecurves

#endif
