// The AVX2 form of the channel tails for two or three packs at once: pack 0
// in the low half of each eight-lane register, pack 1 in the high half and a
// third pack in a four-lane register beside them, with exactly the
// arithmetic of channelTails lane by lane. The filter loops wait on their
// recursions, so there the third pack's work fills issue slots that would
// stay idle; where one of its filters feeds another (the highpass sections,
// mud1 and mud2) the two share eight lanes, the second a sample behind. The
// first and last loops are bound by their instruction count, so the last one
// takes the third pack's samples two at a time in eight lanes wherever no
// recursion orders them. Packs whose harmonic filters have settled at +0
// run only the delay lines, the clean energies and that last loop. Built
// with -mavx2 and entered only through the pointers below once the processor
// is known to support it; nothing here is inline code shared with other
// units, so the lanes are handled with intrinsics and local functions only.

#if defined(__AVX2__)

#include "dsp/ChannelKernel.h"

#include <immintrin.h>

#include <limits>

namespace veltrane::dsp::tails::avx2
{
namespace
{
// The registers of one value for every pack: packs 0 and 1, and for Three pack 2.
struct Two
{
    static constexpr int kPacks = 2;
    __m256 pair;
};

struct Three
{
    static constexpr int kPacks = 3;
    __m256 pair;
    __m128 third;
};

// Plain Lanes accesses: unlike the unaligned intrinsics they carry the type,
// so the compiler knows that a store of lanes leaves the packs' pointers as
// they were instead of loading them again after each one.
inline __m128 load (const Lanes& v) noexcept { return v; }
inline __m128 load (const LaneMask& m) noexcept { return (__m128) m; }
inline void store (Lanes& v, __m128 x) noexcept { v = x; }

// The packs' values, of (c) giving pack c's Lanes or LaneMask.
template <class R, class F>
inline R gather (F&& of) noexcept
{
    const __m256 pair = _mm256_set_m128 (load (of (1)), load (of (0)));
    if constexpr (R::kPacks == 2)
        return { pair };
    else
        return { pair, load (of (2)) };
}

// Stores each pack's value to to (c).
template <class R, class F>
inline void scatter (R v, F&& to) noexcept
{
    store (to (0), _mm256_castps256_ps128 (v.pair));
    store (to (1), _mm256_extractf128_ps (v.pair, 1));
    if constexpr (R::kPacks == 3)
        store (to (2), v.third);
}

// A member of each pack's frame or state, and sample i of each pack's run.
template <class R, class P, class M>
inline R field (P* const* packs, M member) noexcept
{
    return gather<R> ([&](int c) -> const auto& { return packs[c]->*member; });
}

template <class R, class P, class M>
inline void setField (P* const* packs, M member, R v) noexcept
{
    scatter (
        v, [&](int c) -> auto& { return packs[c]->*member; });
}

template <class R>
inline R at (const Lanes* const* runs, int i) noexcept
{
    return gather<R> ([&] (int c) -> const Lanes& { return runs[c][i]; });
}

// f (registers...) for the pair's registers of the values, then for the
// third pack's. One pack's step at a time keeps few temporaries alive
// beside the states; the processor overlaps the two steps all the same.
template <class F, class... R>
inline void each (F&& f, R&&... values) noexcept
{
    f (values.pair...);
    if constexpr (((std::remove_cvref_t<R>::kPacks == 3) && ...))
        f (values.third...);
}

inline __m256 add (__m256 a, __m256 b) noexcept { return _mm256_add_ps (a, b); }
inline __m256 sub (__m256 a, __m256 b) noexcept { return _mm256_sub_ps (a, b); }
inline __m256 mul (__m256 a, __m256 b) noexcept { return _mm256_mul_ps (a, b); }
inline __m256 div (__m256 a, __m256 b) noexcept { return _mm256_div_ps (a, b); }
inline __m256 all (float v, __m256) noexcept { return _mm256_set1_ps (v); }
// pick (mask, a, b): masks are all ones or all zeros per lane. Written out,
// as the compiler turns the blend intrinsic into a compare and a blend when
// the mask is loaded instead of computed.
inline __m256 pick (__m256 mask, __m256 a, __m256 b) noexcept
{
    __m256 picked;
    asm("vblendvps %3, %2, %1, %0"
        : "=x"(picked)
        : "x"(b), "xm"(a), "x"(mask));
    return picked;
}
// pick (mask, a, +0).
inline __m256 only (__m256 mask, __m256 a) noexcept { return _mm256_and_ps (mask, a); }
inline __m256 notZero (__m256 v) noexcept { return _mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_NEQ_UQ); }

inline __m256 either (__m256 a, __m256 b) noexcept { return _mm256_or_ps (a, b); }
// All ones where v is infinite or NaN.
inline __m256 notFinite (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_cmp_ps (magnitude, _mm256_set1_ps (std::numeric_limits<float>::max()), _CMP_NLE_UQ);
}

// flushTiny: |v| < kDenormalThreshold becomes +0, NaN passes.
inline __m256 flush (__m256 v) noexcept
{
    const __m256 magnitude = _mm256_and_ps (v, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    return _mm256_andnot_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (kDenormalThreshold), _CMP_LT_OQ), v);
}

// clampOf: MAXPS (lo, v), then MINPS (hi, .), NaN passing as on the SSE form.
inline __m256 clamp (__m256 v, float lo, float hi) noexcept
{
    return _mm256_min_ps (_mm256_set1_ps (hi), _mm256_max_ps (_mm256_set1_ps (lo), v));
}

inline __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
inline __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }
inline __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
inline __m128 div (__m128 a, __m128 b) noexcept { return _mm_div_ps (a, b); }
inline __m128 all (float v, __m128) noexcept { return _mm_set1_ps (v); }
inline __m128 pick (__m128 mask, __m128 a, __m128 b) noexcept
{
    __m128 picked;
    asm("vblendvps %3, %2, %1, %0"
        : "=x"(picked)
        : "x"(b), "xm"(a), "x"(mask));
    return picked;
}
inline __m128 only (__m128 mask, __m128 a) noexcept { return _mm_and_ps (mask, a); }
inline __m128 notZero (__m128 v) noexcept { return _mm_cmp_ps (v, _mm_setzero_ps(), _CMP_NEQ_UQ); }

inline __m128 either (__m128 a, __m128 b) noexcept { return _mm_or_ps (a, b); }
inline __m128 notFinite (__m128 v) noexcept
{
    const __m128 magnitude = _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return _mm_cmp_ps (magnitude, _mm_set1_ps (std::numeric_limits<float>::max()), _CMP_NLE_UQ);
}

inline __m128 flush (__m128 v) noexcept
{
    const __m128 magnitude = _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    return _mm_andnot_ps (_mm_cmp_ps (magnitude, _mm_set1_ps (kDenormalThreshold), _CMP_LT_OQ), v);
}

inline __m128 clamp (__m128 v, float lo, float hi) noexcept
{
    return _mm_min_ps (_mm_set1_ps (hi), _mm_max_ps (_mm_set1_ps (lo), v));
}

// onePoleStep: state = flush (state + (in - state) coefficient).
template <class V>
inline V onePole (V& state, V in, V coefficient) noexcept
{
    state = flush (add (state, mul (sub (in, state), coefficient)));
    return state;
}

// svfStep with Tiny::common.
template <class V>
inline V svf (V in, V a1, V a2, V a3, V& s1, V& s2, V& low) noexcept
{
    const V e0 = sub (in, s2);
    const V bp = add (mul (a1, s1), mul (a2, e0));
    low = add (add (s2, mul (a2, s1)), mul (a3, e0));
    s1 = flush (sub (mul (all (2.0f, in), bp), s1));
    s2 = flush (sub (mul (all (2.0f, in), low), s2));
    return bp;
}

// One float in every lane of every register.
template <class R>
inline R all (float v) noexcept
{
    if constexpr (R::kPacks == 2)
        return { _mm256_set1_ps (v) };
    else
        return { _mm256_set1_ps (v), _mm_set1_ps (v) };
}

inline Two sub (Two a, Two b) noexcept { return { sub (a.pair, b.pair) }; }
inline Three sub (Three a, Three b) noexcept { return { sub (a.pair, b.pair), sub (a.third, b.third) }; }

// A loop's invariants for three packs take more registers than there are
// beside its recursions' states, and the compiler would rather spill a
// state (a store and a load on the recursion's path) than a coefficient.
// Read through a pointer it cannot follow, the invariants are loaded at
// each step instead, as operands; for two packs they stay in registers.
template <class R, class T>
inline const T& kept (const T& invariants) noexcept
{
    const T* p = &invariants;
    if constexpr (R::kPacks == 3)
        asm volatile(""
                     : "+r"(p));
    return *p;
}

// The register of `Width` lanes.
template <int Width>
struct Register;
template <>
struct Register<8>
{
    using Type = __m256;
};
template <>
struct Register<4>
{
    using Type = __m128;
};

// A frame's values the outputs use, in registers of `Width` lanes.
template <int Width>
struct OutputCoefs
{
    using V = typename Register<Width>::Type;
    V boosting, saturating, lowShelf, highShelf, tapeLowPrevious, tapeLowStep, correlationPrevious, correlationStep;
    V k, lift;
};

// The band-limited signal of a sample.
template <class C, class V>
inline V shelved (const C& c, V x, V band, V low) noexcept
{
    const V kBand = mul (c.k, band);
    return pick (c.lowShelf, low, pick (c.highShelf, sub (sub (x, kBand), low), kBand));
}

// The outputs of a sample, given the clean delta's lowpass L and the
// band-limited signal S: the recursion-free rest of channelTails' last loop.
template <class C, class V>
inline void outputs (const C& c, V delta, V pt, V rho, V H, V L, V S, V e, V keep, V& output, V& harmonic,
                     V& reference, V& solo) noexcept
{
    const V one = all (1.0f, delta);
    const V w = only (c.saturating, add (c.tapeLowPrevious, mul (c.tapeLowStep, pt)));
    const V corr = add (c.correlationPrevious, mul (c.correlationStep, pt));
    const V a = mul (clamp (mul (rho, corr), -0.05882353f, 0.05882353f), e);
    const V added = add (mul (add (mul (mul (w, keep), L), H), e), mul (mul (keep, a), delta));
    output = add (mul (keep, delta), added);
    harmonic = only (c.saturating, mul (H, e));
    reference = mul (add (one, a), delta);
    solo = add (mul (add (one, mul (c.lift, keep)), S), added);
}

using Frame = ChannelFrame<Lanes>;
using State = ChannelState<Lanes>;

// The packs' delay lines of clean deltas, at byte offsets of their write
// positions: one add and one and per step, and no scaling in the addresses.
template <class R>
struct DelayLines
{
    static constexpr std::size_t kWrap = sizeof (State::delay) - 1;
    ChannelState<Lanes>* const* states;
    std::size_t lag, previousLag;
    std::size_t w[R::kPacks];

    DelayLines (ChannelState<Lanes>* const* packs, const ChannelContext& ctx) noexcept
        : states (packs), lag ((std::size_t) ctx.latency * sizeof (Lanes)),
          previousLag ((std::size_t) ctx.previousLatency * sizeof (Lanes))
    {
#pragma GCC unroll 3
        for (int c = 0; c < R::kPacks; ++c)
            w[c] = (std::size_t) states[c]->writeIndex * sizeof (Lanes);
    }

    Lanes& entry (int c, std::size_t offset) const noexcept
    {
        return *reinterpret_cast<Lanes*> (reinterpret_cast<char*> (states[c]->delay) + (offset & kWrap));
    }
    // The entry at pack c's write position.
    Lanes& entry (int c) const noexcept { return entry (c, w[c]); }

    void step() noexcept
    {
#pragma GCC unroll 3
        for (int c = 0; c < R::kPacks; ++c)
            w[c] = (w[c] + sizeof (Lanes)) & kWrap;
    }

    // The clean deltas delayed like the chain (crossfaded at pq between the
    // qualities' delays), so that the correlation compares the residual with
    // the fundamental it actually came from.
    R aligned (float pq) const noexcept
    {
        R a = gather<R> ([&] (int c) -> const Lanes& { return entry (c, w[c] - lag); });
        if (pq < 1.0f)
        {
            const R before = gather<R> ([&] (int c) -> const Lanes& { return entry (c, w[c] - previousLag); });
            each ([pq] (auto& a, auto before) { a = add (before, mul (sub (a, before), all (pq, before))); }, a, before);
        }
        return a;
    }

    void store() const noexcept
    {
#pragma GCC unroll 3
        for (int c = 0; c < R::kPacks; ++c)
            states[c]->writeIndex = (int) (w[c] / sizeof (Lanes));
    }
};

// channelTails' last loop for the packs: the outputs from the correlations
// rho and the harmonics H, with the packs' deltas and type positions also as
// registers (delta, pt).
template <class R>
void outputLoop (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states, const Lanes* const* xs,
                 const Lanes* const* bands, const Lanes* const* lows, const Lanes* const* deltas,
                 const Lanes* const* pts, const R* delta, const R* pt, const R* rho, const R* H, const float* d,
                 const float* e, int n, const RateConstants& rc, ChannelOut<Lanes>* const* outs) noexcept
{
    constexpr int kPacks = R::kPacks;
    // The third pack's value in both halves of eight lanes (with two packs, unused).
    const auto twice = [] (R v) {
        if constexpr (kPacks == 3)
            return _mm256_set_m128 (v.third, v.third);
        else
            return v.pair;
    };
    R lowpass = field<R> (states, &State::low), bandPower = field<R> (states, &State::bandPower);
    const R tapeLowPrevious = field<R> (frames, &Frame::tapeLowPrevious);
    const R correlationPrevious = field<R> (frames, &Frame::correlationPrevious);
    const R boosting = field<R> (frames, &Frame::boosting), saturating = field<R> (frames, &Frame::saturating);
    const R lowShelf = field<R> (frames, &Frame::lowShelf), highShelf = field<R> (frames, &Frame::highShelf);
    const R tapeLowStep = sub (field<R> (frames, &Frame::tapeLow), tapeLowPrevious);
    const R correlationStep = sub (field<R> (frames, &Frame::correlation), correlationPrevious);
    const R k = field<R> (frames, &Frame::k), lift = sub (field<R> (frames, &Frame::linearGain), all<R> (1.0f));
    const auto coefsOf = [&] (auto of) {
        return OutputCoefs<sizeof (of (boosting)) / sizeof (float)> {
            of (boosting), of (saturating), of (lowShelf), of (highShelf), of (tapeLowPrevious),
            of (tapeLowStep), of (correlationPrevious), of (correlationStep), of (k), of (lift)
        };
    };
    const R lowLowpass = all<R> (rc.lowLowpass), bandPowerCoef = all<R> (rc.bandPowerCoef);
    struct
    {
        OutputCoefs<8> pair;
        OutputCoefs<4> third;
        OutputCoefs<8> thirds;
        R lowLowpass, bandPowerCoef;
    } const invariants { coefsOf ([] (R v) { return v.pair; }),
                         coefsOf ([] (R v) {
                             if constexpr (kPacks == 3)
                                 return v.third;
                             else
                                 return _mm256_castps256_ps128 (v.pair);
                         }),
                         coefsOf (twice),
                         lowLowpass,
                         bandPowerCoef };

    // One sample of the pair (and with both, of the third pack) as channelTails has it.
    const auto step = [&] (int i, auto... group) {
        const auto& v = kept<R> (invariants);
        const R x = at<R> (xs, i), band = at<R> (bands, i), low = at<R> (lows, i);
        const auto one = [&] (const auto& c, auto& output, auto& harmonic, auto& reference, auto& solo,
                              auto& lowpass, auto& bandPower, auto x, auto band, auto low, auto delta, auto pt,
                              auto rho, auto H, auto lowLowpass, auto bandPowerCoef) {
            const auto keep = pick (c.boosting, all (1.0f - d[i], x), all (1.0f, x));
            const auto L = onePole (lowpass, delta, lowLowpass);
            const auto S = shelved (c, x, band, low);
            outputs (c, delta, pt, rho, H, L, S, all (e[i], x), keep, output, harmonic, reference, solo);
            bandPower = flush (add (bandPower, mul (sub (mul (S, S), bandPower), bandPowerCoef)));
        };
        R output, harmonic, reference, solo;
        (
            [&] (auto which) {
                const auto part = [&](auto&& r) -> auto&
                {
                    if constexpr (decltype (which)::value == 0)
                        return r.pair;
                    else
                        return r.third;
                };
                one (part (v), part (output), part (harmonic), part (reference), part (solo), part (lowpass),
                     part (bandPower), part (x), part (band), part (low), part (delta[i]), part (pt[i]),
                     part (rho[i]), part (H[i]), part (v.lowLowpass), part (v.bandPowerCoef));
            }(group),
            ...);
        const auto put = [&] (auto member, const auto& value) {
            store (outs[0][i].*member, _mm256_castps256_ps128 (value.pair));
            store (outs[1][i].*member, _mm256_extractf128_ps (value.pair, 1));
            if constexpr (sizeof...(group) == 2)
                store (outs[2][i].*member, value.third);
        };
        put (&ChannelOut<Lanes>::output, output), put (&ChannelOut<Lanes>::harmonic, harmonic);
        put (&ChannelOut<Lanes>::reference, reference), put (&ChannelOut<Lanes>::solo, solo);
    };
    using Pair = std::integral_constant<int, 0>;
    using Third = std::integral_constant<int, 1>;

    int i = 0;
    if constexpr (kPacks == 3)
    {
        // The third pack's samples i and i + 1 side by side in eight lanes
        // for all but its two filters, which step through them in order.
        for (; i + 1 < n; i += 2)
        {
            step (i, Pair {});
            step (i + 1, Pair {});
            const auto& v = kept<R> (invariants);
            const auto both = [&] (const Lanes* run) {
                return _mm256_loadu_ps (reinterpret_cast<const float*> (run + i));
            };
            const auto ofBoth = [&] (const R* values) {
                return _mm256_set_m128 (values[i + 1].third, values[i].third);
            };
            const auto halves = [] (float a, float b) {
                return _mm256_set_m128 (_mm_set1_ps (b), _mm_set1_ps (a));
            };
            const __m128 L0 = onePole (lowpass.third, load (deltas[2][i]), v.lowLowpass.third);
            const __m128 L1 = onePole (lowpass.third, load (deltas[2][i + 1]), v.lowLowpass.third);
            const __m256 S = shelved (v.thirds, both (xs[2]), both (bands[2]), both (lows[2]));
            const __m256 keep =
                pick (v.thirds.boosting, halves (1.0f - d[i], 1.0f - d[i + 1]), _mm256_set1_ps (1.0f));
            __m256 output, harmonic, reference, solo;
            outputs (v.thirds, both (deltas[2]), both (pts[2]), ofBoth (rho), ofBoth (H), _mm256_set_m128 (L1, L0),
                     S, halves (e[i], e[i + 1]), keep, output, harmonic, reference, solo);
            const __m256 square = mul (S, S);
            for (const __m128 sq : { _mm256_castps256_ps128 (square), _mm256_extractf128_ps (square, 1) })
                bandPower.third =
                    flush (add (bandPower.third, mul (sub (sq, bandPower.third), v.bandPowerCoef.third)));
            const auto put = [&] (auto member, __m256 value) {
                store (outs[2][i].*member, _mm256_castps256_ps128 (value));
                store (outs[2][i + 1].*member, _mm256_extractf128_ps (value, 1));
            };
            put (&ChannelOut<Lanes>::output, output), put (&ChannelOut<Lanes>::harmonic, harmonic);
            put (&ChannelOut<Lanes>::reference, reference), put (&ChannelOut<Lanes>::solo, solo);
        }
    }
    for (; i < n; ++i)
    {
        if constexpr (kPacks == 3)
            step (i, Pair {}, Third {});
        else
            step (i, Pair {});
    }
    setField (states, &State::low, lowpass), setField (states, &State::bandPower, bandPower);
}

template <class R>
void tails (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states, const Lanes* const* xs,
            const Lanes* const* bands, const Lanes* const* lows, const Lanes* const* deltas,
            const Lanes* const* residuals, const Lanes* const* pts, const float* pq, const float* d, const float* e,
            int n, const ChannelContext& ctx, ChannelOut<Lanes>* const* outs) noexcept
{
    constexpr int kPacks = R::kPacks;
    const RateConstants& rc = *ctx.rc;
    R E[kMaxBlock], rho[kMaxBlock], P[kMaxBlock], X[kMaxBlock], H[kMaxBlock], delta[kMaxBlock], pt[kMaxBlock];
    // The third pack's value in both halves of eight lanes (with two packs, unused).
    const auto twice = [] (R v) {
        if constexpr (kPacks == 3)
            return _mm256_set_m128 (v.third, v.third);
        else
            return v.pair;
    };
    for (int i = 0; i < n; ++i)
    {
        delta[i] = at<R> (deltas, i);
        pt[i] = at<R> (pts, i);
    }

    {
        const float cd = rc.correlationDecay;
        struct
        {
            R pole, decay, rest;
        } const invariants { all<R> (rc.dcBlockerPole), all<R> (cd), all<R> (1.0f - cd) };
        DelayLines<R> lines (states, ctx);
        R dcIn = field<R> (states, &State::dcIn), dcOut = field<R> (states, &State::dcOut);
        R cross = field<R> (states, &State::cross), cleanEnergy = field<R> (states, &State::cleanEnergy);
        for (int i = 0; i < n; ++i)
        {
            const auto& v = kept<R> (invariants);
            lines.step();
#pragma GCC unroll 3
            for (int c = 0; c < kPacks; ++c)
                lines.entry (c) = deltas[c][i];
            const R aligned = lines.aligned (pq[i]);
            const R residual = at<R> (residuals, i);
            each (
                [] (auto& dcOut, auto& cross, auto& cleanEnergy, auto& rho, auto& E, auto aligned, auto residual,
                    auto dcIn, auto pole, auto decay, auto rest) {
                    const auto blocked = add (mul (pole, dcOut), sub (residual, dcIn));
                    dcOut = flush (blocked);
                    cross = flush (add (mul (decay, cross), mul (mul (rest, blocked), aligned)));
                    cleanEnergy = flush (add (mul (decay, cleanEnergy), mul (mul (rest, aligned), aligned)));
                    const auto ratio = clamp (div (cross, add (cleanEnergy, all (1e-12f, cross))), -1.0f, 1.0f);
                    rho = only (notZero (cross), ratio);
                    E = sub (blocked, mul (rho, aligned));
                },
                dcOut, cross, cleanEnergy, rho[i], E[i], aligned, residual, dcIn, v.pole, v.decay, v.rest);
            dcIn = residual;
        }
        lines.store();
        setField (states, &State::dcIn, dcIn), setField (states, &State::dcOut, dcOut);
        setField (states, &State::cross, cross), setField (states, &State::cleanEnergy, cleanEnergy);
    }

    {
        const auto highpass = [&] (int k) {
            return gather<R> ([&] (int c) -> const Lanes& { return states[c]->highpass[k]; });
        };
        R hp0 = highpass (0), hp1 = highpass (1), hp2 = highpass (2), hp3 = highpass (3);
        const R b1 = field<R> (frames, &Frame::b1), b2 = field<R> (frames, &Frame::b2);
        const R b3 = field<R> (frames, &Frame::b3), kh = field<R> (frames, &Frame::kh);
        struct
        {
            R b1, b2, b3, kh;
            __m256 b1s, b2s, b3s, khs;
        } const invariants { b1, b2, b3, kh, twice (b1), twice (b2), twice (b3), twice (kh) };

        // One section of the highpass: its output for input u.
        const auto section = [] (auto u, auto& s1, auto& s2, auto b1, auto b2, auto b3, auto kh) {
            decltype (u) hpLow;
            const auto hpBand = svf (u, b1, b2, b3, s1, s2, hpLow);
            return sub (sub (u, mul (kh, hpBand)), hpLow);
        };
        const auto pairSections = [&] (int i) {
            const auto& v = kept<R> (invariants);
            const __m256 u = section (E[i].pair, hp0.pair, hp1.pair, v.b1.pair, v.b2.pair, v.b3.pair, v.kh.pair);
            P[i].pair = section (u, hp2.pair, hp3.pair, v.b1.pair, v.b2.pair, v.b3.pair, v.kh.pair);
        };
        if constexpr (kPacks == 2)
            for (int i = 0; i < n; ++i)
                pairSections (i);
        else if (n > 0)
        {
            // The third pack's two sections side by side in eight lanes, the
            // second (high half) a sample behind the first: each step takes
            // sample i + 1 through the first and the first's output of sample
            // i through the second. The first section's sample 0 and the
            // second's last sample go alone.
            const auto& v0 = kept<R> (invariants);
            __m128 first1 = hp0.third, first2 = hp1.third;
            __m128 u = section (E[0].third, first1, first2, v0.b1.third, v0.b2.third, v0.b3.third, v0.kh.third);
            __m256 s1 = _mm256_set_m128 (hp2.third, first1), s2 = _mm256_set_m128 (hp3.third, first2);
            int i = 0;
            for (; i + 1 < n; ++i)
            {
                pairSections (i);
                const auto& v = kept<R> (invariants);
                const __m256 out = section (_mm256_set_m128 (u, E[i + 1].third), s1, s2, v.b1s, v.b2s, v.b3s, v.khs);
                P[i].third = _mm256_extractf128_ps (out, 1);
                u = _mm256_castps256_ps128 (out);
            }
            pairSections (i);
            const auto& v = kept<R> (invariants);
            __m128 second1 = _mm256_extractf128_ps (s1, 1), second2 = _mm256_extractf128_ps (s2, 1);
            P[i].third = section (u, second1, second2, v.b1.third, v.b2.third, v.b3.third, v.kh.third);
            hp0.third = _mm256_castps256_ps128 (s1), hp1.third = _mm256_castps256_ps128 (s2);
            hp2.third = second1, hp3.third = second2;
        }
        const R hp[4] = { hp0, hp1, hp2, hp3 };
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            scatter (hp[k], [&] (int c) -> Lanes& { return states[c]->highpass[k]; });
    }

    {
        R mud1 = field<R> (states, &State::mud1), mud2 = field<R> (states, &State::mud2);
        const R toneBlendPrevious = field<R> (frames, &Frame::toneBlendPrevious);
        const R mudCutPrevious = field<R> (frames, &Frame::mudCutPrevious);
        struct
        {
            R lowpass, toneBlendPrevious, toneBlendStep, mudCutPrevious, mudCutStep;
        } const invariants { all<R> (rc.mudLowpass), toneBlendPrevious,
                             sub (field<R> (frames, &Frame::toneBlend), toneBlendPrevious), mudCutPrevious,
                             sub (field<R> (frames, &Frame::mudCut), mudCutPrevious) };
        const auto blend = [] (auto& X, auto M, auto P, auto E, auto pt, auto toneBlendPrevious, auto toneBlendStep,
                               auto mudCutPrevious, auto mudCutStep) {
            const auto toneBlend = add (toneBlendPrevious, mul (toneBlendStep, pt));
            const auto mudCut = add (mudCutPrevious, mul (mudCutStep, pt));
            X = add (E, mul (toneBlend, sub (sub (P, mul (mudCut, M)), E)));
        };
        const auto pairStep = [&] (int i) {
            const auto& v = kept<R> (invariants);
            onePole (mud1.pair, P[i].pair, v.lowpass.pair);
            const __m256 M = onePole (mud2.pair, mud1.pair, v.lowpass.pair);
            blend (X[i].pair, M, P[i].pair, E[i].pair, pt[i].pair, v.toneBlendPrevious.pair, v.toneBlendStep.pair,
                   v.mudCutPrevious.pair, v.mudCutStep.pair);
        };
        const auto thirdBlend = [&] (int i, __m128 M) {
            if constexpr (kPacks == 3)
            {
                const auto& v = kept<R> (invariants);
                blend (X[i].third, M, P[i].third, E[i].third, pt[i].third, v.toneBlendPrevious.third,
                       v.toneBlendStep.third, v.mudCutPrevious.third, v.mudCutStep.third);
            }
        };
        if constexpr (kPacks == 2)
            for (int i = 0; i < n; ++i)
                pairStep (i);
        else if (n > 0)
        {
            // The third pack's mud1 and mud2 side by side in eight lanes, mud2
            // (high half) a sample behind: each step takes sample i through
            // mud1 and mud1's sample i - 1 through mud2. mud1's sample 0 and
            // mud2's last sample go alone.
            const auto& v0 = kept<R> (invariants);
            __m128 first = mud1.third;
            onePole (first, P[0].third, v0.lowpass.third);
            __m256 mud = _mm256_set_m128 (mud2.third, first);
            const __m256 lowpass = _mm256_set_m128 (v0.lowpass.third, v0.lowpass.third);
            pairStep (0);
            int i = 1;
            for (; i < n; ++i)
            {
                pairStep (i);
                const __m256 in = _mm256_set_m128 (_mm256_castps256_ps128 (mud), P[i].third);
                onePole (mud, in, lowpass);
                thirdBlend (i - 1, _mm256_extractf128_ps (mud, 1));
            }
            const auto& v = kept<R> (invariants);
            __m128 second = _mm256_extractf128_ps (mud, 1);
            thirdBlend (i - 1, onePole (second, _mm256_castps256_ps128 (mud), v.lowpass.third));
            mud1.third = _mm256_castps256_ps128 (mud), mud2.third = second;
        }
        setField (states, &State::mud1, mud1), setField (states, &State::mud2, mud2);
    }

    {
        R tone = field<R> (states, &State::tone), bump = field<R> (states, &State::bump);
        R crush1 = field<R> (states, &State::crush1), crush2 = field<R> (states, &State::crush2);
        struct
        {
            R toneCoef, bumpCoef, crusherCoef, bumpMix;
        } const invariants { field<R> (frames, &Frame::toneCoef), field<R> (frames, &Frame::bumpCoef),
                             field<R> (frames, &Frame::crusherCoef), field<R> (frames, &Frame::bumpMix) };
        for (int i = 0; i < n; ++i)
        {
            const auto& v = kept<R> (invariants);
            each (
                [] (auto& H, auto& tone, auto& bump, auto& crush1, auto& crush2, auto X, auto toneCoef,
                    auto bumpCoef, auto crusherCoef, auto bumpMix) {
                    const auto T = onePole (tone, X, toneCoef);
                    const auto U = onePole (bump, X, bumpCoef);
                    onePole (crush1, T, crusherCoef);
                    const auto Z = onePole (crush2, crush1, crusherCoef);
                    H = add (mul (bumpMix, U), Z);
                },
                H[i], tone, bump, crush1, crush2, X[i], v.toneCoef, v.bumpCoef, v.crusherCoef, v.bumpMix);
        }
        setField (states, &State::tone, tone), setField (states, &State::bump, bump);
        setField (states, &State::crush1, crush1), setField (states, &State::crush2, crush2);
    }

    outputLoop<R> (frames, states, xs, bands, lows, deltas, pts, delta, pt, rho, H, d, e, n, rc, outs);
}

// tails for packs in which no lane saturates and whose harmonic filters hold
// +0 (see settledTails): the delay lines and clean energies as the first loop
// of tails has them, then its last loop with rho and H at +0. Returns false,
// having changed nothing the whole tails would not write alike, where a
// delayed delta is not finite.
template <class R>
bool settled (const ChannelFrame<Lanes>* const* frames, ChannelState<Lanes>* const* states, const Lanes* const* xs,
              const Lanes* const* bands, const Lanes* const* lows, const Lanes* const* deltas, const Lanes* const* pts,
              const float* pq, const float* d, const float* e, int n, const ChannelContext& ctx,
              ChannelOut<Lanes>* const* outs) noexcept
{
    constexpr int kPacks = R::kPacks;
    const RateConstants& rc = *ctx.rc;
    const float cd = rc.correlationDecay;
    const struct
    {
        R decay, rest;
    } invariants { all<R> (cd), all<R> (1.0f - cd) };
    DelayLines<R> lines (states, ctx);
    R cleanEnergy = field<R> (states, &State::cleanEnergy), infinite = all<R> (0.0f);
    for (int i = 0; i < n; ++i)
    {
        const auto& v = kept<R> (invariants);
        lines.step();
#pragma GCC unroll 3
        for (int c = 0; c < kPacks; ++c)
            lines.entry (c) = deltas[c][i];
        const R aligned = lines.aligned (pq[i]);
        each (
            [] (auto& cleanEnergy, auto& infinite, auto aligned, auto decay, auto rest) {
                cleanEnergy = flush (add (mul (decay, cleanEnergy), mul (mul (rest, aligned), aligned)));
                infinite = either (infinite, notFinite (aligned));
            },
            cleanEnergy, infinite, aligned, v.decay, v.rest);
    }
    int found = _mm256_movemask_ps (infinite.pair);
    if constexpr (kPacks == 3)
        found |= _mm_movemask_ps (infinite.third);
    if (found != 0)
        return false;
    lines.store();
    setField (states, &State::cleanEnergy, cleanEnergy);

    R delta[kMaxBlock], pt[kMaxBlock], zero[kMaxBlock];
    for (int i = 0; i < n; ++i)
    {
        delta[i] = at<R> (deltas, i);
        pt[i] = at<R> (pts, i);
        zero[i] = all<R> (0.0f);
    }
    outputLoop<R> (frames, states, xs, bands, lows, deltas, pts, delta, pt, zero, zero, d, e, n, rc, outs);
    return true;
}
} // namespace

// Constants: no code of this unit runs before the form is chosen.
extern constinit const WideTailsRun kTailsPair = &tails<Two>;
extern constinit const WideTailsRun kTailsTriple = &tails<Three>;
extern constinit const WideSettledRun kSettledPair = &settled<Two>;
extern constinit const WideSettledRun kSettledTriple = &settled<Three>;

} // namespace veltrane::dsp::tails::avx2

#endif
