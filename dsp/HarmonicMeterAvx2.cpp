// The AVX2 form of trackDetectorsSideBySide: the fundamentals of eight
// bands in one register, and the H2..H5 of two bands in each of the others,
// with the arithmetic of the four-lane form lane by lane; the detectors are
// gathered from and scattered to their structs by 16-byte rows. Built with -mavx2
// and entered only through the pointer below once the processor is known to
// support it; only intrinsics and local functions are used here.

#if defined(__AVX2__)

#include "dsp/HarmonicMeter.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

namespace veltrane::dsp::meter::avx2
{
namespace
{
// A detector is read as the rows [c1 c2 c3 s1] and [s1 s2 energy enabled],
// and written back as the second.
static_assert (offsetof (HarmonicDetector, c2) == 4 && offsetof (HarmonicDetector, c3) == 8
               && offsetof (HarmonicDetector, s1) == 12 && offsetof (HarmonicDetector, s2) == 16
               && offsetof (HarmonicDetector, energy) == 20);

inline __m256 flush (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (kDenormalThreshold), _CMP_LT_OQ), v);
}

inline __m256 pick (__m256 mask, __m256 a, __m256 b) noexcept { return _mm256_blendv_ps (b, a, mask); }

// The magnitude keys of the half-band form: a float's bits shifted left by
// one order as unsigned integers by magnitude, NaN above every number.
inline __m256i keyOf (__m256 v) noexcept
{
    const __m256i bits = _mm256_castps_si256 (v);
    return _mm256_add_epi32 (bits, bits);
}

inline bool anyTiny (__m256i least) noexcept
{
    const __m256i limit = _mm256_set1_epi32 (static_cast<int> ((std::bit_cast<std::uint32_t> (kDenormalThreshold) << 1) - 1));
    return __builtin_expect (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_min_epu32 (least, limit), least)) != 0, 0);
}

// Two 16-byte rows, of lanes j and j + 4.
inline __m256 rows (const float* low, const float* high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (low)), _mm_loadu_ps (high), 1);
}

inline __m256 laneMask (unsigned bits) noexcept
{
    const __m256i bit = _mm256_setr_epi32 (1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (_mm256_set1_epi32 (static_cast<int> (bits)), bit), bit));
}

// What the steps read of one set of eight detectors; kept in memory and
// read as operands, so that the memories of every set stay in registers.
struct Coefficients
{
    __m256 c1, c2, c3, listens;
};

// Eight detectors in one register set, read from their structs as the rows
// [c1 c2 c3 s1] and [s1 s2 energy enabled] and written back as the second
// (`enabled` and its padding as they were read).
struct Set
{
    const HarmonicDetector* lanes[8];
    __m256 s1, s2, energy, enabledWord;
    __m256 s1Read, s2Read;

    // `saturating`: bit j is set where the band of lane j saturates.
    void read (unsigned saturating, Coefficients& k) noexcept
    {
        const HarmonicDetector* const* d = lanes;
        const __m256 a0 = rows (&d[0]->c1, &d[4]->c1), a1 = rows (&d[1]->c1, &d[5]->c1);
        const __m256 a2 = rows (&d[2]->c1, &d[6]->c1), a3 = rows (&d[3]->c1, &d[7]->c1);
        const __m256 t0 = _mm256_unpacklo_ps (a0, a1), t1 = _mm256_unpackhi_ps (a0, a1);
        const __m256 t2 = _mm256_unpacklo_ps (a2, a3), t3 = _mm256_unpackhi_ps (a2, a3);
        k.c1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        k.c2 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        k.c3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 b0 = rows (&d[0]->s1, &d[4]->s1), b1 = rows (&d[1]->s1, &d[5]->s1);
        const __m256 b2 = rows (&d[2]->s1, &d[6]->s1), b3 = rows (&d[3]->s1, &d[7]->s1);
        const __m256 u0 = _mm256_unpacklo_ps (b0, b1), u1 = _mm256_unpackhi_ps (b0, b1);
        const __m256 u2 = _mm256_unpacklo_ps (b2, b3), u3 = _mm256_unpackhi_ps (b2, b3);
        s1 = s1Read = _mm256_shuffle_ps (u0, u2, _MM_SHUFFLE (1, 0, 1, 0));
        s2 = s2Read = _mm256_shuffle_ps (u0, u2, _MM_SHUFFLE (3, 2, 3, 2));
        energy = _mm256_shuffle_ps (u1, u3, _MM_SHUFFLE (1, 0, 1, 0));
        enabledWord = _mm256_shuffle_ps (u1, u3, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256i off = _mm256_cmpeq_epi32 (_mm256_and_si256 (_mm256_castps_si256 (enabledWord), _mm256_set1_epi32 (0xff)),
                                                _mm256_setzero_si256());
        const __m256i sat = _mm256_castps_si256 (laneMask (saturating));
        k.listens = _mm256_castsi256_ps (_mm256_andnot_si256 (off, sat));
        // A lane that does not listen runs on its own, its memories put back
        // before the write: with no coefficients and memories of 1 they stay
        // +-1 (or NaN), never tiny.
        k.c1 = _mm256_and_ps (k.c1, k.listens);
        k.c2 = _mm256_and_ps (k.c2, k.listens);
        k.c3 = _mm256_and_ps (k.c3, k.listens);
        s1 = pick (k.listens, s1, _mm256_set1_ps (1.0f));
        s2 = pick (k.listens, s2, _mm256_set1_ps (1.0f));
    }

    void write (const Coefficients& k) const noexcept
    {
        const __m256 m1 = pick (k.listens, s1, s1Read), m2 = pick (k.listens, s2, s2Read);
        const __m256 t0 = _mm256_unpacklo_ps (m1, m2), t1 = _mm256_unpackhi_ps (m1, m2);
        const __m256 t2 = _mm256_unpacklo_ps (energy, enabledWord), t3 = _mm256_unpackhi_ps (energy, enabledWord);
        const auto store = [this] (int j, __m256 r) {
            _mm_storeu_ps (const_cast<float*> (&lanes[j]->s1), _mm256_castps256_ps128 (r));
            _mm_storeu_ps (const_cast<float*> (&lanes[j + 4]->s1), _mm256_extractf128_ps (r, 1));
        };
        store (0, _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)));
        store (1, _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2)));
        store (2, _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)));
        store (3, _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2)));
    }
};

// What the loop reads as operands.
template <int Sets>
struct Constants
{
    Coefficients k[Sets];
    __m256 decay, keep, tenth;
};

// The fundamentals and `Pairs` sets of harmonics in one loop, each stage of
// HarmonicDetector::step across every set before the next. Every lane takes
// its new memories, their flush left out until `least`, which learns their
// magnitudes, finds one tiny. 2 x bp is bp + bp, the same exact doubling.
template <int Pairs, bool Lone>
void run (Set* sets, const Constants<Pairs + 1>& constants, const float (*referenceSums)[kDetectorLanes],
          const float (*harmonicSums)[kDetectorLanes], int n, int lone) noexcept
{
    constexpr int kSets = Pairs + 1;
    __m256 s1[kSets], s2[kSets], energy[kSets];
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
        s1[q] = sets[q].s1, s2[q] = sets[q].s2, energy[q] = sets[q].energy;
    for (int i = 0; i < n; ++i)
    {
        const Constants<kSets>* c = &constants;
        __m256 e0[kSets], bp[kSets], low[kSets];
        const __m256 references = _mm256_loadu_ps (referenceSums[i]);
        if constexpr (Lone)
            e0[0] = _mm256_sub_ps (_mm256_blend_ps (references, _mm256_broadcast_ss (harmonicSums[i] + lone), 0xf0), s2[0]);
        else
            e0[0] = _mm256_sub_ps (references, s2[0]);
#pragma GCC unroll 4
        for (int q = 1; q < kSets; ++q)
            e0[q] = _mm256_sub_ps (_mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (harmonicSums[i] + 2 * (q - 1)))), s2[q]);
#pragma GCC unroll 5
        for (int q = 0; q < kSets; ++q)
        {
            bp[q] = _mm256_add_ps (_mm256_mul_ps (c->k[q].c1, s1[q]), _mm256_mul_ps (c->k[q].c2, e0[q]));
            low[q] = _mm256_add_ps (_mm256_add_ps (s2[q], _mm256_mul_ps (c->k[q].c2, s1[q])), _mm256_mul_ps (c->k[q].c3, e0[q]));
        }
        __m256i least = _mm256_set1_epi32 (-1);
#pragma GCC unroll 5
        for (int q = 0; q < kSets; ++q)
        {
            s1[q] = _mm256_sub_ps (_mm256_add_ps (bp[q], bp[q]), s1[q]);
            s2[q] = _mm256_sub_ps (_mm256_add_ps (low[q], low[q]), s2[q]);
        }
#pragma GCC unroll 5
        for (int q = 0; q < kSets; ++q)
            least = _mm256_min_epu32 (least, _mm256_min_epu32 (keyOf (s1[q]), keyOf (s2[q])));
#pragma GCC unroll 5
        for (int q = 0; q < kSets; ++q)
        {
            const __m256 out = _mm256_mul_ps (c->tenth, bp[q]);
            // energy * decay for a lane that only decays, the product a listening lane starts from
            const __m256 decayed = _mm256_mul_ps (c->decay, energy[q]);
            energy[q] = pick (c->k[q].listens, _mm256_add_ps (decayed, _mm256_mul_ps (_mm256_mul_ps (c->keep, out), out)), decayed);
        }
        if (anyTiny (least))
        {
#pragma GCC unroll 5
            for (int q = 0; q < kSets; ++q)
                s1[q] = flush (s1[q]), s2[q] = flush (s2[q]);
        }
    }
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
        sets[q].s1 = s1[q], sets[q].s2 = s2[q], sets[q].energy = energy[q];
}

// With every listening memory at +0 and every input of the run at +0, each
// sample repeats the first one's operands, so if that step leaves the
// memories at +0 (after the flush) all steps compute the same values: only
// the energies move, each sample adding the same (keep x out) x out. Returns
// false, having changed nothing, where that does not hold.
template <int Pairs>
bool runSilent (Set* sets, const Constants<Pairs + 1>& c, const float (*referenceSums)[kDetectorLanes],
                const float (*harmonicSums)[kDetectorLanes], int n, unsigned used) noexcept
{
    constexpr int kSets = Pairs + 1;
    const __m256i zero = _mm256_setzero_si256();
    __m256 heard[kSets];
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
    {
        const __m256 s1 = sets[q].s1, s2 = sets[q].s2;
        const __m256i listens = _mm256_castps_si256 (c.k[q].listens);
        if (! _mm256_testz_si256 (_mm256_castps_si256 (_mm256_or_ps (s1, s2)), listens))
            return false;
        const __m256 e0 = _mm256_sub_ps (_mm256_setzero_ps(), s2);
        const __m256 bp = _mm256_add_ps (_mm256_mul_ps (c.k[q].c1, s1), _mm256_mul_ps (c.k[q].c2, e0));
        const __m256 low = _mm256_add_ps (_mm256_add_ps (s2, _mm256_mul_ps (c.k[q].c2, s1)), _mm256_mul_ps (c.k[q].c3, e0));
        const __m256 n1 = flush (_mm256_sub_ps (_mm256_add_ps (bp, bp), s1));
        const __m256 n2 = flush (_mm256_sub_ps (_mm256_add_ps (low, low), s2));
        if (! _mm256_testz_si256 (_mm256_castps_si256 (_mm256_or_ps (n1, n2)), listens))
            return false;
        const __m256 out = _mm256_mul_ps (c.tenth, bp);
        heard[q] = _mm256_mul_ps (_mm256_mul_ps (c.keep, out), out);
    }
    const __m256i lanes = _mm256_castps_si256 (laneMask (used));
    __m256i inputs = zero;
    for (int i = 0; i < n; ++i)
        inputs = _mm256_or_si256 (inputs, _mm256_or_si256 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (referenceSums[i])),
                                                           _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (harmonicSums[i]))));
    if (! _mm256_testz_si256 (inputs, lanes))
        return false;
    __m256 energy[kSets];
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
        energy[q] = sets[q].energy;
    for (int i = 0; i < n; ++i)
#pragma GCC unroll 5
        for (int q = 0; q < kSets; ++q)
        {
            const __m256 decayed = _mm256_mul_ps (c.decay, energy[q]);
            energy[q] = pick (c.k[q].listens, _mm256_add_ps (decayed, heard[q]), decayed);
        }
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
        sets[q].energy = energy[q];
    return true;
}

// Lane j of the fundamentals is band j; lane 2h + j of harmonic set q is
// H(h + 2) of band 2q + j, so that the input of a set is its two bands' sums
// broadcast. Where `Lone`, the last of an odd count of at most three bands
// has its H2..H5 in lanes 4 to 7 of the fundamentals, which saves a set.
// Lanes of no band read and write a spare meter.
template <int Pairs, bool Lone = false>
void track (const HarmonicDetector* const* bands, unsigned saturating, unsigned used,
            const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes], int n,
            float decay) noexcept
{
    constexpr int kSets = Pairs + 1;
    const int lone = std::bit_width (used) - 1;
    Set sets[kSets];
    Constants<kSets> constants;
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j)
        sets[0].lanes[j] = Lone && j >= 4 ? &bands[lone][j - 3] : &bands[j][0];
#pragma GCC unroll 4
    for (int q = 0; q < Pairs; ++q)
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            sets[1 + q].lanes[j] = &bands[2 * q + (j & 1)][1 + j / 2];
    unsigned fundamentals = saturating;
    if constexpr (Lone)
        fundamentals = (saturating & 0x0fu) | ((saturating >> lone) & 1u ? 0xf0u : 0u);
    sets[0].read (fundamentals, constants.k[0]);
#pragma GCC unroll 4
    for (int q = 0; q < Pairs; ++q)
    {
        const unsigned pair = saturating >> (2 * q);
        sets[1 + q].read (((pair & 1u) ? 0x55u : 0u) | ((pair & 2u) ? 0xaau : 0u), constants.k[1 + q]);
    }
    constants.decay = _mm256_set1_ps (decay);
    constants.keep = _mm256_set1_ps (1.0f - decay);
    constants.tenth = _mm256_set1_ps (0.1f);
    if (! runSilent<Pairs> (sets, constants, referenceSums, harmonicSums, n, used))
        run<Pairs, Lone> (sets, constants, referenceSums, harmonicSums, n, lone);
#pragma GCC unroll 5
    for (int q = 0; q < kSets; ++q)
        sets[q].write (constants.k[q]);
}

void trackDetectors (BandMeter* const* meters, const bool* saturating, int count,
                     const float (*referenceSums)[kDetectorLanes], const float (*harmonicSums)[kDetectorLanes], int n,
                     float decay) noexcept
{
    static_assert (kDetectorLanes == 8);
    if (count <= 0)
        return;
    BandMeter spare; // off and silent: every lane of it only decays from 0
    const HarmonicDetector* bands[kDetectorLanes];
    unsigned saturatingBits = 0;
    for (int k = 0; k < kDetectorLanes; ++k)
    {
        const bool present = k < count;
        bands[k] = present ? meters[k]->detectors : spare.detectors;
        saturatingBits |= (present && saturating[k] ? 1u : 0u) << k;
    }
    const unsigned used = (1u << count) - 1u;
    if (count == 1 || count == 3)
        return count == 1 ? track<0, true> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay)
                          : track<1, true> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay);
    switch ((count + 1) / 2)
    {
        case 1: track<1> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay); break;
        case 2: track<2> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay); break;
        case 3: track<3> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay); break;
        default: track<4> (bands, saturatingBits, used, referenceSums, harmonicSums, n, decay); break;
    }
}

// BandMeter::trackPowers for up to eight bands, band k in lane k: each
// meter's four trackers are read and written as one 16-byte row.
static_assert (offsetof (BandMeter, outputPower) == 0 && offsetof (BandMeter, harmonicPower) == 4
               && offsetof (BandMeter, referencePower) == 8 && offsetof (BandMeter, harmonicEnvelope) == 12);

void trackPowers (BandMeter* const* meters, int count, const PowerInputs& in, int n, const RateConstants& rc) noexcept
{
    if (count <= 0)
        return;
    BandMeter spare; // the lanes of no band
    float* row[kDetectorLanes];
    for (int k = 0; k < kDetectorLanes; ++k)
        row[k] = &(k < count ? meters[k] : &spare)->outputPower;
    const __m256 a0 = rows (row[0], row[4]), a1 = rows (row[1], row[5]), a2 = rows (row[2], row[6]), a3 = rows (row[3], row[7]);
    const __m256 t0 = _mm256_unpacklo_ps (a0, a1), t1 = _mm256_unpackhi_ps (a0, a1);
    const __m256 t2 = _mm256_unpacklo_ps (a2, a3), t3 = _mm256_unpackhi_ps (a2, a3);
    __m256 output = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    __m256 harmonic = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    __m256 reference = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    __m256 envelope = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    const float d = rc.measurementDecay, attack = rc.envelopeAttack, release = rc.envelopeRelease;
    const __m256 decay = _mm256_set1_ps (d), keep = _mm256_set1_ps (1.0f - d);
    const __m256 rise = _mm256_set1_ps (attack), riseKeep = _mm256_set1_ps (1.0f - attack);
    const __m256 fall = _mm256_set1_ps (release), fallKeep = _mm256_set1_ps (1.0f - release);
    for (int i = 0; i < n; ++i)
    {
        const __m256 o = _mm256_loadu_ps (in.output[i]), h = _mm256_loadu_ps (in.harmonic[i]), r = _mm256_loadu_ps (in.reference[i]);
        output = _mm256_add_ps (_mm256_mul_ps (decay, output), _mm256_mul_ps (keep, o));
        harmonic = _mm256_add_ps (_mm256_mul_ps (decay, harmonic), _mm256_mul_ps (keep, h));
        reference = _mm256_add_ps (_mm256_mul_ps (decay, reference), _mm256_mul_ps (keep, r));
        // Both candidates of c x envelope + (1 - c) x h, picked after the comparison.
        const __m256 rising = _mm256_add_ps (_mm256_mul_ps (rise, envelope), _mm256_mul_ps (riseKeep, h));
        const __m256 falling = _mm256_add_ps (_mm256_mul_ps (fall, envelope), _mm256_mul_ps (fallKeep, h));
        envelope = pick (_mm256_cmp_ps (envelope, h, _CMP_LT_OQ), rising, falling);
    }
    const __m256 u0 = _mm256_unpacklo_ps (output, harmonic), u1 = _mm256_unpackhi_ps (output, harmonic);
    const __m256 u2 = _mm256_unpacklo_ps (reference, envelope), u3 = _mm256_unpackhi_ps (reference, envelope);
    const auto store = [&row] (int j, __m256 v) {
        _mm_storeu_ps (row[j], _mm256_castps256_ps128 (v));
        _mm_storeu_ps (row[j + 4], _mm256_extractf128_ps (v, 1));
    };
    store (0, _mm256_shuffle_ps (u0, u2, _MM_SHUFFLE (1, 0, 1, 0)));
    store (1, _mm256_shuffle_ps (u0, u2, _MM_SHUFFLE (3, 2, 3, 2)));
    store (2, _mm256_shuffle_ps (u1, u3, _MM_SHUFFLE (1, 0, 1, 0)));
    store (3, _mm256_shuffle_ps (u1, u3, _MM_SHUFFLE (3, 2, 3, 2)));
}
} // namespace

// A constant: no code of this unit runs before the form is chosen.
extern constinit const WideDetectorRun kTrackDetectors = &trackDetectors;
extern constinit const WidePowerRun kTrackPowers = &trackPowers;

} // namespace veltrane::dsp::meter::avx2

#endif
