// The AVX2 form of trackDetectorsSideBySide: the fundamentals of eight
// bands in one register, and the H2..H5 of two bands in each of the others,
// with the arithmetic of the four-lane form lane by lane. Built with -mavx2
// and entered only through the pointer below once the processor is known to
// support it; only intrinsics and local functions are used here.

#if defined(__AVX2__)

#include "dsp/HarmonicMeter.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <initializer_list>

namespace veltrane::dsp::meter::avx2
{
namespace
{
inline __m256 flush (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (kDenormalThreshold), _CMP_LT_OQ), v);
}

inline __m256 pick (__m256 mask, __m256 a, __m256 b) noexcept { return _mm256_blendv_ps (b, a, mask); }

// Eight detector lanes: the steps of DetectorLanes::step in HarmonicMeter.cpp.
struct Detectors
{
    // Not initialised: clear() sets the lanes with vector stores, where an
    // initialiser became a string store that cost more than the loop.
    float c1[8], c2[8], c3[8], s1[8], s2[8], energy[8];
    std::int32_t listens[8], deaf[8]; // deaf: all ones where the lane does not listen

    void clear() noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        for (float* v : { c1, c2, c3, s1, s2, energy, reinterpret_cast<float*> (listens) })
            _mm256_storeu_ps (v, zero);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (deaf), _mm256_set1_epi32 (-1));
    }

    void load (int lane, const HarmonicDetector& d, bool saturating) noexcept
    {
        c1[lane] = d.c1, c2[lane] = d.c2, c3[lane] = d.c3, s1[lane] = d.s1, s2[lane] = d.s2, energy[lane] = d.energy;
        listens[lane] = saturating && d.enabled ? -1 : 0;
        deaf[lane] = ~listens[lane];
    }

    void storeTo (int lane, HarmonicDetector& d) const noexcept
    {
        d.s1 = s1[lane], d.s2 = s2[lane], d.energy = energy[lane];
    }
};

// The magnitude keys of the half-band form: a float's bits shifted left by
// one order as unsigned integers by magnitude, NaN above every number.
inline __m256i keyOf (__m256 v) noexcept { return _mm256_slli_epi32 (_mm256_castps_si256 (v), 1); }

inline bool anyTiny (__m256i least) noexcept
{
    const __m256i limit = _mm256_set1_epi32 (static_cast<int> ((std::bit_cast<std::uint32_t> (kDenormalThreshold) << 1) - 1));
    return __builtin_expect (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_min_epu32 (least, limit), least)) != 0, 0);
}

// The memories of one set of eight lanes in registers; the coefficients and
// masks stay in memory, so that every memory of every set fits the sixteen
// registers and no recursion goes through memory.
struct Registers
{
    const Detectors* d;
    __m256 s1, s2, energy;

    Registers() = default;
    explicit Registers (const Detectors& from) noexcept
        : d (&from), s1 (_mm256_loadu_ps (from.s1)), s2 (_mm256_loadu_ps (from.s2)), energy (_mm256_loadu_ps (from.energy))
    {
    }

    void storeTo (Detectors& to) const noexcept
    {
        _mm256_storeu_ps (to.s1, s1);
        _mm256_storeu_ps (to.s2, s2);
        _mm256_storeu_ps (to.energy, energy);
    }

    // The step with the flush of the memories left out: a listening lane
    // takes its new memories as they are and `least` learns their
    // magnitudes; a lane that does not listen keeps its own, which never
    // count. A lane of no band decays too, but it is never read.
    void step (__m256 in, __m256 decay, __m256 keep, __m256i& least) noexcept
    {
        const __m256 c1 = _mm256_loadu_ps (d->c1), c2 = _mm256_loadu_ps (d->c2), c3 = _mm256_loadu_ps (d->c3);
        const __m256 listens = _mm256_loadu_ps (reinterpret_cast<const float*> (d->listens));
        const __m256 e0 = _mm256_sub_ps (in, s2);
        const __m256 bp = _mm256_add_ps (_mm256_mul_ps (c1, s1), _mm256_mul_ps (c2, e0));
        const __m256 low = _mm256_add_ps (_mm256_add_ps (s2, _mm256_mul_ps (c2, s1)), _mm256_mul_ps (c3, e0));
        const __m256 n1 = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), bp), s1);
        const __m256 n2 = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), low), s2);
        const __m256 out = _mm256_mul_ps (_mm256_set1_ps (0.1f), bp);
        const __m256i deaf = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (d->deaf));
        least = _mm256_min_epu32 (least, _mm256_or_si256 (_mm256_min_epu32 (keyOf (n1), keyOf (n2)), deaf));
        s1 = pick (listens, n1, s1);
        s2 = pick (listens, n2, s2);
        const __m256 listening = _mm256_add_ps (_mm256_mul_ps (decay, energy), _mm256_mul_ps (_mm256_mul_ps (keep, out), out));
        energy = pick (listens, listening, _mm256_mul_ps (energy, decay));
    }

    // The flush of the listening lanes' new memories (a no-op on those that
    // are not tiny); a deaf lane keeps its memories exactly.
    void flush() noexcept
    {
        const __m256 listens = _mm256_loadu_ps (reinterpret_cast<const float*> (d->listens));
        s1 = pick (listens, avx2::flush (s1), s1);
        s2 = pick (listens, avx2::flush (s2), s2);
    }
};

// The fundamentals and `Pairs` sets of harmonics, all in one loop.
template <int Pairs>
void runDetectors (const Detectors& fundamentalLanes, Detectors* harmonicLanes,
                   const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes], int n,
                   float decay, Detectors& fundamentalsOut) noexcept
{
    Registers f (fundamentalLanes);
    Registers h[Pairs > 0 ? Pairs : 1];
#pragma GCC unroll 4
    for (int q = 0; q < Pairs; ++q)
        h[q] = Registers (harmonicLanes[q]);
    const __m256 d = _mm256_set1_ps (decay), keep = _mm256_set1_ps (1.0f - decay);
    for (int i = 0; i < n; ++i)
    {
        __m256i least = _mm256_set1_epi32 (-1);
        f.step (_mm256_loadu_ps (referenceSums[i]), d, keep, least);
#pragma GCC unroll 4
        for (int q = 0; q < Pairs; ++q)
            h[q].step (_mm256_set_m128 (_mm_set1_ps (harmonicSums[i][2 * q + 1]), _mm_set1_ps (harmonicSums[i][2 * q])),
                       d, keep, least);
        if (anyTiny (least))
        {
            f.flush();
#pragma GCC unroll 4
            for (int q = 0; q < Pairs; ++q)
                h[q].flush();
        }
    }
    f.storeTo (fundamentalsOut);
#pragma GCC unroll 4
    for (int q = 0; q < Pairs; ++q)
        h[q].storeTo (harmonicLanes[q]);
}

void trackDetectors (BandMeter* const* meters, const bool* saturating, int count,
                     const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes], int n,
                     float decay) noexcept
{
    static_assert (kDetectorLanes == 8);
    const int pairs = (count + 1) / 2;
    Detectors fundamentalLanes, harmonicLanes[kDetectorLanes / 2];
    fundamentalLanes.clear();
    for (int q = 0; q < pairs; ++q)
        harmonicLanes[q].clear();
    for (int k = 0; k < count; ++k)
    {
        fundamentalLanes.load (k, meters[k]->detectors[0], saturating[k]);
        for (int h = 0; h < 4; ++h)
            harmonicLanes[k / 2].load (4 * (k % 2) + h, meters[k]->detectors[h + 1], saturating[k]);
    }
    switch (pairs)
    {
        case 0: runDetectors<0> (fundamentalLanes, harmonicLanes, referenceSums, harmonicSums, n, decay, fundamentalLanes); break;
        case 1: runDetectors<1> (fundamentalLanes, harmonicLanes, referenceSums, harmonicSums, n, decay, fundamentalLanes); break;
        case 2: runDetectors<2> (fundamentalLanes, harmonicLanes, referenceSums, harmonicSums, n, decay, fundamentalLanes); break;
        case 3: runDetectors<3> (fundamentalLanes, harmonicLanes, referenceSums, harmonicSums, n, decay, fundamentalLanes); break;
        default: runDetectors<4> (fundamentalLanes, harmonicLanes, referenceSums, harmonicSums, n, decay, fundamentalLanes); break;
    }
    for (int k = 0; k < count; ++k)
    {
        fundamentalLanes.storeTo (k, meters[k]->detectors[0]);
        for (int h = 0; h < 4; ++h)
            harmonicLanes[k / 2].storeTo (4 * (k % 2) + h, meters[k]->detectors[h + 1]);
    }
}
} // namespace

// A constant: no code of this unit runs before the form is chosen.
extern constinit const WideDetectorRun kTrackDetectors = &trackDetectors;

} // namespace veltrane::dsp::meter::avx2

#endif
