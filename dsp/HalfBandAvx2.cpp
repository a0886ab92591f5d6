// The AVX2 form of the half-band stages, built with -mavx2 -ffp-contract=off
// and entered only through the tables below once the processor is known to
// support it. Nothing here may be inline code shared with other units (the
// linker could keep this unit's copy for every caller), so the lanes are
// handled with intrinsics and local functions only.

#if defined(__AVX2__)

#include "dsp/HalfBandWide.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>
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

// The smallest magnitude a sample's sections produced, lane by lane, kept
// as each float's bits without the sign: in that form magnitudes order as
// integers below 2^31, NaN above every number. One minimum per section (the
// first section's key stands alone) and one compare per register layout and
// sample tell whether any memory needs its flush.
inline __m256i keyOf (__m256 y) noexcept
{
    return _mm256_and_si256 (_mm256_castps_si256 (y), _mm256_set1_epi32 (0x7fffffff));
}

template <bool First>
inline void fold (__m256i& least, __m256 y) noexcept
{
    least = First ? keyOf (y) : _mm256_min_epu32 (keyOf (y), least);
}

inline __m256i noneYet() noexcept { return _mm256_set1_epi32 (-1); }

// One bit per lane (0-3 the low half, 4-7 the high half) whose least magnitude is below the threshold.
inline int tinyLanes (__m256i least) noexcept
{
    const __m256i limit = _mm256_set1_epi32 (static_cast<int> (std::bit_cast<std::uint32_t> (kDenormalThreshold)));
    return _mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpgt_epi32 (limit, least)));
}

inline __m256 flushed (__m256 y) noexcept { return _mm256_andnot_ps (isTiny (y), y); }
inline __m128 flushed (__m128 y) noexcept { return _mm_andnot_ps (isTiny (y), y); }

inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }

// One bit per lane the stage watches: the others never need to look tiny.
inline int watchedOf (const Stage& s) noexcept
{
    return _mm_movemask_ps (_mm_loadu_ps (reinterpret_cast<const float*> (&s.watched)));
}
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }

inline __m128 allOnes() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (-1)); }

// Lanes whose memories and every input of the run are zeros of either sign
// hold nothing but zeros throughout the run ((±0 - ±0) a ± 0 is a zero for
// finite a), and the flush makes each such memory +0. A flat curve's residual
// ("Digital") is such a lane, its zeros half of them -0, so the flush would
// run every sample; instead these lanes store y & 0 = +0, one single-cycle
// op, and stay out of the tiny check. Returns the mask of lanes to keep
// (all ones where a lane is not known to be zero).
template <int NA, int NB>
__m128 keepOf (const Stage& s, const Lanes* in, int count) noexcept
{
    __m128 any = _mm_setzero_ps();
#pragma GCC unroll 8
    for (int i = 0; i < NA; ++i)
        any = _mm_or_ps (any, _mm_or_ps (load (s.pathA.x1[i]), load (s.pathA.y1[i])));
#pragma GCC unroll 8
    for (int i = 0; i < NB; ++i)
        any = _mm_or_ps (any, _mm_or_ps (load (s.pathB.x1[i]), load (s.pathB.y1[i])));
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128i watched = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (&s.watched));
    // Integer compares: with denormals taken as zero a float compare would find a denormal silent.
    const __m128i silentMemory = _mm_cmpeq_epi32 (_mm_castps_si128 (_mm_and_ps (any, magnitude)), _mm_setzero_si128());
    if (__builtin_expect (_mm_testz_si128 (silentMemory, watched), 1))
        return allOnes(); // no watched lane is silent: no need to look at the input
    const float* from = reinterpret_cast<const float*> (in);
    __m256 wide[4] = { _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps() };
    int i = 0;
    for (; i + 8 <= count; i += 8)
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            wide[k] = _mm256_or_ps (wide[k], _mm256_loadu_ps (from + 4 * i + 8 * k));
    for (; i < count; ++i)
        any = _mm_or_ps (any, load (in[i]));
    const __m256 all = _mm256_or_ps (_mm256_or_ps (wide[0], wide[1]), _mm256_or_ps (wide[2], wide[3]));
    any = _mm_or_ps (any, _mm_or_ps (_mm256_castps256_ps128 (all), _mm256_extractf128_ps (all, 1)));
    const __m128i silent = _mm_cmpeq_epi32 (_mm_castps_si128 (_mm_and_ps (any, magnitude)), _mm_setzero_si128());
    return _mm_castsi128_ps (_mm_xor_si128 (silent, _mm_set1_epi32 (-1)));
}

// One section of eight lanes: y = (v - y1) a + x1. With Zeros, the memory
// keeps only the lanes of `keep` (see keepOf).
template <bool Zeros>
inline __m256 section (__m256 v, __m256 c, __m256& x1, __m256& y1, __m256 keep) noexcept
{
    const __m256 y = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (v, y1), c), x1);
    x1 = v;
    y1 = Zeros ? _mm256_and_ps (y, keep) : y;
    return y;
}

// One stage's memories in registers: the first NB sections of path A beside
// those of path B (A in the low half), and path A's last section alone when
// it has one more.
template <int NA, int NB>
struct Paths
{
    static_assert (NA == NB || NA == NB + 1);
    __m256 c[NB > 0 ? NB : 1], x1[NB > 0 ? NB : 1], y1[NB > 0 ? NB : 1];
    __m128 ce, xe, ye;
    int watched; // lanes 0-3 path A, 4-7 path B
    __m256 keep;

    void load (const Stage& s) noexcept
    {
        watched = watchedOf (s) * 0x11;
        keep = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
#pragma GCC unroll 8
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
#pragma GCC unroll 8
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

    // Lanes known to hold only zeros for this run: kept out of the check.
    void keepOnly (__m128 lanes) noexcept
    {
        keep = _mm256_set_m128 (lanes, lanes);
        watched &= _mm256_movemask_ps (keep);
    }

    // Path A's input in the low half, path B's in the high half; returns
    // both outputs the same way, and sets `least` to the smallest magnitude
    // of any section's output (lowers it, unless Fresh).
    template <bool Zeros, bool Fresh>
    __m256 process (__m256 v, __m256i& least) noexcept
    {
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
        {
            v = section<Zeros> (v, c[i], x1[i], y1[i], keep);
            if (i == 0)
                fold<Fresh> (least, v);
            else
                fold<false> (least, v);
        }
        if constexpr (NA > NB)
        {
            const __m128 a = _mm256_castps256_ps128 (v);
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (a, ye), ce), xe);
            xe = a;
            ye = Zeros ? _mm_and_ps (y, _mm256_castps256_ps128 (keep)) : y;
            v = _mm256_insertf128_ps (v, y, 0);
            fold<Fresh && NB == 0> (least, v); // path B's last output once more, harmless
        }
        return v;
    }

    // The flush of every memory: a no-op on those that are not tiny.
    void flush() noexcept
    {
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
            y1[i] = flushed (y1[i]);
        if constexpr (NA > NB)
            ye = flushed (ye);
    }
};

// The same stage of two chains, for paths of unequal length: each register
// holds one section of both chains (the first in the low half), so path A's
// extra section fills a whole register instead of half of one.
template <int NA, int NB>
struct PairedPaths
{
    __m256 ca[NA], xa[NA], ya[NA];
    __m256 cb[NB > 0 ? NB : 1], xb[NB > 0 ? NB : 1], yb[NB > 0 ? NB : 1];
    int watched; // lanes 0-3 the first chain, 4-7 the second
    __m256 keep;

    static __m256 pair (const Lanes& low, const Lanes& high) noexcept
    {
        return _mm256_set_m128 (avx2::load (high), avx2::load (low));
    }

    static void split (__m256 v, Lanes& low, Lanes& high) noexcept
    {
        store (low, _mm256_castps256_ps128 (v));
        store (high, _mm256_extractf128_ps (v, 1));
    }

    void load (const Stage& s, const Stage& t) noexcept
    {
        watched = watchedOf (s) | watchedOf (t) << 4;
        keep = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
#pragma GCC unroll 8
        for (int i = 0; i < NA; ++i)
        {
            ca[i] = _mm256_set_m128 (_mm_set1_ps (t.pathA.coefs[i]), _mm_set1_ps (s.pathA.coefs[i]));
            xa[i] = pair (s.pathA.x1[i], t.pathA.x1[i]);
            ya[i] = pair (s.pathA.y1[i], t.pathA.y1[i]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
        {
            cb[i] = _mm256_set_m128 (_mm_set1_ps (t.pathB.coefs[i]), _mm_set1_ps (s.pathB.coefs[i]));
            xb[i] = pair (s.pathB.x1[i], t.pathB.x1[i]);
            yb[i] = pair (s.pathB.y1[i], t.pathB.y1[i]);
        }
    }

    void storeTo (Stage& s, Stage& t) const noexcept
    {
#pragma GCC unroll 8
        for (int i = 0; i < NA; ++i)
        {
            split (xa[i], s.pathA.x1[i], t.pathA.x1[i]);
            split (ya[i], s.pathA.y1[i], t.pathA.y1[i]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
        {
            split (xb[i], s.pathB.x1[i], t.pathB.x1[i]);
            split (yb[i], s.pathB.y1[i], t.pathB.y1[i]);
        }
    }

    void keepOnly (__m128 first, __m128 second) noexcept
    {
        keep = _mm256_set_m128 (second, first);
        watched &= _mm256_movemask_ps (keep);
    }

    // Both chains' path A on `a` and path B on `b`, in place.
    template <bool Zeros, bool Fresh>
    void process (__m256& a, __m256& b, __m256i& least) noexcept
    {
#pragma GCC unroll 8
        for (int i = 0; i < NA; ++i)
        {
            a = section<Zeros> (a, ca[i], xa[i], ya[i], keep);
            if (i == 0)
                fold<Fresh> (least, a);
            else
                fold<false> (least, a);
        }
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
        {
            b = section<Zeros> (b, cb[i], xb[i], yb[i], keep);
            fold<false> (least, b);
        }
    }

    void flush() noexcept
    {
#pragma GCC unroll 8
        for (int i = 0; i < NA; ++i)
            ya[i] = flushed (ya[i]);
#pragma GCC unroll 8
        for (int i = 0; i < NB; ++i)
            yb[i] = flushed (yb[i]);
    }
};

// Chains 0 and 1 share registers where the paths differ in length; the
// others (all of them otherwise) run one per register pair. One compare per
// sample covers the sections of every chain; when it finds a tiny value all
// memories take their flush, which leaves every other value as it is.
template <int NA, int NB, int P>
struct StageSet
{
    static constexpr bool kPaired = P >= 2 && NA > NB;
    static constexpr int kFirstSingle = kPaired ? 2 : 0;
    static constexpr int kSingles = P - kFirstSingle;

    PairedPaths<NA, NB> paired;
    Paths<NA, NB> single[kSingles > 0 ? kSingles : 1];
    Stage* const* stages;

    explicit StageSet (Stage* const* s) noexcept : stages (s)
    {
        if constexpr (kPaired)
            paired.load (*stages[0], *stages[1]);
#pragma GCC unroll 4
        for (int p = 0; p < kSingles; ++p)
            single[p].load (*stages[kFirstSingle + p]);
    }

    // Finds the lanes that hold only zeros for the run whose inputs for
    // chain p are inputs[p][0, count); true if there are any.
    bool keepZeroLanes (const Lanes* const* inputs, int count) noexcept
    {
        __m128 keep[P];
        __m128 all = allOnes();
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p)
            all = _mm_and_ps (all, keep[p] = keepOf<NA, NB> (*stages[p], inputs[p], count));
        if (_mm_movemask_ps (all) == 0xf)
            return false;
        if constexpr (kPaired)
            paired.keepOnly (keep[0], keep[1]);
#pragma GCC unroll 4
        for (int p = 0; p < kSingles; ++p)
            single[p].keepOnly (keep[kFirstSingle + p]);
        return true;
    }

    void storeBack() const noexcept
    {
        if constexpr (kPaired)
            paired.storeTo (*stages[0], *stages[1]);
#pragma GCC unroll 4
        for (int p = 0; p < kSingles; ++p)
            single[p].storeTo (*stages[kFirstSingle + p]);
    }

    // Each register layout keeps its own least magnitudes (their lanes
    // belong to different chains); they meet here, unwatched lanes left out.
    struct Least
    {
        __m256i paired = noneYet();
        __m256i single[kSingles > 0 ? kSingles : 1];

        Least() noexcept
        {
#pragma GCC unroll 4
            for (int p = 0; p < kSingles; ++p)
                single[p] = noneYet();
        }
    };

    bool anyTiny (const Least& least) const noexcept
    {
        int tiny = 0;
        if constexpr (kPaired)
            tiny = tinyLanes (least.paired) & paired.watched;
#pragma GCC unroll 4
        for (int p = 0; p < kSingles; ++p)
            tiny |= tinyLanes (least.single[p]) & single[p].watched;
        return tiny != 0;
    }

    void flushIfTiny (const Least& least) noexcept
    {
        if (__builtin_expect (anyTiny (least), 0))
        {
            if constexpr (kPaired)
                paired.flush();
#pragma GCC unroll 4
            for (int p = 0; p < kSingles; ++p)
                single[p].flush();
        }
    }
};

constexpr int kWholeRun = kMaxWholeRun;

// After a run that had to be run again, so many go step by step at once:
// stretches with exact zeros or tiny values tend to last.
constexpr int kStepwiseAfterMiss = 16;

// Whether this run of the stages should first be tried whole.
inline bool tryWhole (Stage& first, int length) noexcept
{
    if (first.stepwiseRuns > 0)
    {
        --first.stepwiseRuns;
        return false;
    }
    return length <= kWholeRun;
}

// A run of a stage, in one of two ways. Step by step (Whole false): each
// sample's check flushes the memories when a section's output is tiny.
// Whole: no flush and no check per sample, only the least magnitude of the
// whole run, and the result is good only if that is not tiny (then no flush
// would have changed a memory: the same operations ran on the same values);
// otherwise the caller runs the stage again step by step from the memories
// it still holds. Returns false in that case.
template <bool Zeros, bool Whole, int NA, int NB, int P>
bool upLoop (StageSet<NA, NB, P>& set, const Lanes* const* from, Lanes* const* to, Lanes (*save)[kWholeRun], int length) noexcept
{
    using Set = StageSet<NA, NB, P>;
    typename Set::Least whole;
    for (int j = 0; j < length; ++j)
    {
        typename Set::Least step;
        auto& least = Whole ? whole : step;
        if constexpr (Whole)
#pragma GCC unroll 4
            for (int p = 0; p < P; ++p)
                save[p][j] = from[p][j]; // the output may overwrite it, and a second pass would need it
        if constexpr (Set::kPaired)
        {
            __m256 a = PairedPaths<NA, NB>::pair (from[0][j], from[1][j]);
            __m256 b = a;
            set.paired.template process<Zeros, ! Whole> (a, b, least.paired);
            // Chain 0's A and B to its samples 2j and 2j + 1, chain 1's likewise.
            _mm256_storeu_ps (reinterpret_cast<float*> (to[0] + 2 * j), _mm256_permute2f128_ps (a, b, 0x20));
            _mm256_storeu_ps (reinterpret_cast<float*> (to[1] + 2 * j), _mm256_permute2f128_ps (a, b, 0x31));
        }
#pragma GCC unroll 4
        for (int p = 0; p < Set::kSingles; ++p)
        {
            const int chain = Set::kFirstSingle + p;
            const __m128 x = load (from[chain][j]);
            const __m256 y = set.single[p].template process<Zeros, ! Whole> (_mm256_set_m128 (x, x), least.single[p]);
            _mm256_storeu_ps (reinterpret_cast<float*> (to[chain] + 2 * j), y); // A to 2j, B to 2j + 1
        }
        if constexpr (! Whole)
            set.flushIfTiny (least);
    }
    return ! Whole || ! set.anyTiny (whole);
}

template <int NA, int NB, int P>
void upStages (Stage* const* stages, const Lanes* const* in, Lanes* const* out, int length) noexcept
{
    StageSet<NA, NB, P> set (stages);
    // Local copies: the stores through `out` could otherwise alias them.
    const Lanes* from[P];
    Lanes* to[P];
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p)
        from[p] = in[p], to[p] = out[p];
    const bool zeros = set.keepZeroLanes (from, length);
    // Outside the branch: a second pass reads it through `from`.
    Lanes save[P][kWholeRun];
    if (tryWhole (*stages[0], length))
    {
        if (zeros ? upLoop<true, true> (set, from, to, save, length) : upLoop<false, true> (set, from, to, save, length))
        {
            set.storeBack();
            return;
        }
        // Again from the memories the stages still hold, and from the saved
        // input (the outputs may have overwritten it).
        stages[0]->stepwiseRuns = kStepwiseAfterMiss;
#pragma GCC unroll 4
        for (int p = 0; p < P; ++p)
            from[p] = save[p];
        set = StageSet<NA, NB, P> (stages);
        set.keepZeroLanes (from, length);
    }
    if (zeros)
        upLoop<true, false> (set, from, to, nullptr, length);
    else
        upLoop<false, false> (set, from, to, nullptr, length);
    set.storeBack();
}

// Down stages go step by step only. Whole runs (written to a second buffer,
// so a miss could go again from the input) lost: the last stages take the
// decays of flat curves' residuals, and about one run in 35 missed, half the
// runs then going step by step anyway; the eight-coefficient stage, bound by
// its own recursion, gained nothing. Two stages in one loop (the upper one's
// outputs fed straight to the lower one) spill three chains' memories out of
// the sixteen registers: slower still. Measured since, on the five
// saturating bands at 16x with full air (old/new), and reverted:
// - one compare per layout against a per-lane limit and one vptest: 0.96;
// - the paired layout's memories flushed as written, checked no more: 0.96;
// - the tiny lanes by one float compare instead of a minimum and an equality: 0.93;
// - exact zeros left out of the check (a timing probe, not exact for -0): 0.94;
// - this unit built with AVX-512VL for 32 registers, still eight lanes: 1.00;
// - kStepwiseAfterMiss at 4 or 64: 1.00 and 0.98.
// What paid was sixteen lanes (HalfBandAvx512.cpp).
template <bool Zeros, int NA, int NB, int P>
void downLoop (StageSet<NA, NB, P>& set, Lanes* const* buffer, int length) noexcept
{
    using Set = StageSet<NA, NB, P>;
    const __m128 half = _mm_set1_ps (0.5f);
    for (int k = 0; k < length; ++k)
    {
        typename Set::Least least;
        // Path A takes sample 2k + 1 and path B sample 2k.
        if constexpr (Set::kPaired)
        {
            const __m256 first = _mm256_loadu_ps (reinterpret_cast<const float*> (buffer[0] + 2 * k));
            const __m256 second = _mm256_loadu_ps (reinterpret_cast<const float*> (buffer[1] + 2 * k));
            __m256 a = _mm256_permute2f128_ps (first, second, 0x31);
            __m256 b = _mm256_permute2f128_ps (first, second, 0x20);
            set.paired.template process<Zeros, true> (a, b, least.paired);
            PairedPaths<NA, NB>::split (_mm256_mul_ps (_mm256_set1_ps (0.5f), _mm256_add_ps (a, b)), buffer[0][k], buffer[1][k]);
        }
#pragma GCC unroll 4
        for (int p = 0; p < Set::kSingles; ++p)
        {
            Lanes* b = buffer[Set::kFirstSingle + p];
            const __m256 pair = _mm256_loadu_ps (reinterpret_cast<const float*> (b + 2 * k));
            const __m256 y = set.single[p].template process<Zeros, true> (_mm256_permute2f128_ps (pair, pair, 0x01), least.single[p]);
            store (b[k], _mm_mul_ps (half, _mm_add_ps (_mm256_castps256_ps128 (y), _mm256_extractf128_ps (y, 1))));
        }
        set.flushIfTiny (least);
    }
}

template <int NA, int NB, int P>
void downStages (Stage* const* stages, Lanes* const* buffers, int length) noexcept
{
    StageSet<NA, NB, P> set (stages);
    Lanes* buffer[P];
#pragma GCC unroll 4
    for (int p = 0; p < P; ++p)
        buffer[p] = buffers[p];
    if (set.keepZeroLanes (buffer, 2 * length))
        downLoop<true> (set, buffer, length);
    else
        downLoop<false> (set, buffer, length);
    set.storeBack();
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
