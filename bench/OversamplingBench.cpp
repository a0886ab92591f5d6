// 16x round trip (four 2x stages up, then down) of a stereo signal: our
// sample-by-sample half-band chain against JUCE's block-based polyphase IIR
// oversampler with the same factor.

#include "dsp/Oversampling.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{

constexpr int kBlock = 512;
constexpr int kStages = 4;

std::vector<float> testSignal(int n, float phase)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = 0.5f * std::sin(0.0731f * static_cast<float>(i) + phase) + 0.2f * std::sin(0.9f * static_cast<float>(i));
    return v;
}

struct ChainRoundTrip
{
    veltrane::dsp::OversamplingChain chains[2];
    std::vector<float> in[2] = { testSignal(kBlock, 0.0f), testSignal(kBlock, 1.0f) };
    std::vector<float> out[2] = { std::vector<float>(kBlock), std::vector<float>(kBlock) };

    ChainRoundTrip()
    {
        for (auto& c : chains)
            c.setStages(kStages);
    }

    void run() noexcept
    {
        // Sample by sample, left then right, as the band processing calls it.
        float buffer[veltrane::dsp::kMaxOversampledLength];
        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                chains[ch].upsample(in[ch][i], buffer);
                out[ch][i] = chains[ch].downsample(buffer);
            }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
};

struct JuceRoundTrip
{
    juce::dsp::Oversampling<float> oversampling { 2, kStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR };
    juce::AudioBuffer<float> buffer { 2, kBlock };
    std::vector<float> in[2] = { testSignal(kBlock, 0.0f), testSignal(kBlock, 1.0f) };

    JuceRoundTrip()
    {
        oversampling.initProcessing(kBlock);
    }

    void run() noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom(ch, 0, in[ch].data(), kBlock);
        juce::dsp::AudioBlock<float> block(buffer);
        auto up = oversampling.processSamplesUp(block);
        benchmark::DoNotOptimize(up.getChannelPointer(0));
        oversampling.processSamplesDown(block);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        benchmark::ClobberMemory();
    }
};

template <typename RoundTrip>
void roundTrip16x(benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    RoundTrip rt;
    for (auto _ : state)
        rt.run();
    state.SetItemsProcessed(state.iterations() * kBlock); // stereo sample frames
}

// Both in one loop, alternating, so the ratio compares the same machine state.
void chainToJuceRatio16x(benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    ChainRoundTrip ours;
    JuceRoundTrip theirs;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, theirsTime {};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        ours.run();
        const auto t1 = Clock::now();
        theirs.run();
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        theirsTime += t2 - t1;
    }
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count() / frames;
    const double theirsNs = std::chrono::duration<double, std::nano>(theirsTime).count() / frames;
    state.counters["chain_ns_per_frame"] = oursNs;
    state.counters["juce_ns_per_frame"] = theirsNs;
    state.counters["chain_over_juce"] = oursNs / theirsNs;
}

} // namespace

BENCHMARK_TEMPLATE(roundTrip16x, ChainRoundTrip)->Name("OversamplingChain16xStereo");
BENCHMARK_TEMPLATE(roundTrip16x, JuceRoundTrip)->Name("JuceOversampling16xStereo");
BENCHMARK(chainToJuceRatio16x)->Name("OversamplingChainToJuceRatio16x");
