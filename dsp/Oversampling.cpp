/*
 * Computes the allpass coefficients of the four half-band stages and the delay that each quality
 * adds. Both tables are function-local statics filled on first use, and the latency table depends
 * on the other: measureLatency() sets up a chain whose setStages() fetches the coefficients
 * through stageCoefs(), so they are designed before the impulse runs. That dependency must stay
 * one-way, because a static that re-enters its own initialiser is undefined behaviour.
 */
#include "dsp/Oversampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

} // namespace

void HalfBandCoefs::design (int n, double transition)
{
    std::fill (std::begin (coefs), std::end (coefs), 0.0f);
    count = std::clamp (n, 0, kMaxCoefs);
    if (count <= 0)
        return;

    const double pi = std::numbers::pi;
    // A wider transition gives a smaller k: 0.04 yields t of about 0.88 and k of about 0.78, while
    // 0.225 yields k of about 0.21.
    const double t = std::tan ((1.0 - 2.0 * transition) * pi / 4.0);
    const double k = t * t;
    const double s = std::pow (1.0 - k * k, 0.25);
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
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow (q, double (j) * (j + 1))
                                * std::sin ((2.0 * j + 1.0) * c * pi / order);
            num += term;
            if (std::fabs (term) < kSeriesEnd)
                break;
        }
        double den = 0.0;
        for (int j = 1; j < kMaxSeriesTerms; ++j)
        {
            const double term = ((j & 1) ? -1.0 : 1.0) * std::pow (q, double (j) * j)
                                * std::cos (2.0 * j * c * pi / order);
            den += term;
            if (std::fabs (term) < kSeriesEnd)
                break;
        }

        // Both theta series carry a factor of 2 that cancels in this quotient. The 0.5 is what
        // remains of the denominator's constant term, which is why the sum for den starts at j =
        // 1.
        const double w = num * std::pow (q, 0.25) / (den + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt ((1.0 - w2 / k) * (1.0 - w2 * k)) / (1.0 + w2);
        coefs[i] = static_cast<float> ((1.0 - x) / (1.0 + x));
    }
}

double OversamplingTables::measureLatency (int n)
{
    OversamplingChain chain;
    chain.setStages (n);
    double sum = 0.0, moment = 0.0;
    float buffer[kMaxOversampledLength];
    for (int i = 0; i < kLatencyImpulseLength; ++i)
    {
        chain.upsample (i == 0 ? 1.0f : 0.0f, buffer);
        const double h = chain.downsample (buffer);
        sum += h;
        moment += i * h;
    }
    // With no stages the impulse comes back at i = 0, so moment and the result are 0. The test
    // keeps a zero sum from becoming a divisor.
    return sum == 0.0 ? 0.0 : moment / sum;
}

const std::array<HalfBandCoefs, kMaxOversamplingStages>& OversamplingTables::stageCoefs()
{
    static const std::array<HalfBandCoefs, kMaxOversamplingStages> sets = [] {
        std::array<HalfBandCoefs, kMaxOversamplingStages> s {};
        for (int i = 0; i < kMaxOversamplingStages; ++i)
            s[i].design (kStageCounts[i], kStageTransitions[i]);
        return s;
    }();
    return sets;
}

// The first call pushes a 4096-sample impulse through a chain for each quality, so it costs far
// more than later calls, which just return the array.
const std::array<std::int32_t, numQualities>& OversamplingTables::qualityLatencies()
{
    static const std::array<std::int32_t, numQualities> latencies = [] {
        std::array<std::int32_t, numQualities> l {};
        for (int q = 0; q < numQualities; ++q)
            l[q] = static_cast<std::int32_t> (std::lround (measureLatency (kQualityStages[q])));
        return l;
    }();
    return latencies;
}

} // namespace veltrane::dsp
