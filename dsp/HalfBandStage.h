#pragma once

// One 2x half-band step in one direction, and the kernels that run it over
// the samples of a stage. Written for a sample type V: float for one channel,
// or a GCC/Clang float vector for several channels in step, every lane doing
// exactly what the float version does.

#include "dsp/Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace veltrane::dsp
{

// Allpass coefficients of one elliptic half-band filter.
struct HalfBandCoefs
{
    static constexpr int kMaxCoefs = 12;

    float coefs[kMaxCoefs] {};
    std::int32_t count = 0;

    // Designs `count` coefficients for the given transition width (fraction
    // of the sample rate, 0..0.5). A count of 0 or below leaves all zeros.
    void design (int count, double transition);
};

// A cascade of first-order allpass sections y = (v - y1) a + x1.
template <class V>
struct BasicAllpassPath
{
    static constexpr int kMaxSections = HalfBandCoefs::kMaxCoefs / 2;

    float coefs[kMaxSections] {};
    V x1[kMaxSections] {};
    V y1[kMaxSections] {};
    std::int32_t count = 0;

    V process (V v) noexcept
    {
        for (int i = 0; i < count; ++i)
        {
            const V y = (v - y1[i]) * coefs[i] + x1[i];
            x1[i] = v;
            y1[i] = flushTiny<Tiny::rare> (y);
            v = y; // the next section gets the unflushed value
        }
        return v;
    }

    void clear() noexcept
    {
        for (int i = 0; i < kMaxSections; ++i)
            x1[i] = y1[i] = V {};
    }
};

// Path A holds the even-indexed coefficients, path B the odd-indexed ones.
template <class V>
struct BasicHalfBandStage
{
    BasicAllpassPath<V> pathA, pathB;

    // The lanes whose values are used. The wide form looks for tiny memories
    // in these alone: the others carry silence, and their chains are cleared
    // before they are used again, so whether they are flushed is never heard.
    MaskOf<V> watched = allLanes();

    // The wide form's choice alone (it changes no result): how many more runs
    // go step by step since one that had to be run again that way.
    std::int32_t stepwiseRuns = 0;

    static constexpr MaskOf<V> allLanes() noexcept
    {
        if constexpr (std::is_same_v<V, float>)
            return true;
        else
            return LaneMask {} - 1;
    }

    void load (const HalfBandCoefs& set) noexcept
    {
        pathA = {};
        pathB = {};
        for (int i = 0; i < set.count; ++i)
        {
            auto& path = (i & 1) ? pathB : pathA;
            path.coefs[path.count++] = set.coefs[i];
        }
    }

    void clear() noexcept
    {
        pathA.clear();
        pathB.clear();
    }
};

namespace halfband
{

// A path's sections copied into locals for the run of one stage, so their
// memories stay in registers from sample to sample: the recursion through y1
// is the critical path of the whole chain.
template <class V, int N>
struct LocalPath
{
    std::array<float, N> a;
    std::array<V, N> x1, y1;

    LocalPath() = default;
    explicit LocalPath (const BasicAllpassPath<V>& p) noexcept { load (p); }

    void load (const BasicAllpassPath<V>& p) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            a[i] = p.coefs[i];
            x1[i] = p.x1[i];
            y1[i] = p.y1[i];
        }
    }

    void storeTo (BasicAllpassPath<V>& p) const noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            p.x1[i] = x1[i];
            p.y1[i] = y1[i];
        }
    }

    V process (V v) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            const V y = (v - y1[i]) * a[i] + x1[i];
            x1[i] = v;
            y1[i] = flushTiny<Tiny::rare> (y);
            v = y;
        }
        return v;
    }
};

// One stage upwards: `length` samples in, 2 x `length` out.
template <class V, int NA, int NB>
void upStage (BasicHalfBandStage<V>& stage, const V* in, V* out, int length) noexcept
{
    LocalPath<V, NA> a (stage.pathA);
    LocalPath<V, NB> b (stage.pathB);
    for (int j = 0; j < length; ++j)
    {
        out[2 * j] = a.process (in[j]);
        out[2 * j + 1] = b.process (in[j]);
    }
    a.storeTo (stage.pathA);
    b.storeTo (stage.pathB);
}

// One stage downwards, in place: 2 x `length` samples in, `length` out.
template <class V, int NA, int NB>
void downStage (BasicHalfBandStage<V>& stage, V* buffer, int length) noexcept
{
    LocalPath<V, NA> a (stage.pathA);
    LocalPath<V, NB> b (stage.pathB);
    for (int k = 0; k < length; ++k)
        buffer[k] = 0.5f * (a.process (buffer[2 * k + 1]) + b.process (buffer[2 * k]));
    a.storeTo (stage.pathA);
    b.storeTo (stage.pathB);
}

// The paths of P chains' stages in locals for one run.
template <class V, int NA, int NB, int P>
struct LocalStages
{
    LocalPath<V, NA> a[P];
    LocalPath<V, NB> b[P];
    BasicHalfBandStage<V>* const* stages;

    explicit LocalStages (BasicHalfBandStage<V>* const* s) noexcept : stages (s)
    {
        for (int p = 0; p < P; ++p)
        {
            a[p].load (stages[p]->pathA);
            b[p].load (stages[p]->pathB);
        }
    }

    void storeBack() const noexcept
    {
        for (int p = 0; p < P; ++p)
        {
            a[p].storeTo (stages[p]->pathA);
            b[p].storeTo (stages[p]->pathB);
        }
    }
};

// The same stage of P chains at once, each loop stepping all P side by side:
// the chains are independent, so their recursions overlap instead of each
// waiting on its own.
template <class V, int NA, int NB, int P>
void upStages (BasicHalfBandStage<V>* const* stages, const V* const* in, V* const* out, int length) noexcept
{
    LocalStages<V, NA, NB, P> local (stages);
    for (int j = 0; j < length; ++j)
        for (int p = 0; p < P; ++p)
        {
            out[p][2 * j] = local.a[p].process (in[p][j]);
            out[p][2 * j + 1] = local.b[p].process (in[p][j]);
        }
    local.storeBack();
}

template <class V, int NA, int NB, int P>
void downStages (BasicHalfBandStage<V>* const* stages, V* const* buffers, int length) noexcept
{
    LocalStages<V, NA, NB, P> local (stages);
    for (int k = 0; k < length; ++k)
        for (int p = 0; p < P; ++p)
            buffers[p][k] = 0.5f * (local.a[p].process (buffers[p][2 * k + 1]) + local.b[p].process (buffers[p][2 * k]));
    local.storeBack();
}

template <class V>
struct StageKernel
{
    void (*up) (BasicHalfBandStage<V>&, const V*, V*, int) noexcept;
    void (*down) (BasicHalfBandStage<V>&, V*, int) noexcept;
};

template <class V>
struct MultiStageKernel
{
    void (*up) (BasicHalfBandStage<V>* const*, const V* const*, V* const*, int) noexcept;
    void (*down) (BasicHalfBandStage<V>* const*, V* const*, int) noexcept;
};

// Kernels by coefficient count: path A takes ceil(count / 2) sections, path B the rest.
template <class V, std::size_t... Count>
constexpr auto makeStageKernels (std::index_sequence<Count...>)
{
    return std::array<StageKernel<V>, sizeof...(Count)> { StageKernel<V> {
        &upStage<V, (Count + 1) / 2, Count / 2>, &downStage<V, (Count + 1) / 2, Count / 2> }... };
}

template <class V>
inline constexpr auto kStageKernels = makeStageKernels<V> (std::make_index_sequence<HalfBandCoefs::kMaxCoefs + 1>());

template <class V>
inline const StageKernel<V>& kernelFor (const BasicHalfBandStage<V>& stage) noexcept
{
    return kStageKernels<V>[stage.pathA.count + stage.pathB.count];
}

template <class V, int P, std::size_t... Count>
constexpr auto makeMultiStageKernels (std::index_sequence<Count...>)
{
    return std::array<MultiStageKernel<V>, sizeof...(Count)> { MultiStageKernel<V> {
        &upStages<V, (Count + 1) / 2, Count / 2, P>, &downStages<V, (Count + 1) / 2, Count / 2, P> }... };
}

template <class V, int P>
inline constexpr auto kMultiStageKernels = makeMultiStageKernels<V, P> (std::make_index_sequence<HalfBandCoefs::kMaxCoefs + 1>());

// Stages of the same coefficient count for P chains at once.
template <class V, int P>
inline const MultiStageKernel<V>& multiKernelFor (const BasicHalfBandStage<V>& stage) noexcept
{
    return kMultiStageKernels<V, P>[stage.pathA.count + stage.pathB.count];
}

} // namespace halfband

} // namespace veltrane::dsp
