// The AVX2 form of the air voices, built with -mavx2 -ffp-contract=off and
// entered only through the pointer below once the processor is known to
// support it. Nothing here is inline code shared with other units (the linker
// could keep this unit's copy for every caller), so the lanes are handled
// with intrinsics and local functions only.
//
// The eight sections and the shaper form a pipeline skewed by one sample per
// stage: at step j stage d works on sample j - d, fed by what the stage before
// it gave at step j - 1. So two sections share each eight-lane register and
// every value sees the same operations as in the generic pass, only the order
// of independent work differs. The first and last steps of a run hold the
// memories of the stages that have no sample yet, or none left.

#if defined(__AVX2__)

#include "dsp/AirVoices.h"

#include <immintrin.h>

namespace veltrane::dsp::airvoices::avx2
{
namespace
{

constexpr float kVoiceDrive = 0.7f;

// Stage delays: section d < 5 at d, the shaper at 5, section d > 4 at d + 1.
// Sections 1 and 2, 3 and 4, 5 and 6, and 0 and 7 share a register.
constexpr int kShaperDelay = 5;
constexpr int kDepth = 8; // delay of section 7, the last

inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }

// Four and eight lanes, and the same operations on both.
using Four = Lanes;
typedef float Eight __attribute__ ((vector_size (32)));

inline __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
inline __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
inline __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }
inline __m256 sub (__m256 a, __m256 b) noexcept { return _mm256_sub_ps (a, b); }
inline __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
inline __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }
inline __m128 either (__m128 a, __m128 b) noexcept { return _mm_or_ps (a, b); }
inline __m256 either (__m256 a, __m256 b) noexcept { return _mm256_or_ps (a, b); }
inline __m128 choose (__m128 mask, __m128 a, __m128 b) noexcept { return _mm_blendv_ps (b, a, mask); }
inline __m256 choose (__m256 mask, __m256 a, __m256 b) noexcept { return _mm256_blendv_ps (b, a, mask); }
inline int signs (__m128 v) noexcept { return _mm_movemask_ps (v); }
inline int signs (__m256 v) noexcept { return _mm256_movemask_ps (v); }

template <class V>
V all (float v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_set1_ps (v);
    else
        return _mm_set1_ps (v);
}

template <class V>
V magnitude (V v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    else
        return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

// The lanes flushTiny turns to +0: |v| < kDenormalThreshold (NaN is not).
template <class V>
V isTiny (V v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_cmp_ps (magnitude (v), all<V> (kDenormalThreshold), _CMP_LT_OQ);
    else
        return _mm_cmplt_ps (magnitude (v), all<V> (kDenormalThreshold));
}

template <class V>
V flush (V v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_andnot_ps (isTiny (v), v);
    else
        return _mm_andnot_ps (isTiny (v), v);
}

// All ones in the half whose stage has a sample at step j.
inline __m128 live (int j, int delay, int n) noexcept
{
    return _mm_castsi128_ps (_mm_set1_epi32 (j >= delay && j < n + delay ? -1 : 0));
}

inline __m256 live (int j, int lowDelay, int highDelay, int n) noexcept
{
    return _mm256_set_m128 (live (j, highDelay, n), live (j, lowDelay, n));
}

// Two sections in one register, `low` in the low half.
template <class V>
struct Sections
{
    V a1, a2, a3, k, s1, s2;

    void load (const Section& low, const Section& high) noexcept
    {
        auto both = [] (const Lanes& l, const Lanes& h) { return _mm256_set_m128 (avx2::load (h), avx2::load (l)); };
        a1 = both (low.a1, high.a1), a2 = both (low.a2, high.a2), a3 = both (low.a3, high.a3);
        k = both (low.k, high.k), s1 = both (low.s1, high.s1), s2 = both (low.s2, high.s2);
    }

    void storeTo (Section& low, Section& high) const noexcept
    {
        store (low.s1, _mm256_castps256_ps128 (s1)), store (high.s1, _mm256_extractf128_ps (s1, 1));
        store (low.s2, _mm256_castps256_ps128 (s2)), store (high.s2, _mm256_extractf128_ps (s2, 1));
    }

    // svfStep, its memories left unflushed: `tiny` collects the lanes to flush.
    V step (V in, V& low, V& tiny) noexcept
    {
        const V e0 = sub (in, s2);
        const V band = add (mul (a1, s1), mul (a2, e0));
        low = add (add (s2, mul (a2, s1)), mul (a3, e0));
        s1 = sub (mul (all<V> (2.0f), band), s1);
        s2 = sub (mul (all<V> (2.0f), low), s2);
        tiny = either (tiny, either (isTiny (s1), isTiny (s2)));
        return band;
    }

    V highpass (V in, V band, V low) const noexcept { return sub (sub (in, mul (k, band)), low); }

    void flushMemories() noexcept { s1 = flush (s1), s2 = flush (s2); }

    // Puts the memories back where the stage had no sample.
    void keepUnless (V mask, V oldS1, V oldS2) noexcept
    {
        s1 = choose (mask, s1, oldS1);
        s2 = choose (mask, s2, oldS2);
    }
};

struct Pipeline
{
    Sections<Eight> s07, s12, s34, s56;
    Four envelope, cubic, quadratic, attack, release;
    // Each stage's output of the step before.
    Eight out07 {}, out12 {}, out34 {}, out56 {};
    Four shaped {};

    template <bool Edge>
    [[gnu::always_inline]] void step (int j, const float* left, const float* right, const float* floor, Lanes* out,
                                      int n) noexcept
    {
        // Inputs: this step's sample, and what each stage gave at the step before.
        __m128 x = _mm_setzero_ps(), floorNow = _mm_setzero_ps();
        if (! Edge || j < n)
            x = _mm_blend_ps (_mm_broadcast_ss (left + j), _mm_broadcast_ss (right + j), 0b1100);
        if (! Edge || (j >= kShaperDelay && j < n + kShaperDelay))
            floorNow = _mm_broadcast_ss (floor + j - kShaperDelay);
        const Eight in07 = _mm256_blend_ps (out56, _mm256_castps128_ps256 (x), 0x0f);
        const Eight in12 = _mm256_insertf128_ps (out07, _mm256_castps256_ps128 (out12), 1);
        const Eight in34 = _mm256_permute2f128_ps (out12, out34, 0x21);
        const Four y = _mm256_extractf128_ps (out34, 1);
        const Eight in56 = _mm256_insertf128_ps (_mm256_castps128_ps256 (shaped), _mm256_castps256_ps128 (out56), 1);

        Eight old[8];
        if constexpr (Edge)
        {
            old[0] = s07.s1, old[1] = s07.s2, old[2] = s12.s1, old[3] = s12.s2;
            old[4] = s34.s1, old[5] = s34.s2, old[6] = s56.s1, old[7] = s56.s2;
        }

        Eight tiny {}, low;
        const Eight band07 = s07.step (in07, low, tiny);
        out07 = _mm256_blend_ps (s07.highpass (in07, band07, low), low, 0xf0); // 0 a highpass, 7 a lowpass
        s12.step (in12, out12, tiny);
        s34.step (in34, out34, tiny);
        const Eight band56 = s56.step (in56, low, tiny);
        out56 = s56.highpass (in56, band56, low);

        // The shaper: envelope (flushed where used), normalise, Chebyshev polynomials.
        const Four a = magnitude (y);
        const Four coef = _mm_blendv_ps (release, attack, _mm_cmplt_ps (envelope, a));
        const Four env = flush<Four> (add (a, mul (sub (envelope, a), coef)));
        const Four level = add (add (floorNow, env), all<Four> (1e-6f));
        const Four ratio = _mm_div_ps (mul (all<Four> (kVoiceDrive), y), level);
        const Four u = _mm_min_ps (all<Four> (1.0f), _mm_max_ps (all<Four> (-1.0f), ratio));
        const Four chebyshev3 = sub (mul (mul (mul (all<Four> (4.0f), u), u), u), mul (all<Four> (3.0f), u));
        const Four chebyshev2 = sub (mul (mul (all<Four> (2.0f), u), u), all<Four> (1.0f));
        shaped = mul (add (mul (cubic, chebyshev3), mul (quadratic, chebyshev2)), env);

        if (__builtin_expect (_mm256_movemask_ps (tiny) != 0, 0))
        {
            s07.flushMemories(), s12.flushMemories(), s34.flushMemories(), s56.flushMemories();
        }
        if constexpr (Edge)
        {
            s07.keepUnless (live (j, 0, kDepth, n), old[0], old[1]);
            s12.keepUnless (live (j, 1, 2, n), old[2], old[3]);
            s34.keepUnless (live (j, 3, 4, n), old[4], old[5]);
            s56.keepUnless (live (j, 6, 7, n), old[6], old[7]);
            envelope = choose (live (j, kShaperDelay, n), env, envelope);
            if (j >= kDepth)
                store (out[j - kDepth], _mm256_extractf128_ps (out07, 1));
        }
        else
        {
            envelope = env;
            store (out[j - kDepth], _mm256_extractf128_ps (out07, 1));
        }
    }
};

void voices (Bank& bank, const float* left, const float* right, const float* floor, Lanes* out, int n) noexcept
{
    if (n <= 0)
        return;
    Section* s = bank.sections;
    Pipeline p;
    p.s07.load (s[0], s[7]), p.s12.load (s[1], s[2]), p.s34.load (s[3], s[4]), p.s56.load (s[5], s[6]);
    p.envelope = load (bank.envelope);
    p.cubic = load (bank.cubicShare), p.quadratic = load (bank.quadraticShare);
    p.attack = all<Four> (bank.attack), p.release = all<Four> (bank.release);

    // The pipeline fills for kDepth steps, runs full while samples enter and
    // drains for kDepth more.
    const int steps = n + kDepth;
    int j = 0;
    for (; j < kDepth && j < n; ++j)
        p.step<true> (j, left, right, floor, out, n);
    for (; j < n; ++j)
        p.step<false> (j, left, right, floor, out, n);
    for (; j < steps; ++j)
        p.step<true> (j, left, right, floor, out, n);

    p.s07.storeTo (s[0], s[7]), p.s12.storeTo (s[1], s[2]), p.s34.storeTo (s[3], s[4]), p.s56.storeTo (s[5], s[6]);
    store (bank.envelope, p.envelope);
}

} // namespace

// A constant: no code of this unit runs before the form is chosen.
extern constinit const WideRun kVoices = &voices;

} // namespace veltrane::dsp::airvoices::avx2

#endif
