// The AVX-512 form of the half-band stages, built with -mavx512f -mavx512vl
// -ffp-contract=off and entered only through the tables below once the
// processor is known to support it. Sixteen lanes hold one section of up to
// four chains (chain p in lanes 4p to 4p + 3), so a stage of three chains
// takes one register per section where eight lanes take one and a half, and
// the tiny check is one compare into a mask. Every lane sees the operations
// of the generic stage in the same order. Nothing here may be inline code
// shared with other units, so the lanes are handled with intrinsics and
// local functions only.

#if defined(__AVX512F__) && defined(__AVX512VL__)

#include "dsp/HalfBandWide.h"
#include "dsp/Lanes.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace veltrane::dsp::halfband::avx512
{
namespace
{

using Stage = BasicHalfBandStage<Lanes>;

inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }

// Four lanes of each chain side by side; the lanes of absent chains hold +0.
template <int P, class Of>
inline __m512 gather (Of&& of) noexcept
{
    __m512 v = _mm512_setzero_ps();
    if constexpr (P > 0)
        v = _mm512_insertf32x4 (v, of (0), 0);
    if constexpr (P > 1)
        v = _mm512_insertf32x4 (v, of (1), 1);
    if constexpr (P > 2)
        v = _mm512_insertf32x4 (v, of (2), 2);
    if constexpr (P > 3)
        v = _mm512_insertf32x4 (v, of (3), 3);
    return v;
}

template <int P, class To>
inline void scatter (__m512 v, To&& to) noexcept
{
    if constexpr (P > 0)
        store (to (0), _mm512_castps512_ps128 (v));
    if constexpr (P > 1)
        store (to (1), _mm512_extractf32x4_ps (v, 1));
    if constexpr (P > 2)
        store (to (2), _mm512_extractf32x4_ps (v, 2));
    if constexpr (P > 3)
        store (to (3), _mm512_extractf32x4_ps (v, 3));
}

inline __m512i keyOf (__m512 y) noexcept
{
    return _mm512_and_si512 (_mm512_castps_si512 (y), _mm512_set1_epi32 (0x7fffffff));
}

// flushTiny on every lane: |y| < kDenormalThreshold becomes +0, NaN passes.
inline __m512 flushed (__m512 y) noexcept
{
    const __m512 magnitude = _mm512_castsi512_ps (keyOf (y));
    const __mmask16 tiny = _mm512_cmp_ps_mask (magnitude, _mm512_set1_ps (kDenormalThreshold), _CMP_LT_OQ);
    return _mm512_maskz_mov_ps (static_cast<__mmask16> (~tiny), y);
}

inline __m128 allOnes() noexcept { return _mm_castsi128_ps (_mm_set1_epi32 (-1)); }

// Lanes whose memories and every input of the run are zeros of either sign
// hold only zeros for the run, and their flush makes each memory +0: those
// store y & 0 instead and stay out of the check (as the eight-lane form
// does). All ones where no watched lane's memories are silent.
template <int NA, int NB>
__m128 keepOf (const Stage& s, const Lanes* in, int count) noexcept
{
    __m128 any = _mm_setzero_ps();
    for (int i = 0; i < NA; ++i)
        any = _mm_or_ps (any, _mm_or_ps (load (s.pathA.x1[i]), load (s.pathA.y1[i])));
    for (int i = 0; i < NB; ++i)
        any = _mm_or_ps (any, _mm_or_ps (load (s.pathB.x1[i]), load (s.pathB.y1[i])));
    const __m128i magnitude = _mm_set1_epi32 (0x7fffffff);
    const __m128i watched = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (&s.watched));
    // Integer compares: with denormals taken as zero a float compare would find a denormal silent.
    const __m128i silentMemory = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (any), magnitude), _mm_setzero_si128());
    if (__builtin_expect (_mm_testz_si128 (silentMemory, watched), 1))
        return allOnes();
    // Four samples to a register, four registers side by side: the ors of one
    // register wait on each other.
    const float* from = reinterpret_cast<const float*> (in);
    __m512 wide[4] = { _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps(), _mm512_setzero_ps() };
    int i = 0;
    for (; i + 16 <= count; i += 16)
        for (int k = 0; k < 4; ++k)
            wide[k] = _mm512_castsi512_ps (_mm512_or_si512 (_mm512_castps_si512 (wide[k]), _mm512_castps_si512 (_mm512_loadu_ps (from + 4 * i + 16 * k))));
    for (; i < count; ++i)
        any = _mm_or_ps (any, load (in[i]));
    const __m512i all = _mm512_or_si512 (_mm512_or_si512 (_mm512_castps_si512 (wide[0]), _mm512_castps_si512 (wide[1])),
                                         _mm512_or_si512 (_mm512_castps_si512 (wide[2]), _mm512_castps_si512 (wide[3])));
    const __m256i half = _mm256_or_si256 (_mm512_castsi512_si256 (all), _mm512_extracti64x4_epi64 (all, 1));
    any = _mm_or_ps (any, _mm_castsi128_ps (_mm_or_si128 (_mm256_castsi256_si128 (half), _mm256_extracti128_si256 (half, 1))));
    const __m128i silent = _mm_cmpeq_epi32 (_mm_and_si128 (_mm_castps_si128 (any), magnitude), _mm_setzero_si128());
    return _mm_castsi128_ps (_mm_xor_si128 (silent, _mm_set1_epi32 (-1)));
}

// One section of every chain: y = (v - y1) a + x1. With Zeros, the memory
// keeps only the lanes of `keep`.
template <bool Zeros>
inline __m512 section (__m512 v, __m512 c, __m512& x1, __m512& y1, __m512 keep) noexcept
{
    const __m512 y = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (v, y1), c), x1);
    x1 = v;
    y1 = Zeros ? _mm512_castsi512_ps (_mm512_and_si512 (_mm512_castps_si512 (y), _mm512_castps_si512 (keep))) : y;
    return y;
}

// One stage of P chains in registers: section i of path A of every chain
// in one, likewise for path B.
template <int NA, int NB, int P>
struct StageSet
{
    static_assert (P >= 1 && P <= 4);
    __m512 ca[NA > 0 ? NA : 1], xa[NA > 0 ? NA : 1], ya[NA > 0 ? NA : 1];
    __m512 cb[NB > 0 ? NB : 1], xb[NB > 0 ? NB : 1], yb[NB > 0 ? NB : 1];
    __m512 keep;
    __mmask16 watched;
    Stage* const* stages;

    explicit StageSet (Stage* const* s) noexcept : stages (s)
    {
        keep = _mm512_castsi512_ps (_mm512_set1_epi32 (-1));
        watched = 0;
        for (int p = 0; p < P; ++p)
            watched |= static_cast<__mmask16> (_mm_movemask_ps (_mm_loadu_ps (reinterpret_cast<const float*> (&s[p]->watched))) << (4 * p));
        for (int i = 0; i < NA; ++i)
        {
            ca[i] = gather<P> ([&] (int p) { return _mm_set1_ps (stages[p]->pathA.coefs[i]); });
            xa[i] = gather<P> ([&] (int p) { return load (stages[p]->pathA.x1[i]); });
            ya[i] = gather<P> ([&] (int p) { return load (stages[p]->pathA.y1[i]); });
        }
        for (int i = 0; i < NB; ++i)
        {
            cb[i] = gather<P> ([&] (int p) { return _mm_set1_ps (stages[p]->pathB.coefs[i]); });
            xb[i] = gather<P> ([&] (int p) { return load (stages[p]->pathB.x1[i]); });
            yb[i] = gather<P> ([&] (int p) { return load (stages[p]->pathB.y1[i]); });
        }
    }

    void storeBack() const noexcept
    {
        for (int i = 0; i < NA; ++i)
        {
            scatter<P> (xa[i], [&] (int p) -> Lanes& { return stages[p]->pathA.x1[i]; });
            scatter<P> (ya[i], [&] (int p) -> Lanes& { return stages[p]->pathA.y1[i]; });
        }
        for (int i = 0; i < NB; ++i)
        {
            scatter<P> (xb[i], [&] (int p) -> Lanes& { return stages[p]->pathB.x1[i]; });
            scatter<P> (yb[i], [&] (int p) -> Lanes& { return stages[p]->pathB.y1[i]; });
        }
    }

    // Finds the lanes that hold only zeros for the run whose inputs for
    // chain p are inputs[p][0, count); true if there are any.
    bool keepZeroLanes (const Lanes* const* inputs, int count) noexcept
    {
        __m128 k[P];
        __m128 all = allOnes();
        for (int p = 0; p < P; ++p)
            all = _mm_and_ps (all, k[p] = keepOf<NA, NB> (*stages[p], inputs[p], count));
        if (_mm_movemask_ps (all) == 0xf)
            return false;
        keep = gather<P> ([&] (int p) { return k[p]; });
        if constexpr (P < 4) // absent chains keep their +0 lanes as they are
            keep = _mm512_castsi512_ps (_mm512_mask_set1_epi32 (_mm512_castps_si512 (keep), static_cast<__mmask16> (0xffffu << (4 * P)), -1));
        watched &= _mm512_cmpneq_epi32_mask (_mm512_castps_si512 (keep), _mm512_setzero_si512());
        return true;
    }

    // The lanes that hold only zeros where this stage's input comes from an
    // upper stage in the same loop: those whose memories here are zeros and
    // whose upper stage holds only zeros for the run (`upper` is that
    // stage's keep). Fewer than the input would show, which only costs
    // flushes: a zero lane's flush leaves +0, as y & 0 does.
    bool keepBehind (const StageSet& upperSet) noexcept
    {
        __m512i any = _mm512_setzero_si512();
        for (int i = 0; i < NA; ++i)
            any = _mm512_or_si512 (any, _mm512_or_si512 (_mm512_castps_si512 (xa[i]), _mm512_castps_si512 (ya[i])));
        for (int i = 0; i < NB; ++i)
            any = _mm512_or_si512 (any, _mm512_or_si512 (_mm512_castps_si512 (xb[i]), _mm512_castps_si512 (yb[i])));
        const __mmask16 silent = _mm512_testn_epi32_mask (any, _mm512_set1_epi32 (0x7fffffff));
        const __mmask16 upperZero = _mm512_testn_epi32_mask (_mm512_castps_si512 (upperSet.keep), _mm512_set1_epi32 (-1));
        const __mmask16 zero = silent & upperZero & static_cast<__mmask16> ((1u << (4 * P)) - 1u);
        if (zero == 0)
            return false;
        keep = _mm512_castsi512_ps (_mm512_maskz_set1_epi32 (static_cast<__mmask16> (~zero), -1));
        watched &= static_cast<__mmask16> (~zero);
        return true;
    }

    // Both paths of every chain on one input each, in place; `least` takes
    // the least magnitude of every section's output.
    // Always inline: called out of line, the memories would go through memory.
    template <bool Zeros>
    [[gnu::always_inline]] void process (__m512& a, __m512& b, __m512i& least) noexcept
    {
        for (int i = 0; i < NA; ++i)
        {
            a = section<Zeros> (a, ca[i], xa[i], ya[i], keep);
            least = _mm512_min_epu32 (least, keyOf (a));
        }
        for (int i = 0; i < NB; ++i)
        {
            b = section<Zeros> (b, cb[i], xb[i], yb[i], keep);
            least = _mm512_min_epu32 (least, keyOf (b));
        }
    }

    // The same without a check: each section's memory, where tiny, counts as
    // +0 in the next step ((v - +0) c + x1 is v c + x1, worked out beside
    // the recursion), so no branch waits on the values. The memories stay
    // unflushed until flush(), which must run before they are stored.
    [[gnu::always_inline]] void processFlushing (__m512& a, __m512& b) noexcept
    {
        for (int i = 0; i < NA; ++i)
            a = flushingSection (a, ca[i], xa[i], ya[i]);
        for (int i = 0; i < NB; ++i)
            b = flushingSection (b, cb[i], xb[i], yb[i]);
    }

    [[gnu::always_inline]] static __m512 flushingSection (__m512 v, __m512 c, __m512& x1, __m512& y1) noexcept
    {
        const __mmask16 tiny = _mm512_cmp_ps_mask (_mm512_castsi512_ps (keyOf (y1)), _mm512_set1_ps (kDenormalThreshold), _CMP_LT_OQ);
        const __m512 y = _mm512_add_ps (_mm512_mul_ps (_mm512_sub_ps (v, y1), c), x1);
        const __m512 fromZero = _mm512_add_ps (_mm512_mul_ps (v, c), x1);
        x1 = v;
        y1 = _mm512_mask_blend_ps (tiny, y, fromZero);
        return y1;
    }

    [[gnu::always_inline]] bool anyTiny (__m512i least) const noexcept
    {
        const __m512i limit = _mm512_set1_epi32 (static_cast<int> (std::bit_cast<std::uint32_t> (kDenormalThreshold)));
        return _mm512_mask_cmplt_epi32_mask (watched, least, limit) != 0;
    }

    void flush() noexcept
    {
        for (int i = 0; i < NA; ++i)
            ya[i] = flushed (ya[i]);
        for (int i = 0; i < NB; ++i)
            yb[i] = flushed (yb[i]);
    }
};

inline __m512i noneYet() noexcept { return _mm512_set1_epi32 (0x7fffffff); }

constexpr int kWholeRun = kMaxWholeRun;

// After a run that had to be run again, so many go step by step at once.
constexpr int kStepwiseAfterMiss = 16;

inline bool tryWhole (Stage& first, int length) noexcept
{
    if (first.stepwiseRuns > 0)
    {
        --first.stepwiseRuns;
        return false;
    }
    return length <= kWholeRun;
}

// Lane indices taking chain p's path A output (from `a`) to samples 2j and
// its path B output (from `b`) to 2j + 1, as one eight-lane store.
inline __m512i pairOf (int p) noexcept
{
    const int o = 4 * p;
    return _mm512_setr_epi32 (o, o + 1, o + 2, o + 3, 16 + o, 17 + o, 18 + o, 19 + o, 0, 0, 0, 0, 0, 0, 0, 0);
}

// A run of a stage step by step (Whole false: each sample's check flushes
// the memories when a section's output is tiny) or whole (one check at the
// end; false if it found a tiny value, and the caller runs it again).
template <bool Zeros, bool Whole, int NA, int NB, int P>
bool upLoop (StageSet<NA, NB, P>& set, const Lanes* const* from, Lanes* const* to, Lanes (*save)[kWholeRun], int length) noexcept
{
    __m512i index[P];
    for (int p = 0; p < P; ++p)
        index[p] = pairOf (p);
    __m512i whole = noneYet();
    for (int j = 0; j < length; ++j)
    {
        __m512i step = noneYet();
        __m512i& least = Whole ? whole : step;
        __m512 a = gather<P> ([&] (int p) { return load (from[p][j]); });
        if constexpr (Whole)
            for (int p = 0; p < P; ++p)
                save[p][j] = from[p][j]; // the output may overwrite it, and a second pass would need it
        __m512 b = a;
        set.template process<Zeros> (a, b, least);
        for (int p = 0; p < P; ++p)
            _mm256_storeu_ps (reinterpret_cast<float*> (to[p] + 2 * j),
                              _mm512_castps512_ps256 (_mm512_permutex2var_ps (a, index[p], b)));
        if constexpr (! Whole)
            if (__builtin_expect (set.anyTiny (least), 0))
                set.flush();
    }
    return ! Whole || ! set.anyTiny (whole);
}

template <int NA, int NB, int P>
void upStages (Stage* const* stages, const Lanes* const* in, Lanes* const* out, int length) noexcept
{
    StageSet<NA, NB, P> set (stages);
    const Lanes* from[P];
    Lanes* to[P];
    for (int p = 0; p < P; ++p)
        from[p] = in[p], to[p] = out[p];
    const bool zeros = set.keepZeroLanes (from, length);
    Lanes save[P][kWholeRun];
    if (tryWhole (*stages[0], length))
    {
        if (zeros ? upLoop<true, true> (set, from, to, save, length) : upLoop<false, true> (set, from, to, save, length))
        {
            set.storeBack();
            return;
        }
        stages[0]->stepwiseRuns = kStepwiseAfterMiss;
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

// Chain p's samples 2m and 2m + 1 of a down stage's input: 2m + 1 to path
// A (`a`) and 2m to path B (`b`), chain p in lanes 4p to 4p + 3 of each.
template <int P>
inline void downInputs (const Lanes* const* buffer, int m, __m512& a, __m512& b) noexcept
{
    const auto pairAt = [&] (int p) { return _mm256_loadu_ps (reinterpret_cast<const float*> (buffer[p] + 2 * m)); };
    // Chain p's pair in lanes 8p to 8p + 7 of two registers (chains 0-1, chains 2-3).
    __m512 low = _mm512_zextps256_ps512 (pairAt (0));
    if constexpr (P > 1)
        low = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (low), _mm256_castps_pd (pairAt (1)), 1));
    __m512 high = _mm512_setzero_ps();
    if constexpr (P > 2)
        high = _mm512_zextps256_ps512 (pairAt (2));
    if constexpr (P > 3)
        high = _mm512_castpd_ps (_mm512_insertf64x4 (_mm512_castps_pd (high), _mm256_castps_pd (pairAt (3)), 1));
    const __m512i pickA = _mm512_setr_epi32 (4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
    const __m512i pickB = _mm512_setr_epi32 (0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
    a = _mm512_permutex2var_ps (low, pickA, high);
    b = _mm512_permutex2var_ps (low, pickB, high);
}

// Down stages go step by step: path A takes sample 2k + 1 and path B
// sample 2k, and their mean is sample k, written over the input. Their
// memories take the flush with no branch (processFlushing): residuals that
// sit at exact zeros for stretches made a checked flush's branch miss at
// each stretch's ends.
template <int NA, int NB, int P>
void downStages (Stage* const* stages, Lanes* const* buffers, int length) noexcept
{
    StageSet<NA, NB, P> set (stages);
    Lanes* buffer[P];
    for (int p = 0; p < P; ++p)
        buffer[p] = buffers[p];
    const __m512 half = _mm512_set1_ps (0.5f);
    for (int k = 0; k < length; ++k)
    {
        __m512 a, b;
        downInputs<P> (buffer, k, a, b);
        set.processFlushing (a, b);
        scatter<P> (_mm512_mul_ps (half, _mm512_add_ps (a, b)), [&] (int p) -> Lanes& { return buffer[p][k]; });
    }
    set.flush();
    set.storeBack();
}

// Two successive up stages in one loop, the upper one's two outputs of a
// step fed straight to the lower one (32 registers hold both stages'
// memories): the recursions of the two stages overlap. Whole runs check
// both stages at the end and go again step by step, from the saved input
// and the memories the stages still hold, if either found a tiny value.
template <bool Zeros, bool Zeros2, bool Whole, int NA, int NB, int NA2, int NB2, int P>
bool upPairLoop (StageSet<NA, NB, P>& first, StageSet<NA2, NB2, P>& second, const Lanes* const* from, Lanes* const* to,
                 Lanes (*save)[kWholeRun], int length) noexcept
{
    __m512i index[P];
    for (int p = 0; p < P; ++p)
        index[p] = pairOf (p);
    __m512i whole = noneYet(), whole2 = noneYet();
    for (int j = 0; j < length; ++j)
    {
        __m512i step = noneYet();
        __m512i& least = Whole ? whole : step;
        __m512 a = gather<P> ([&] (int p) { return load (from[p][j]); });
        if constexpr (Whole)
            for (int p = 0; p < P; ++p)
                save[p][j] = from[p][j];
        __m512 b = a;
        first.template process<Zeros> (a, b, least);
        if constexpr (! Whole)
            if (__builtin_expect (first.anyTiny (least), 0))
                first.flush();
        // Sample 2j of the upper stage (path A) and 2j + 1 (path B).
        const __m512 upper[2] = { a, b };
        for (int t = 0; t < 2; ++t)
        {
            __m512i step2 = noneYet();
            __m512i& least2 = Whole ? whole2 : step2;
            __m512 a2 = upper[t], b2 = upper[t];
            second.template process<Zeros2> (a2, b2, least2);
            for (int p = 0; p < P; ++p)
                _mm256_storeu_ps (reinterpret_cast<float*> (to[p] + 4 * j + 2 * t),
                                  _mm512_castps512_ps256 (_mm512_permutex2var_ps (a2, index[p], b2)));
            if constexpr (! Whole)
                if (__builtin_expect (second.anyTiny (least2), 0))
                    second.flush();
        }
    }
    return ! Whole || ! (first.anyTiny (whole) || second.anyTiny (whole2));
}

template <bool Whole, int NA, int NB, int NA2, int NB2, int P>
bool upPairRun (StageSet<NA, NB, P>& first, StageSet<NA2, NB2, P>& second, bool zeros, bool zeros2,
                const Lanes* const* from, Lanes* const* to, Lanes (*save)[kWholeRun], int length) noexcept
{
    if (zeros)
        return zeros2 ? upPairLoop<true, true, Whole> (first, second, from, to, save, length)
                      : upPairLoop<true, false, Whole> (first, second, from, to, save, length);
    return zeros2 ? upPairLoop<false, true, Whole> (first, second, from, to, save, length)
                  : upPairLoop<false, false, Whole> (first, second, from, to, save, length);
}

// `length` samples in, through stages[p] and then nexts[p], 4 x length out.
template <int NA, int NB, int NA2, int NB2, int P>
void upPair (Stage* const* stages, Stage* const* nexts, const Lanes* const* in, Lanes* const* out, int length) noexcept
{
    StageSet<NA, NB, P> first (stages);
    StageSet<NA2, NB2, P> second (nexts);
    const Lanes* from[P];
    Lanes* to[P];
    for (int p = 0; p < P; ++p)
        from[p] = in[p], to[p] = out[p];
    bool zeros = first.keepZeroLanes (from, length);
    bool zeros2 = zeros && second.keepBehind (first);
    Lanes save[P][kWholeRun];
    if (tryWhole (*stages[0], length))
    {
        if (upPairRun<true> (first, second, zeros, zeros2, from, to, save, length))
        {
            first.storeBack();
            second.storeBack();
            return;
        }
        stages[0]->stepwiseRuns = kStepwiseAfterMiss;
        for (int p = 0; p < P; ++p)
            from[p] = save[p];
        first = StageSet<NA, NB, P> (stages);
        second = StageSet<NA2, NB2, P> (nexts);
        zeros = first.keepZeroLanes (from, length);
        zeros2 = zeros && second.keepBehind (first);
    }
    upPairRun<false> (first, second, zeros, zeros2, from, to, nullptr, length);
    first.storeBack();
    second.storeBack();
}

// Two successive down stages in one loop: each step takes four samples
// through the upper stage (two of its steps) and its two outputs through the
// lower one, whose output is written over the input; the flush as in
// downStages.
template <int NA, int NB, int NA2, int NB2, int P>
void downPairLoop (StageSet<NA, NB, P>& upper, StageSet<NA2, NB2, P>& lower, Lanes* const* buffer, int length) noexcept
{
    const __m512 half = _mm512_set1_ps (0.5f);
    for (int k = 0; k < length; ++k)
    {
        __m512 mean[2];
        for (int t = 0; t < 2; ++t)
        {
            __m512 a, b;
            downInputs<P> (buffer, 2 * k + t, a, b);
            upper.processFlushing (a, b);
            mean[t] = _mm512_mul_ps (half, _mm512_add_ps (a, b));
        }
        // The lower stage's path A takes the upper's sample 2k + 1, path B 2k.
        __m512 a = mean[1], b = mean[0];
        lower.processFlushing (a, b);
        scatter<P> (_mm512_mul_ps (half, _mm512_add_ps (a, b)), [&] (int p) -> Lanes& { return buffer[p][k]; });
    }
    upper.flush();
    lower.flush();
}

// Decimates 4 x length samples in place to `length`, through stages[p] and then lowers[p].
template <int NA, int NB, int NA2, int NB2, int P>
void downPair (Stage* const* stages, Stage* const* lowers, Lanes* const* buffers, int length) noexcept
{
    StageSet<NA, NB, P> upper (stages);
    StageSet<NA2, NB2, P> lower (lowers);
    Lanes* buffer[P];
    for (int p = 0; p < P; ++p)
        buffer[p] = buffers[p];
    downPairLoop (upper, lower, buffer, length);
    upper.storeBack();
    lower.storeBack();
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

extern constinit const std::array<WideUpRun, HalfBandCoefs::kMaxCoefs + 1> kUpRuns[kMaxWideChains] = {
    upTable<1> (Counts()), upTable<2> (Counts()), upTable<3> (Counts())
};
extern constinit const std::array<WideDownRun, HalfBandCoefs::kMaxCoefs + 1> kDownRuns[kMaxWideChains] = {
    downTable<1> (Counts()), downTable<2> (Counts()), downTable<3> (Counts())
};

// The pairs of stages that run in one loop: three coefficients each, the
// last two stages at 16x. Measured and not kept (five saturating bands at
// 16x with full air, old/new): the first two stages (eight, then four) in
// one loop as well, 1.00; the branch-free flush by zeroing the memory
// before the step instead of choosing between two steps after it, 0.94
// (it lengthens the recursion).
extern constinit const WideUpPairRun kUpPairRuns[kMaxWideChains] = { &upPair<2, 1, 2, 1, 1>, &upPair<2, 1, 2, 1, 2>,
                                                                     &upPair<2, 1, 2, 1, 3> };
extern constinit const WideDownPairRun kDownPairRuns[kMaxWideChains] = { &downPair<2, 1, 2, 1, 1>, &downPair<2, 1, 2, 1, 2>,
                                                                         &downPair<2, 1, 2, 1, 3> };

} // namespace veltrane::dsp::halfband::avx512

#endif
