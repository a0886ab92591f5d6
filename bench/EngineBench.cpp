// Whole-engine cost at 48 kHz stereo in 512-sample blocks. The "rtf" counter
// is the real-time factor: seconds of audio processed per second of CPU.

#include "dsp/HarmonicEq.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using veltrane::dsp::HarmonicEq;
using veltrane::dsp::HarmonicEqParams;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kSourceLength = 48000;

// One second of program-like material: a few tones and some noise, around -12 dBFS.
struct Source
{
    std::vector<float> left, right;

    Source() : left (kSourceLength), right (kSourceLength)
    {
        std::uint32_t seed = 1u;
        for (int i = 0; i < kSourceLength; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
            const double t = i / kRate;
            const double tones = 0.12 * std::sin (2 * M_PI * 55.0 * t) + 0.08 * std::sin (2 * M_PI * 440.0 * t)
                                 + 0.04 * std::sin (2 * M_PI * 3300.0 * t);
            left[i] = static_cast<float> (tones) + 0.05f * noise;
            right[i] = static_cast<float> (0.9 * tones) - 0.05f * noise;
        }
    }
};

constexpr int kSaturatingTypes[5] = { 0, 2, 3, 6, 8 }; // Tube, Solid, Tape, Digital, Rectify
constexpr int kCleanTypes[5] = { 10, 10, 10, 10, 10 };

HarmonicEqParams fiveBoosts (int quality, float air, const int (&types)[5] = kSaturatingTypes)
{
    HarmonicEqParams p;
    const float frequencies[5] = { 80.0f, 400.0f, 1500.0f, 5000.0f, 10000.0f };
    for (int b = 0; b < 5; ++b)
    {
        p.bands[b].frequency = frequencies[b];
        p.bands[b].gain = 6.0f;
        p.bands[b].type = types[b];
    }
    p.quality = veltrane::dsp::Quality (quality);
    p.airMid = p.airHigh = air;
    return p;
}

void runEngine (benchmark::State& state, const HarmonicEqParams& params)
{
    static const Source source;
    HarmonicEq eq;
    eq.prepare (kRate, kBlock);
    eq.setParams (params);
    eq.reset();
    std::vector<float> left (kBlock), right (kBlock);
    int position = 0;
    for (auto _ : state)
    {
        std::copy_n (source.left.begin() + position, kBlock, left.begin());
        std::copy_n (source.right.begin() + position, kBlock, right.begin());
        eq.setParams (params);
        eq.process (left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        position = (position + kBlock) % (kSourceLength - kBlock);
    }
    state.counters["rtf"] = benchmark::Counter (static_cast<double> (state.iterations()) * kBlock / kRate,
                                                benchmark::Counter::kIsRate);
}

void BM_EngineIdleDefault4x (benchmark::State& state)
{
    HarmonicEqParams p;
    p.quality = veltrane::dsp::kQuality4x;
    runEngine (state, p);
}

void BM_EngineFiveBoosts4x (benchmark::State& state) { runEngine (state, fiveBoosts (1, 0.0f)); }
// An equaliser with nothing saturating: five "Clean" boosts.
void BM_EngineFiveCleanBoosts4x (benchmark::State& state) { runEngine (state, fiveBoosts (1, 0.0f, kCleanTypes)); }
void BM_EngineFiveBoosts16xFullAir (benchmark::State& state) { runEngine (state, fiveBoosts (2, 1.0f)); }

// The two parts of the worst case on their own: the bands without air, and
// the air exciter on idle bands.
void BM_EngineFiveBoosts16xNoAir (benchmark::State& state) { runEngine (state, fiveBoosts (2, 0.0f)); }
void BM_EngineIdleFullAir (benchmark::State& state)
{
    HarmonicEqParams p;
    p.quality = veltrane::dsp::kQuality16x;
    p.airMid = p.airHigh = 1.0f;
    runEngine (state, p);
}
} // namespace

BENCHMARK (BM_EngineIdleDefault4x);
BENCHMARK (BM_EngineFiveBoosts4x);
BENCHMARK (BM_EngineFiveCleanBoosts4x);
BENCHMARK (BM_EngineFiveBoosts16xFullAir);
BENCHMARK (BM_EngineFiveBoosts16xNoAir);
BENCHMARK (BM_EngineIdleFullAir);
