// The AVX2 form of the air voices and shelves, built with -mavx2
// -ffp-contract=off and entered only through the pointer below once the
// processor is known to support it. Nothing here is inline code shared with
// other units (the linker could keep this unit's copy for every caller), so
// the lanes are handled with intrinsics and local functions only.
//
// The shelves are three sections in series as the voices' first three are,
// and both channels fill only two lanes: so each of the voices' first three
// sections shares an eight-lane register with the shelf of the same place,
// voices in the low half. The later sections go in pairs, a sample apart.
// The detectors run both channels, and the fast and slow envelopes, in eight
// lanes. Every value sees the generic passes' operations.

#if defined(__AVX2__)

#include "dsp/AirVoices.h"

#include <immintrin.h>

#include <utility>

namespace veltrane::dsp::airvoices::avx2
{
namespace
{

constexpr float kVoiceDrive = 0.7f;

using Four = Lanes;
typedef float Eight __attribute__ ((vector_size (32)));

inline __m128 load (const Lanes& v) noexcept { return _mm_loadu_ps (reinterpret_cast<const float*> (&v)); }
inline void store (Lanes& v, __m128 x) noexcept { _mm_storeu_ps (reinterpret_cast<float*> (&v), x); }
inline Eight both (const Lanes& low, const Lanes& high) noexcept { return _mm256_set_m128 (load (high), load (low)); }
inline Eight pairAt (const Lanes& low) noexcept { return _mm256_loadu_ps (reinterpret_cast<const float*> (&low)); }
inline Eight twice (const Lanes& v) noexcept { return _mm256_broadcast_ps (reinterpret_cast<const __m128*> (&v)); }

// The same operations on four and on eight lanes.
inline __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
inline __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
inline __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }
inline __m256 sub (__m256 a, __m256 b) noexcept { return _mm256_sub_ps (a, b); }
inline __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
inline __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }

template <class V>
V all (float v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_set1_ps (v);
    else
        return _mm_set1_ps (v);
}

// The float's bits without the sign: ordered as the magnitudes, NaN above all.
inline __m128i magnitudeBits (__m128 v) noexcept { return _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (0x7fffffff)); }
inline __m256i magnitudeBits (__m256 v) noexcept
{
    return _mm256_and_si256 (_mm256_castps_si256 (v), _mm256_set1_epi32 (0x7fffffff));
}

// flushTiny: |v| < kDenormalThreshold becomes +0, NaN passes.
template <class V>
V flush (V v) noexcept
{
    if constexpr (sizeof (V) == 32)
        return _mm256_andnot_ps (_mm256_cmp_ps (_mm256_castsi256_ps (magnitudeBits (v)), all<V> (kDenormalThreshold), _CMP_LT_OQ), v);
    else
        return _mm_andnot_ps (_mm_cmplt_ps (_mm_castsi128_ps (magnitudeBits (v)), all<V> (kDenormalThreshold)), v);
}

// The smallest magnitude among the memories, to know at once whether any needs flushing.
struct TinyWatch
{
    __m128i four = _mm_set1_epi32 (0x7fffffff);
    __m256i eight = _mm256_set1_epi32 (0x7fffffff);
    bool fourSeen = false;

    void see (__m128 a, __m128 b) noexcept
    {
        four = _mm_min_epu32 (four, _mm_min_epu32 (magnitudeBits (a), magnitudeBits (b)));
        fourSeen = true;
    }
    void see (__m256 a, __m256 b) noexcept
    {
        eight = _mm256_min_epu32 (eight, _mm256_min_epu32 (magnitudeBits (a), magnitudeBits (b)));
    }

    // With ShelvesHigh, the shelves' lanes 2 and 3 are left out: they always
    // hold 0, and flushing them changes nothing. The magnitudes' sign bits
    // are clear, so a signed compare orders them.
    template <bool ShelvesHigh>
    bool any() const noexcept
    {
        const __m256i watched = ShelvesHigh ? _mm256_set_epi32 (0, 0, -1, -1, -1, -1, -1, -1) : _mm256_set1_epi32 (-1);
        const __m256i threshold = _mm256_castps_si256 (_mm256_set1_ps (kDenormalThreshold));
        bool tiny = ! _mm256_testz_si256 (_mm256_cmpgt_epi32 (threshold, eight), watched);
        if (fourSeen)
        {
            const __m128i tinyFour = _mm_cmpgt_epi32 (_mm256_castsi256_si128 (threshold), four);
            tiny = tiny | ! _mm_testz_si128 (tinyFour, tinyFour);
        }
        return tiny;
    }
};

// A section's memories and the coefficients that stay for the run.
template <class V>
struct Memories
{
    V a1, a2, a3, k, s1, s2;

    // svfStep with these coefficients, the memories left unflushed.
    V step (V in, V c1, V c2, V c3, V& low, TinyWatch& watch) noexcept
    {
        const V e0 = sub (in, s2);
        const V band = add (mul (c1, s1), mul (c2, e0));
        low = add (add (s2, mul (c2, s1)), mul (c3, e0));
        s1 = sub (mul (all<V> (2.0f), band), s1);
        s2 = sub (mul (all<V> (2.0f), low), s2);
        watch.see (s1, s2);
        return band;
    }

    V step (V in, V& low, TinyWatch& watch) noexcept { return step (in, a1, a2, a3, low, watch); }

    V highpass (V in, V band, V low) const noexcept { return sub (sub (in, mul (k, band)), low); }

    // flushTiny by two compares, a form the watch does not share: the
    // watch's magnitudes are then not kept for this rare path.
    static V flushed (V v) noexcept
    {
        if constexpr (sizeof (V) == 32)
            return _mm256_andnot_ps (_mm256_and_ps (_mm256_cmp_ps (v, all<V> (kDenormalThreshold), _CMP_LT_OQ),
                                                    _mm256_cmp_ps (v, all<V> (-kDenormalThreshold), _CMP_GT_OQ)),
                                     v);
        else
            return _mm_andnot_ps (_mm_and_ps (_mm_cmplt_ps (v, all<V> (kDenormalThreshold)), _mm_cmpgt_ps (v, all<V> (-kDenormalThreshold))), v);
    }

    void flushMemories() noexcept { s1 = flushed (s1), s2 = flushed (s2); }
};

// One of the first three places: voice section low, the shelf high, whose
// coefficients come with each sample's set.
struct Shared : Memories<Eight>
{
    void load (const Section& v, const Lanes& shelfS1, const Lanes& shelfS2) noexcept
    {
        a1 = both (v.a1, v.a1), a2 = both (v.a2, v.a2), a3 = both (v.a3, v.a3), k = both (v.k, v.k);
        s1 = both (v.s1, shelfS1), s2 = both (v.s2, shelfS2);
    }

    void storeTo (Section& v, Lanes& shelfS1, Lanes& shelfS2) const noexcept
    {
        store (v.s1, _mm256_castps256_ps128 (s1)), store (shelfS1, _mm256_extractf128_ps (s1, 1));
        store (v.s2, _mm256_castps256_ps128 (s2)), store (shelfS2, _mm256_extractf128_ps (s2, 1));
    }

    // The shelf's o = m0 o + m1 band + m2 low high, and the voice output
    // low: a lowpass, or for the first section a highpass, which is the same
    // sum with the set's voice factors (1, -k, -1), so that section takes it
    // in all eight lanes.
    template <bool Highpass>
    Eight run (Eight in, const Shelf& shelf, TinyWatch& watch) noexcept
    {
        constexpr int kHigh = 0xf0;
        Eight low;
        const Eight band = step (in, pairAt (shelf.voiceA1), pairAt (shelf.voiceA2), pairAt (shelf.voiceA3), low, watch);
        const Eight sum = add (add (mul (pairAt (shelf.voiceM0), in), mul (pairAt (shelf.voiceM1), band)), mul (pairAt (shelf.voiceM2), low));
        if constexpr (Highpass)
            return sum;
        else
            return _mm256_blend_ps (low, sum, kHigh);
    }
};

struct Single : Memories<Four>
{
    void load (const Section& v) noexcept
    {
        a1 = avx2::load (v.a1), a2 = avx2::load (v.a2), a3 = avx2::load (v.a3), k = avx2::load (v.k);
        s1 = avx2::load (v.s1), s2 = avx2::load (v.s2);
    }

    void storeTo (Section& v) const noexcept { store (v.s1, s1), store (v.s2, s2); }
};

// Two sections in series in one register, the first low: at each step the
// second takes the sample the first took at the step before.
struct Pair : Memories<Eight>
{
    void load (const Section& first, const Section& second) noexcept
    {
        a1 = both (first.a1, second.a1), a2 = both (first.a2, second.a2), a3 = both (first.a3, second.a3);
        k = both (first.k, second.k);
        s1 = both (first.s1, second.s1), s2 = both (first.s2, second.s2);
    }

    void storeTo (Section& first, Section& second) const noexcept
    {
        store (first.s1, _mm256_castps256_ps128 (s1)), store (second.s1, _mm256_extractf128_ps (s1, 1));
        store (first.s2, _mm256_castps256_ps128 (s2)), store (second.s2, _mm256_extractf128_ps (s2, 1));
    }

    // The first section's input, and what the first gave at the step before for the second.
    static Eight inputs (Four first, Eight before) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (first), _mm256_castps256_ps128 (before), 1);
    }

    // Where a half had no sample at this step (a run's first or last step),
    // that half keeps its memories.
    void keepIdle (bool firstRuns, bool secondRuns, Eight s1Before, Eight s2Before) noexcept
    {
        if (! firstRuns)
            s1 = _mm256_blend_ps (s1, s1Before, 0x0f), s2 = _mm256_blend_ps (s2, s2Before, 0x0f);
        if (! secondRuns)
            s1 = _mm256_blend_ps (s1, s1Before, 0xf0), s2 = _mm256_blend_ps (s2, s2Before, 0xf0);
    }
};

// Runs stages in series over n samples, the stage of lag s taking sample
// t - s at step t: the recursions of one step are then independent of each
// other, and the processor overlaps them instead of waiting on each sample's
// chain of stages. Each stage still sees its samples in order.
// step<First, Last> (t, first, last) runs the lags First to Last, or first to
// last where First is -1; the steps that fill and drain the pipeline are
// spelled out, so each carries only its own stages.
template <int Lags, class Step, int... T>
__attribute__ ((always_inline)) inline void fillAndDrain (Step& step, int n, std::integer_sequence<int, T...>) noexcept
{
    (step.template operator()<0, T> (T, 0, 0), ...);
    for (int t = Lags - 1; t < n; ++t)
        step.template operator()<0, Lags - 1> (t, 0, 0);
    (step.template operator()<T + 1, Lags - 1> (n + T, 0, 0), ...);
}

template <int Lags, class Step>
__attribute__ ((always_inline)) inline void pipeline (int n, Step& step) noexcept
{
    if (n >= Lags - 1)
        fillAndDrain<Lags> (step, n, std::make_integer_sequence<int, Lags - 1> {});
    else // a run too short to fill the pipeline
        for (int t = 0; t < n + Lags - 1; ++t)
            step.template operator()<-1, -1> (t, t - n + 1 > 0 ? t - n + 1 : 0, t < Lags - 1 ? t : Lags - 1);
}

// Whether the stage of that lag runs at a step (see pipeline).
template <int First, int Last>
inline bool runs (int lag, int first, int last) noexcept
{
    if constexpr (First >= 0)
        return First <= lag && lag <= Last;
    else
        return first <= lag && lag <= last;
}

void voices (Bank& bank, const ShelfRun& shelves, const float* left, const float* right, const float* floor,
             Lanes* out, int n) noexcept
{
    Section* v = bank.sections;
    Shared shared[3];
    for (int k = 0; k < 3; ++k)
        shared[k].load (v[k], shelves.s1[k], shelves.s2[k]);
    Pair lowpasses, highpasses; // sections 3 and 4, 5 and 6
    lowpasses.load (v[3], v[4]);
    highpasses.load (v[5], v[6]);
    Single last;
    last.load (v[7]);
    Four envelope = load (bank.envelope);
    const Four cubic = load (bank.cubicShare), quadratic = load (bank.quadraticShare);
    const Four attack = all<Four> (bank.attack), release = all<Four> (bank.release);

    // Two pipelines, each holding a step's work to what the processor can
    // keep in flight. Within a step the later stages go first, so each reads
    // what the stage before left at the step before.
    Eight towards1 {}, towards2 {};
    const Shelf* setOf1 = shelves.sets; // the sets of the samples stages 1 and 2 take next
    const Shelf* setOf2 = shelves.sets;
    auto shelved = [&]<int First, int Last> (int t, int first, int lastLag) __attribute__ ((always_inline))
    {
        auto runs = [=] (int lag) { return avx2::runs<First, Last> (lag, first, lastLag); };
        TinyWatch watch;
        if (runs (2))
        {
            const Eight o = shared[2].run<false> (towards2, setOf2[2], watch);
            store (shelves.out[t - 2], _mm256_extractf128_ps (o, 1));
            store (out[t - 2], _mm256_castps256_ps128 (o));
        }
        if (runs (1))
            towards2 = shared[1].run<false> (towards1, setOf1[1], watch), setOf2 = setOf1;
        if (runs (0))
        {
            const Shelf* set = shelves.sets + 3 * shelves.setOf[t];
            // (left, left, right, right, left, right, 0, 0)
            const Eight in = _mm256_blend_ps (_mm256_blend_ps (_mm256_broadcast_ss (left + t), _mm256_broadcast_ss (right + t), 0b00101100),
                                              _mm256_setzero_ps(), 0b11000000);
            towards1 = shared[0].run<true> (in, set[0], watch);
            setOf1 = set;
        }
        if (__builtin_expect (watch.any<true>(), 0))
            for (auto& s : shared)
                s.flushMemories();
    };
    pipeline<3> (n, shelved);

    // Sections 3 and 4 (lags 0 and 1); the shaper: envelope (flushed where
    // used) and normalised input (2), Chebyshev polynomials (3); sections 5
    // and 6 (highpasses, 4 and 5) and 7 (6).
    Eight fromLowpasses {}, fromHighpasses {};
    Four towardsShaper {}, towardsPolynomials {}, envelopeOfThat {}, towardsHighpasses {}, towardsLast {};
    auto shaped = [&]<int First, int Last> (int t, int first, int lastLag) __attribute__ ((always_inline))
    {
        auto runs = [=] (int lag) { return avx2::runs<First, Last> (lag, first, lastLag); };
        TinyWatch watch;
        if (runs (6))
        {
            Four low;
            last.step (towardsLast, low, watch);
            store (out[t - 6], low);
        }
        if (runs (4) || runs (5))
        {
            const Eight s1Before = highpasses.s1, s2Before = highpasses.s2;
            const Eight in = Pair::inputs (towardsHighpasses, fromHighpasses);
            Eight low;
            const Eight band = highpasses.step (in, low, watch);
            fromHighpasses = highpasses.highpass (in, band, low);
            towardsLast = _mm256_extractf128_ps (fromHighpasses, 1);
            highpasses.keepIdle (runs (4), runs (5), s1Before, s2Before);
        }
        if (runs (3))
        {
            const Four u = towardsPolynomials;
            const Four chebyshev3 = sub (mul (mul (mul (all<Four> (4.0f), u), u), u), mul (all<Four> (3.0f), u));
            const Four chebyshev2 = sub (mul (mul (all<Four> (2.0f), u), u), all<Four> (1.0f));
            towardsHighpasses = mul (add (mul (cubic, chebyshev3), mul (quadratic, chebyshev2)), envelopeOfThat);
        }
        if (runs (2))
        {
            const Four y = towardsShaper;
            const Four a = _mm_castsi128_ps (magnitudeBits (y));
            const Four coef = _mm_blendv_ps (release, attack, _mm_cmplt_ps (envelope, a));
            envelope = flush (add (a, mul (sub (envelope, a), coef)));
            const Four level = add (add (_mm_broadcast_ss (floor + t - 2), envelope), all<Four> (1e-6f));
            towardsPolynomials = _mm_min_ps (all<Four> (1.0f), _mm_max_ps (all<Four> (-1.0f), _mm_div_ps (mul (all<Four> (kVoiceDrive), y), level)));
            envelopeOfThat = envelope;
        }
        if (runs (0) || runs (1))
        {
            const Eight s1Before = lowpasses.s1, s2Before = lowpasses.s2;
            const Eight in = Pair::inputs (runs (0) ? load (out[t]) : _mm_setzero_ps(), fromLowpasses);
            lowpasses.step (in, fromLowpasses, watch);
            towardsShaper = _mm256_extractf128_ps (fromLowpasses, 1);
            lowpasses.keepIdle (runs (0), runs (1), s1Before, s2Before);
        }
        if (__builtin_expect (watch.any<false>(), 0))
            lowpasses.flushMemories(), highpasses.flushMemories(), last.flushMemories();
    };
    pipeline<7> (n, shaped);

    for (int k = 0; k < 3; ++k)
        shared[k].storeTo (v[k], shelves.s1[k], shelves.s2[k]);
    lowpasses.storeTo (v[3], v[4]);
    highpasses.storeTo (v[5], v[6]);
    last.storeTo (v[7]);
    store (bank.envelope, envelope);
}

// The detectors with both channels' lowpasses in one register (left low)
// and the fast and slow envelopes in another (fast low), which select their
// coefficients with one blend. The envelopes follow a sample behind the
// lowpasses, as in runDetectors.
void detectors (Detectors& d, const float* left, const float* right, Lanes (*envelopes)[2], int n) noexcept
{
    if (n <= 0)
        return;
    const Eight pole = twice (d.pole), feed = twice (d.feed);
    const Eight filtered = _mm256_castsi256_ps (_mm256_set_epi32 (-1, -1, 0, -1, -1, -1, 0, -1)); // lane 1 of each channel reads the full band
    const Eight attack = _mm256_set_m128 (all<Four> (d.slowAttack), all<Four> (d.fastAttack));
    const Eight release = _mm256_set_m128 (all<Four> (d.slowRelease), all<Four> (d.fastRelease));
    const Eight threshold = all<Eight> (kDenormalThreshold);
    Eight low = both (d.low[0], d.low[1]);
    Eight env = both (d.fast, d.slow);

    // flushTiny, passing the value straight on unless a lane is tiny.
    auto flushRare = [&] (Eight v) noexcept {
        const Eight tiny = _mm256_cmp_ps (_mm256_castsi256_ps (magnitudeBits (v)), threshold, _CMP_LT_OQ);
        return __builtin_expect (_mm256_testz_ps (tiny, tiny), 1) ? v : Eight (_mm256_andnot_ps (tiny, v));
    };
    // The larger of the channels' magnitudes above the lowpasses, as
    // max (max (0, left), right) with max (a, b) = a < b ? b : a.
    auto peakAt = [&] (int i) noexcept {
        const Eight x = _mm256_set_m128 (_mm_broadcast_ss (right + i), _mm_broadcast_ss (left + i));
        low = _mm256_and_ps (flushRare (add (mul (feed, x), mul (pole, low))), filtered);
        const Eight v = _mm256_castsi256_ps (magnitudeBits (sub (x, low)));
        const Four peak = _mm_max_ps (_mm256_castps256_ps128 (v), _mm_setzero_ps());
        return _mm_max_ps (_mm256_extractf128_ps (v, 1), peak);
    };
    auto envelopesAt = [&] (int i, Four peak) noexcept {
        const Eight a = _mm256_set_m128 (peak, peak);
        const Eight coef = _mm256_blendv_ps (release, attack, _mm256_cmp_ps (env, a, _CMP_LT_OQ));
        env = flushRare (add (a, mul (sub (env, a), coef)));
        _mm256_storeu_ps (reinterpret_cast<float*> (envelopes[i]), env);
    };
    Four peak = peakAt (0);
    for (int i = 1; i < n; ++i)
    {
        const Four next = peakAt (i);
        envelopesAt (i - 1, peak);
        peak = next;
    }
    envelopesAt (n - 1, peak);
    store (d.low[0], _mm256_castps256_ps128 (low)), store (d.low[1], _mm256_extractf128_ps (low, 1));
    store (d.fast, _mm256_castps256_ps128 (env)), store (d.slow, _mm256_extractf128_ps (env, 1));
}

} // namespace

// A constant: no code of this unit runs before the form is chosen.
extern constinit const WideRun kVoices = &voices;
extern constinit const WideDetectors kDetectors = &detectors;

} // namespace veltrane::dsp::airvoices::avx2

#endif
