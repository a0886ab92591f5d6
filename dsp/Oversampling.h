#pragma once

// Polyphase IIR half-band oversampling: up to four 2x stages, each two
// parallel chains of first-order allpass sections, run sample by sample.

#include "dsp/HalfBandStage.h"
#include "dsp/HalfBandWide.h"
#include "dsp/HarmonicEq.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace veltrane::dsp
{

inline constexpr int kMaxOversamplingStages = 4;
inline constexpr int kMaxOversampledLength = 1 << kMaxOversamplingStages;

// Number of 2x stages per quality: 1x, 4x, 16x.
inline constexpr int kQualityStages[numQualities] = { 0, 2, 4 };

using AllpassPath = BasicAllpassPath<float>;
using HalfBandStage = BasicHalfBandStage<float>;

// The designed coefficients and the latency table, shared by every chain.
struct OversamplingTables
{
    // Delay of an n-stage round trip in base-rate samples: the centroid of
    // its impulse response.
    static double measureLatency (int n);

    // The designed coefficient set of each stage, built on first use.
    static const std::array<HalfBandCoefs, kMaxOversamplingStages>& stageCoefs();

    // Rounded latency of each quality (0, 2 and 4 stages), built on first use.
    static const std::array<std::int32_t, numQualities>& qualityLatencies();
};

template <class V>
class BasicOversamplingChain : public OversamplingTables
{
public:
    // Loads coefficient sets 0..n-1 into the up- and downsampling stages and
    // clears their memories; n is clamped to 0..4. Higher stages are untouched.
    void setStages (int n) noexcept
    {
        stages = n < 0 ? 0 : (n > kMaxOversamplingStages ? kMaxOversamplingStages : n);
        const auto& sets = stageCoefs();
        for (int i = 0; i < stages; ++i)
        {
            up[i].load (sets[i]);
            down[i].load (sets[i]);
        }
    }

    int getFactor() const noexcept { return 1 << stages; }

    // Clears the memories of the stages in use.
    void reset() noexcept
    {
        for (int i = 0; i < stages; ++i)
        {
            up[i].clear();
            down[i].clear();
        }
    }

    // Which lanes carry used values (see BasicHalfBandStage::watched).
    void watchLanes (MaskOf<V> lanes) noexcept
    {
        for (int i = 0; i < stages; ++i)
            up[i].watched = down[i].watched = lanes;
    }

    // Clears one lane of the memories of the stages in use (vector chains).
    void resetLane (int lane) noexcept
    {
        if constexpr (std::is_same_v<V, float>)
            reset();
        else
            for (int i = 0; i < stages; ++i)
                for (auto* stage : { &up[i], &down[i] })
                    for (auto* path : { &stage->pathA, &stage->pathB })
                        for (int k = 0; k < path->count; ++k)
                            path->x1[k][lane] = path->y1[k][lane] = 0.0f;
    }

    // Writes 2^n samples (at most 16) for one input sample; returns the count.
    int upsample (V x, V* out) noexcept
    {
        // Each stage reads one buffer and writes the other (the paths must see
        // the samples in time order), arranged so that the last one writes `out`.
        V scratch[kMaxOversampledLength / 2];
        const V* in = &x;
        int length = 1;
        for (int i = 0; i < stages; ++i)
        {
            V* dst = ((stages - 1 - i) & 1) ? scratch : out;
            halfband::kernelFor (up[i]).up (up[i], in, dst, length);
            in = dst;
            length *= 2;
        }
        if (stages == 0)
            out[0] = x;
        return length;
    }

    // Decimates 2^n samples in place to one, also left in buffer[0].
    V downsample (V* buffer) noexcept
    {
        for (int i = stages - 1; i >= 0; --i)
            halfband::kernelFor (down[i]).down (down[i], buffer, 1 << i);
        return buffer[0];
    }

    static constexpr int kMaxRun = 16;
    static_assert (kMaxRun * kMaxOversampledLength / 2 <= halfband::kMaxWholeRun, "every stage of a run fits the wide kernels' single pass");

    // A run of n <= kMaxRun input samples, stage by stage: writes n x 2^stages
    // samples in time order, the same as n calls of upsample(). One kernel
    // call per stage instead of one per sample and stage, and each stage's
    // loop is long enough for successive samples to overlap.
    void upsampleRun (const V* x, int n, V* out) noexcept
    {
        BasicOversamplingChain* self = this;
        upsampleRunsOf<1> (&self, &x, n, &out);
    }

    // The inverse: decimates the n x 2^stages samples in `buffer` (used as
    // scratch) to n outputs, the same as n calls of downsample().
    void downsampleRun (V* buffer, int n, V* out) noexcept
    {
        BasicOversamplingChain* self = this;
        downsampleRunsOf<1> (&self, &buffer, n, &out);
    }

    // upsampleRun and downsampleRun for `count` chains of the same stages at
    // once (count <= kMaxChainsAtOnce): each stage's loop steps all of them.
    static constexpr int kMaxChainsAtOnce = 3;

    static void upsampleRuns (BasicOversamplingChain* const* chains, int count, const V* const* x, int n,
                              V* const* out) noexcept
    {
        byCount (count, [&] (auto p) { upsampleRunsOf<p()> (chains, x, n, out); });
    }

    static void downsampleRuns (BasicOversamplingChain* const* chains, int count, V* const* buffers, int n,
                                V* const* out) noexcept
    {
        byCount (count, [&] (auto p) { downsampleRunsOf<p()> (chains, buffers, n, out); });
    }

private:
    // Calls run with the count as a constant, 1..kMaxChainsAtOnce.
    template <class Run>
    static void byCount (int count, Run run) noexcept
    {
        switch (count)
        {
            case 1: run (std::integral_constant<int, 1>()); break;
            case 2: run (std::integral_constant<int, 2>()); break;
            case 3: run (std::integral_constant<int, 3>()); break;
            default: break;
        }
    }

    static int count (const BasicHalfBandStage<V>& stage) noexcept { return stage.pathA.count + stage.pathB.count; }

    // Stages of many sections already keep the processor busy on their own,
    // and side by side their memories no longer fit in registers.
    static bool sideBySide (const BasicHalfBandStage<V>& stage) noexcept
    {
        return stage.pathA.count + stage.pathB.count <= 4;
    }

    // One stage of P chains, in the widest form in use.
    template <int P>
    static void upStage (BasicHalfBandStage<V>* const* stage, const V* const* in, V* const* out, int length) noexcept
    {
        const BasicHalfBandStage<V>& first = *stage[0];
        const bool together = P > 1 && sideBySide (first);
        if constexpr (std::is_same_v<V, Lanes>)
        {
            const int count = first.pathA.count + first.pathB.count;
            const bool wideTogether = P > 1 && (together || halfband::wideSideBySide (count));
            if (const auto wide = halfband::wideUpRun (wideTogether ? P : 1, count))
            {
                if (wideTogether)
                    wide (stage, in, out, length);
                else
                    for (int p = 0; p < P; ++p)
                        wide (stage + p, in + p, out + p, length);
                return;
            }
        }
        if (together)
            halfband::multiKernelFor<V, P> (first).up (stage, in, out, length);
        else
            for (int p = 0; p < P; ++p)
                halfband::kernelFor (*stage[p]).up (*stage[p], in[p], out[p], length);
    }

    template <int P>
    static void downStage (BasicHalfBandStage<V>* const* stage, V* const* buffers, int length) noexcept
    {
        const BasicHalfBandStage<V>& first = *stage[0];
        const bool together = P > 1 && sideBySide (first);
        if constexpr (std::is_same_v<V, Lanes>)
        {
            const int count = first.pathA.count + first.pathB.count;
            const bool wideTogether = P > 1 && (together || halfband::wideSideBySide (count));
            if (const auto wide = halfband::wideDownRun (wideTogether ? P : 1, count))
            {
                if (wideTogether)
                    wide (stage, buffers, length);
                else
                    for (int p = 0; p < P; ++p)
                        wide (stage + p, buffers + p, length);
                return;
            }
        }
        if (together)
            halfband::multiKernelFor<V, P> (first).down (stage, buffers, length);
        else
            for (int p = 0; p < P; ++p)
                halfband::kernelFor (*stage[p]).down (*stage[p], buffers[p], length);
    }

    // Every stage writes the end of `out`, the last one all of it: a stage's
    // input is the upper half of the range it writes, and each of its steps
    // reads sample j before writing 2j and 2j + 1, which lie below the input
    // samples still to come. No scratch, so the run's data stays in cache.
    template <int P>
    static void upsampleRunsOf (BasicOversamplingChain* const* chains, const V* const* x, int n, V* const* out) noexcept
    {
        const int stages = chains[0]->stages;
        const int total = n << stages;
        const V* in[P];
        V* dst[P];
        BasicHalfBandStage<V>* stage[P];
        for (int p = 0; p < P; ++p)
            in[p] = x[p];
        int length = n;
        for (int i = 0; i < stages; ++i)
        {
            for (int p = 0; p < P; ++p)
            {
                dst[p] = out[p] + (total - 2 * length);
                stage[p] = &chains[p]->up[i];
            }
            if constexpr (std::is_same_v<V, Lanes>)
                if (i + 1 < stages)
                    if (const auto pair = halfband::wideUpPairRun (P, count (*stage[0]), count (chains[0]->up[i + 1])))
                    {
                        // Both stages at once, writing where the second would.
                        BasicHalfBandStage<V>* next[P];
                        for (int p = 0; p < P; ++p)
                            next[p] = &chains[p]->up[i + 1], dst[p] = out[p] + (total - 4 * length);
                        pair (stage, next, in, dst, length);
                        for (int p = 0; p < P; ++p)
                            in[p] = dst[p];
                        length *= 4;
                        ++i;
                        continue;
                    }
            upStage<P> (stage, in, dst, length);
            for (int p = 0; p < P; ++p)
                in[p] = dst[p];
            length *= 2;
        }
        if (stages == 0)
            for (int p = 0; p < P; ++p)
                for (int j = 0; j < n; ++j)
                    out[p][j] = x[p][j];
    }

    template <int P>
    static void downsampleRunsOf (BasicOversamplingChain* const* chains, V* const* buffers, int n, V* const* out) noexcept
    {
        BasicHalfBandStage<V>* stage[P];
        for (int i = chains[0]->stages - 1; i >= 0; --i)
        {
            for (int p = 0; p < P; ++p)
                stage[p] = &chains[p]->down[i];
            if constexpr (std::is_same_v<V, Lanes>)
                if (i > 0)
                    if (const auto pair = halfband::wideDownPairRun (P, count (*stage[0]), count (chains[0]->down[i - 1])))
                    {
                        BasicHalfBandStage<V>* lower[P];
                        for (int p = 0; p < P; ++p)
                            lower[p] = &chains[p]->down[i - 1];
                        pair (stage, lower, buffers, n << (i - 1));
                        --i;
                        continue;
                    }
            downStage<P> (stage, buffers, n << i);
        }
        for (int p = 0; p < P; ++p)
            for (int j = 0; j < n; ++j)
                out[p][j] = buffers[p][j];
    }

    BasicHalfBandStage<V> up[kMaxOversamplingStages];
    BasicHalfBandStage<V> down[kMaxOversamplingStages];
    std::int32_t stages = 0;
};

using OversamplingChain = BasicOversamplingChain<float>;

} // namespace veltrane::dsp
