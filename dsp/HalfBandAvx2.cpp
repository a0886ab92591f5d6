// The AVX2 form of the half-band stages, built with -mavx2 -ffp-contract=off
// and entered only through the tables below once the processor is known to
// support it. Nothing here may be inline code shared with other units (the
// linker could keep this unit's copy for every caller), so the lanes are
// handled with intrinsics and local functions only.

#if defined(__AVX2__)

#include "dsp/HalfBandWide.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

#include <cstddef>
#include <utility>

namespace veltrane::dsp::halfband::avx2
{
namespace
{

using Stage = BasicHalfBandStage<Lanes>;

// The lanes flushTiny turns to +0: |y| < kDenormalThreshold (NaN is not).
inline __m256 isTiny (__m256 y) noexcept
{
    const __m256 magnitude = _mm256_and_ps (y, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_cmp_ps (magnitude, _mm256_set1_ps (kDenormalThreshold), _CMP_LT_OQ);
}

inline __m128 isTiny (__m128 y) noexcept
{
    const __m128 magnitude = _mm_and_ps (y, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return _mm_cmplt_ps (magnitude, _mm_set1_ps (kDenormalThreshold));
}

inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }

// One stage's memories in registers: the first NB sections of path A beside
// those of path B (A in the low half), and path A's last section alone when
// it has one more.
template <int NA, int NB>
struct Paths
{
    static_assert (NA == NB || NA == NB + 1);
    __m256 c[NB > 0 ? NB : 1], x1[NB > 0 ? NB : 1], y1[NB > 0 ? NB : 1];
    __m128 ce, xe, ye;

    void load (const Stage& s) noexcept
    {
        for (int i = 0; i < NB; ++i)
        {
            c[i] = _mm256_set_m128 (_mm_set1_ps (s.pathB.coefs[i]), _mm_set1_ps (s.pathA.coefs[i]));
            x1[i] = _mm256_set_m128 (avx2::load (s.pathB.x1[i]), avx2::load (s.pathA.x1[i]));
            y1[i] = _mm256_set_m128 (avx2::load (s.pathB.y1[i]), avx2::load (s.pathA.y1[i]));
        }
        if constexpr (NA > NB)
        {
            ce = _mm_set1_ps (s.pathA.coefs[NB]);
            xe = avx2::load (s.pathA.x1[NB]);
            ye = avx2::load (s.pathA.y1[NB]);
        }
    }

    void storeTo (Stage& s) const noexcept
    {
        for (int i = 0; i < NB; ++i)
        {
            store (s.pathA.x1[i], _mm256_castps256_ps128 (x1[i]));
            store (s.pathB.x1[i], _mm256_extractf128_ps (x1[i], 1));
            store (s.pathA.y1[i], _mm256_castps256_ps128 (y1[i]));
            store (s.pathB.y1[i], _mm256_extractf128_ps (y1[i], 1));
        }
        if constexpr (NA > NB)
        {
            store (s.pathA.x1[NB], xe);
            store (s.pathA.y1[NB], ye);
        }
    }

    // Path A's input in the low half, path B's in the high half; returns
    // both outputs the same way. Each section: y = (v - y1) a + x1.
    // The memories are flushed as each section's would be, with one
    // predicted branch for all sections: a section passes its unflushed
    // value on, so the flush only ever changes the memories.
    __m256 process (__m256 v) noexcept
    {
        __m256 tiny = _mm256_setzero_ps();
        for (int i = 0; i < NB; ++i)
        {
            const __m256 y = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (v, y1[i]), c[i]), x1[i]);
            x1[i] = v;
            y1[i] = y;
            tiny = _mm256_or_ps (tiny, isTiny (y));
            v = y;
        }
        __m128 tinyExtra = _mm_setzero_ps();
        if constexpr (NA > NB)
        {
            const __m128 a = _mm256_castps256_ps128 (v);
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (a, ye), ce), xe);
            xe = a;
            ye = y;
            tinyExtra = isTiny (y);
            v = _mm256_insertf128_ps (v, y, 0);
        }
        if (__builtin_expect ((_mm256_movemask_ps (tiny) | _mm_movemask_ps (tinyExtra)) != 0, 0))
        {
            for (int i = 0; i < NB; ++i)
                y1[i] = _mm256_andnot_ps (isTiny (y1[i]), y1[i]);
            if constexpr (NA > NB)
                ye = _mm_andnot_ps (isTiny (ye), ye);
        }
        return v;
    }
};

template <int NA, int NB, int P>
void upStages (Stage* const* stages, const Lanes* const* in, Lanes* const* out, int length) noexcept
{
    Paths<NA, NB> paths[P];
    for (int p = 0; p < P; ++p)
        paths[p].load (*stages[p]);
    for (int j = 0; j < length; ++j)
        for (int p = 0; p < P; ++p)
        {
            const __m128 x = load (in[p][j]);
            const __m256 y = paths[p].process (_mm256_set_m128 (x, x));
            _mm256_storeu_ps (reinterpret_cast<float*> (out[p] + 2 * j), y); // A to 2j, B to 2j + 1
        }
    for (int p = 0; p < P; ++p)
        paths[p].storeTo (*stages[p]);
}

template <int NA, int NB, int P>
void downStages (Stage* const* stages, Lanes* const* buffers, int length) noexcept
{
    Paths<NA, NB> paths[P];
    for (int p = 0; p < P; ++p)
        paths[p].load (*stages[p]);
    const __m128 half = _mm_set1_ps (0.5f);
    for (int k = 0; k < length; ++k)
        for (int p = 0; p < P; ++p)
        {
            // Path A takes sample 2k + 1 and path B sample 2k.
            const __m256 pair = _mm256_loadu_ps (reinterpret_cast<const float*> (buffers[p] + 2 * k));
            const __m256 y = paths[p].process (_mm256_permute2f128_ps (pair, pair, 0x01));
            store (buffers[p][k], _mm_mul_ps (half, _mm_add_ps (_mm256_castps256_ps128 (y), _mm256_extractf128_ps (y, 1))));
        }
    for (int p = 0; p < P; ++p)
        paths[p].storeTo (*stages[p]);
}

template <int P, std::size_t... Count>
constexpr auto upTable (std::index_sequence<Count...>)
{
    return std::array<WideUpRun, sizeof...(Count)> { &upStages<(Count + 1) / 2, Count / 2, P>... };
}

template <int P, std::size_t... Count>
constexpr auto downTable (std::index_sequence<Count...>)
{
    return std::array<WideDownRun, sizeof...(Count)> { &downStages<(Count + 1) / 2, Count / 2, P>... };
}

using Counts = std::make_index_sequence<HalfBandCoefs::kMaxCoefs + 1>;

} // namespace

// Constant tables: no code of this unit runs before the form is chosen.
extern constinit const std::array<WideUpRun, HalfBandCoefs::kMaxCoefs + 1> kUpRuns[kMaxWideChains] = {
    upTable<1> (Counts()), upTable<2> (Counts()), upTable<3> (Counts())
};
extern constinit const std::array<WideDownRun, HalfBandCoefs::kMaxCoefs + 1> kDownRuns[kMaxWideChains] = {
    downTable<1> (Counts()), downTable<2> (Counts()), downTable<3> (Counts())
};

} // namespace veltrane::dsp::halfband::avx2

#endif
