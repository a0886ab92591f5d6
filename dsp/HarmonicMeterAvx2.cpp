// The AVX2 form of trackDetectorsSideBySide: the fundamentals of eight
// bands in one register, and the H2..H5 of two bands in each of the others,
// with the arithmetic of the four-lane form lane by lane. Built with -mavx2
// and entered only through the pointer below once the processor is known to
// support it; only intrinsics and local functions are used here.

#if defined(__AVX2__)

#include "dsp/HarmonicMeter.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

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
    // Not initialised: clear() zeroes the lanes with eight stores, where
    // an initialiser became a string store that cost more than the loop.
    float c1[8], c2[8], c3[8], s1[8], s2[8], energy[8];
    std::int32_t listens[8], decays[8];

    void clear() noexcept
    {
        const __m256 zero = _mm256_setzero_ps();
        for (float* v : { c1, c2, c3, s1, s2, energy, reinterpret_cast<float*> (listens), reinterpret_cast<float*> (decays) })
            _mm256_storeu_ps (v, zero);
    }

    void load (int lane, const HarmonicDetector& d, bool saturating) noexcept
    {
        c1[lane] = d.c1, c2[lane] = d.c2, c3[lane] = d.c3, s1[lane] = d.s1, s2[lane] = d.s2, energy[lane] = d.energy;
        listens[lane] = saturating && d.enabled ? -1 : 0;
        decays[lane] = -1;
    }

    void storeTo (int lane, HarmonicDetector& d) const noexcept
    {
        d.s1 = s1[lane], d.s2 = s2[lane], d.energy = energy[lane];
    }
};

struct Registers
{
    __m256 c1, c2, c3, s1, s2, energy, listens, decays;

    Registers() = default;
    explicit Registers (const Detectors& d) noexcept
        : c1 (_mm256_loadu_ps (d.c1)), c2 (_mm256_loadu_ps (d.c2)), c3 (_mm256_loadu_ps (d.c3)),
          s1 (_mm256_loadu_ps (d.s1)), s2 (_mm256_loadu_ps (d.s2)), energy (_mm256_loadu_ps (d.energy)),
          listens (_mm256_loadu_ps (reinterpret_cast<const float*> (d.listens))),
          decays (_mm256_loadu_ps (reinterpret_cast<const float*> (d.decays)))
    {
    }

    void storeTo (Detectors& d) const noexcept
    {
        _mm256_storeu_ps (d.s1, s1);
        _mm256_storeu_ps (d.s2, s2);
        _mm256_storeu_ps (d.energy, energy);
    }

    void step (__m256 in, __m256 decay, __m256 keep) noexcept
    {
        const __m256 e0 = _mm256_sub_ps (in, s2);
        const __m256 bp = _mm256_add_ps (_mm256_mul_ps (c1, s1), _mm256_mul_ps (c2, e0));
        const __m256 low = _mm256_add_ps (_mm256_add_ps (s2, _mm256_mul_ps (c2, s1)), _mm256_mul_ps (c3, e0));
        const __m256 n1 = flush (_mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), bp), s1));
        const __m256 n2 = flush (_mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.0f), low), s2));
        const __m256 out = _mm256_mul_ps (_mm256_set1_ps (0.1f), bp);
        s1 = pick (listens, n1, s1);
        s2 = pick (listens, n2, s2);
        const __m256 listening = _mm256_add_ps (_mm256_mul_ps (decay, energy), _mm256_mul_ps (_mm256_mul_ps (keep, out), out));
        energy = pick (listens, listening, pick (decays, _mm256_mul_ps (energy, decay), energy));
    }
};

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
    Registers fundamentals (fundamentalLanes);
    Registers harmonics[kDetectorLanes / 2];
    for (int q = 0; q < pairs; ++q)
        harmonics[q] = Registers (harmonicLanes[q]);
    const __m256 d = _mm256_set1_ps (decay), keep = _mm256_set1_ps (1.0f - decay);
    for (int i = 0; i < n; ++i)
    {
        fundamentals.step (_mm256_loadu_ps (referenceSums[i]), d, keep);
        for (int q = 0; q < pairs; ++q)
            harmonics[q].step (_mm256_set_m128 (_mm_set1_ps (harmonicSums[i][2 * q + 1]), _mm_set1_ps (harmonicSums[i][2 * q])),
                               d, keep);
    }
    fundamentals.storeTo (fundamentalLanes);
    for (int q = 0; q < pairs; ++q)
        harmonics[q].storeTo (harmonicLanes[q]);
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
