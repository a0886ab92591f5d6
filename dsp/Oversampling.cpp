#include "dsp/Oversampling.h"

#include <algorithm>
#include <numbers>
#include <utility>

namespace veltrane::dsp
{

namespace
{

constexpr int kMaxSeriesTerms = 64;
constexpr double kSeriesEnd = 1e-100;

// Count and transition width of each stage; later stages run at higher rates
// and can afford wider transitions.
constexpr int kStageCounts[kMaxOversamplingStages] = { 8, 4, 3, 3 };
constexpr double kStageTransitions[kMaxOversamplingStages] = { 0.04, 0.145, 0.2, 0.225 };

constexpr int kLatencyImpulseLength = 4096;

// A path's sections copied into locals for the run of one stage, so their
// memories stay in registers from sample to sample: the recursion through y1
// is the critical path of the whole chain.
template <int N>
struct LocalPath
{
    std::array<float, N> a, x1, y1;

    explicit LocalPath(const AllpassPath& p) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            a[i] = p.coefs[i];
            x1[i] = p.x1[i];
            y1[i] = p.y1[i];
        }
    }

    void storeTo(AllpassPath& p) const noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            p.x1[i] = x1[i];
            p.y1[i] = y1[i];
        }
    }

    float process(float v) noexcept
    {
        for (int i = 0; i < N; ++i)
        {
            const float y = (v - y1[i]) * a[i] + x1[i];
            x1[i] = v;
            y1[i] = std::abs(y) < 1e-20f ? 0.0f : y;
            v = y;
        }
        return v;
    }
};

// One stage upwards: `length` samples in, 2 x `length` out.
template <int NA, int NB>
void upStage(HalfBandStage& stage, const float* in, float* out, int length) noexcept
{
    LocalPath<NA> a(stage.pathA);
    LocalPath<NB> b(stage.pathB);
    for (int j = 0; j < length; ++j)
    {
        out[2 * j] = a.process(in[j]);
        out[2 * j + 1] = b.process(in[j]);
    }
    a.storeTo(stage.pathA);
    b.storeTo(stage.pathB);
}

// One stage downwards, in place: 2 x `length` samples in, `length` out.
template <int NA, int NB>
void downStage(HalfBandStage& stage, float* buffer, int length) noexcept
{
    LocalPath<NA> a(stage.pathA);
    LocalPath<NB> b(stage.pathB);
    for (int k = 0; k < length; ++k)
        buffer[k] = 0.5f * (a.process(buffer[2 * k + 1]) + b.process(buffer[2 * k]));
    a.storeTo(stage.pathA);
    b.storeTo(stage.pathB);
}

struct StageKernel
{
    void (*up)(HalfBandStage&, const float*, float*, int) noexcept;
    void (*down)(HalfBandStage&, float*, int) noexcept;
};

// Kernels by coefficient count: path A takes ceil(count / 2) sections, path B the rest.
template <std::size_t... Count>
constexpr auto makeStageKernels(std::index_sequence<Count...>)
{
    return std::array<StageKernel, sizeof...(Count)> {
        StageKernel { &upStage<(Count + 1) / 2, Count / 2>, &downStage<(Count + 1) / 2, Count / 2> }...
    };
}

constexpr auto kStageKernels = makeStageKernels(std::make_index_sequence<HalfBandCoefs::kMaxCoefs + 1>());

} // namespace

void HalfBandCoefs::design(int n, double transition)
{
    std::fill(std::begin(coefs), std::end(coefs), 0.0f);
    count = std::clamp(n, 0, kMaxCoefs);
    if (count <= 0)
        return;

    const double pi = std::numbers::pi;
    const double t = std::tan((1.0 - 2.0 * transition) * pi / 4.0);
    const double k = t * t;
    const double s = std::pow(1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - s) / (1.0 + s);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    const double order = 2.0 * count + 1.0;

    for (int i = 0; i < count; ++i)
    {
        const double c = i + 1.0;

        // Theta-function series of the elliptic design, summed until a term
        // falls below kSeriesEnd (that term still counts).
        double num = 0.0;
        for (int j = 0; j < kMaxSeriesTerms; ++j)
        {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, double(j) * (j + 1))
                              * std::sin((2.0 * j + 1.0) * c * pi / order);
            num += term;
            if (std::fabs(term) < kSeriesEnd)
                break;
        }
        double den = 0.0;
        for (int j = 1; j < kMaxSeriesTerms; ++j)
        {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow(q, double(j) * j)
                              * std::cos(2.0 * j * c * pi / order);
            den += term;
            if (std::fabs(term) < kSeriesEnd)
                break;
        }

        const double w = num * std::pow(q, 0.25) / (den + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt((1.0 - w2 / k) * (1.0 - w2 * k)) / (1.0 + w2);
        coefs[i] = static_cast<float>((1.0 - x) / (1.0 + x));
    }
}

void AllpassPath::clear() noexcept
{
    std::fill(std::begin(x1), std::end(x1), 0.0f);
    std::fill(std::begin(y1), std::end(y1), 0.0f);
}

void HalfBandStage::load(const HalfBandCoefs& set) noexcept
{
    pathA = {};
    pathB = {};
    for (int i = 0; i < set.count; ++i)
    {
        AllpassPath& path = (i & 1) ? pathB : pathA;
        path.coefs[path.count++] = set.coefs[i];
    }
}

void HalfBandStage::clear() noexcept
{
    pathA.clear();
    pathB.clear();
}

void OversamplingChain::setStages(int n) noexcept
{
    stages = std::clamp(n, 0, kMaxOversamplingStages);
    const auto& sets = stageCoefs();
    for (int i = 0; i < stages; ++i)
    {
        up[i].load(sets[i]);
        down[i].load(sets[i]);
    }
}

void OversamplingChain::reset() noexcept
{
    for (int i = 0; i < stages; ++i)
    {
        up[i].clear();
        down[i].clear();
    }
}

int OversamplingChain::upsample(float x, float* out) noexcept
{
    out[0] = x;
    int length = 1;
    for (int i = 0; i < stages; ++i)
    {
        // The paths must see the samples in time order, so work from a copy.
        float copy[kMaxOversampledLength / 2];
        std::copy(out, out + length, copy);
        HalfBandStage& stage = up[i];
        kStageKernels[stage.pathA.count + stage.pathB.count].up(stage, copy, out, length);
        length *= 2;
    }
    return length;
}

float OversamplingChain::downsample(float* buffer) noexcept
{
    for (int j = stages - 1; j >= 0; --j)
    {
        HalfBandStage& stage = down[j];
        kStageKernels[stage.pathA.count + stage.pathB.count].down(stage, buffer, 1 << j);
    }
    return buffer[0];
}

double OversamplingChain::measureLatency(int n)
{
    OversamplingChain chain;
    chain.setStages(n);
    double sum = 0.0, moment = 0.0;
    float buffer[kMaxOversampledLength];
    for (int i = 0; i < kLatencyImpulseLength; ++i)
    {
        chain.upsample(i == 0 ? 1.0f : 0.0f, buffer);
        const double h = chain.downsample(buffer);
        sum += h;
        moment += i * h;
    }
    return sum == 0.0 ? 0.0 : moment / sum;
}

const std::array<HalfBandCoefs, kMaxOversamplingStages>& OversamplingChain::stageCoefs()
{
    static const std::array<HalfBandCoefs, kMaxOversamplingStages> sets = [] {
        std::array<HalfBandCoefs, kMaxOversamplingStages> s {};
        for (int i = 0; i < kMaxOversamplingStages; ++i)
            s[i].design(kStageCounts[i], kStageTransitions[i]);
        return s;
    }();
    return sets;
}

const std::array<std::int32_t, 3>& OversamplingChain::qualityLatencies()
{
    static const std::array<std::int32_t, 3> latencies = [] {
        std::array<std::int32_t, 3> l {};
        for (int q = 0; q < 3; ++q)
            l[q] = static_cast<std::int32_t>(std::lround(measureLatency(kQualityStages[q])));
        return l;
    }();
    return latencies;
}

} // namespace veltrane::dsp
