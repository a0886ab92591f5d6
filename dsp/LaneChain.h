#pragma once

// The half-band oversampling chain written once for a value type: float runs
// one channel, Lanes runs four channels in step (they share the coefficients,
// so every lane does exactly what a single chain does).

#include "dsp/Lanes.h"
#include "dsp/Oversampling.h"

namespace veltrane::dsp
{

template <class V>
struct LaneChain
{
    static constexpr int kMaxSections = AllpassPath::kMaxSections;

    struct Path
    {
        float a[kMaxSections] {};
        V x1[kMaxSections] {};
        V y1[kMaxSections] {};
        int count = 0;
    };

    struct Stage
    {
        Path pathA, pathB;
    };

    Stage up[kMaxOversamplingStages];
    Stage down[kMaxOversamplingStages];
    int stages = 0;

    // Loads the designed coefficient sets of stages 0..n-1 and clears them.
    void setStages(int n)
    {
        stages = n < 0 ? 0 : (n > kMaxOversamplingStages ? kMaxOversamplingStages : n);
        const auto& sets = OversamplingChain::stageCoefs();
        for (int s = 0; s < stages; ++s)
            for (Stage* stage : { &up[s], &down[s] })
            {
                *stage = Stage {};
                for (int i = 0; i < sets[s].count; ++i)
                {
                    Path& p = (i & 1) ? stage->pathB : stage->pathA;
                    p.a[p.count++] = sets[s].coefs[i];
                }
            }
    }

    void clearLane(int lane)
    {
        for (int s = 0; s < stages; ++s)
            for (Stage* stage : { &up[s], &down[s] })
                for (Path* p : { &stage->pathA, &stage->pathB })
                    for (int i = 0; i < p->count; ++i)
                    {
                        setLane(p->x1[i], lane, 0.0f);
                        setLane(p->y1[i], lane, 0.0f);
                    }
    }

    void clear()
    {
        for (int lane = 0; lane < kLaneCount; ++lane)
            clearLane(lane);
    }

    // 2^stages samples for one input sample.
    int upsample(V x, V* out)
    {
        out[0] = x;
        int length = 1;
        for (int s = 0; s < stages; ++s)
        {
            V copy[kMaxOversampledLength / 2];
            for (int j = 0; j < length; ++j)
                copy[j] = out[j];
            run(up[s].pathA, copy, 1, out, 2, length);
            run(up[s].pathB, copy, 1, out + 1, 2, length);
            length *= 2;
        }
        return length;
    }

    // Decimates 2^stages samples in place; the result is also left in buffer[0].
    V downsample(V* buffer)
    {
        for (int s = stages - 1; s >= 0; --s)
        {
            const int length = 1 << s;
            V a[kMaxOversampledLength / 2], b[kMaxOversampledLength / 2];
            run(down[s].pathA, buffer + 1, 2, a, 1, length);
            run(down[s].pathB, buffer, 2, b, 1, length);
            for (int k = 0; k < length; ++k)
                buffer[k] = 0.5f * (a[k] + b[k]);
        }
        return buffer[0];
    }

private:
    // One path over a strided run of samples, its memories held in locals so
    // the recursion stays in registers.
    template <int N>
    static void runSections(Path& p, const V* in, int inStride, V* out, int outStride, int length)
    {
        V x1[N > 0 ? N : 1], y1[N > 0 ? N : 1];
        for (int i = 0; i < N; ++i)
        {
            x1[i] = p.x1[i];
            y1[i] = p.y1[i];
        }
        for (int j = 0; j < length; ++j)
        {
            V v = in[j * inStride];
            for (int i = 0; i < N; ++i)
            {
                const V y = (v - y1[i]) * p.a[i] + x1[i];
                x1[i] = v;
                y1[i] = flushTinyOf(y);
                v = y;
            }
            out[j * outStride] = v;
        }
        for (int i = 0; i < N; ++i)
        {
            p.x1[i] = x1[i];
            p.y1[i] = y1[i];
        }
    }

    static void run(Path& p, const V* in, int inStride, V* out, int outStride, int length)
    {
        switch (p.count)
        {
            case 0: runSections<0>(p, in, inStride, out, outStride, length); break;
            case 1: runSections<1>(p, in, inStride, out, outStride, length); break;
            case 2: runSections<2>(p, in, inStride, out, outStride, length); break;
            case 3: runSections<3>(p, in, inStride, out, outStride, length); break;
            case 4: runSections<4>(p, in, inStride, out, outStride, length); break;
            case 5: runSections<5>(p, in, inStride, out, outStride, length); break;
            default: runSections<6>(p, in, inStride, out, outStride, length); break;
        }
    }
};

} // namespace veltrane::dsp
