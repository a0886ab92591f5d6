// 16x round trip (four 2x stages up, then down) of a stereo signal: our
// sample-by-sample half-band chain, one per channel and both channels in the
// lanes of one vector chain, against JUCE's block-based polyphase IIR
// oversampler with the same factor.

#include "dsp/Lanes.h"
#include "dsp/Oversampling.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{

constexpr int kBlock = 512;
// Each stage doubles the rate, so 4 stages give 2^4 = 16x.
constexpr int kStages = 4;

// Two sines whose sum stays within ±0.7. The phase shifts only the slower one, so the channels
// differ: at i = 0, phase 0 gives 0 and phase 1 gives about 0.42.
std::vector<float> testSignal (int n, float phase)
{
    std::vector<float> v (n);
    for (int i = 0; i < n; ++i)
        v[i] = 0.5f * std::sin (0.0731f * static_cast<float> (i) + phase) + 0.2f * std::sin (0.9f * static_cast<float> (i));
    return v;
}

// Each channel needs its own chain because the filters carry state from sample to sample. That
// state also runs on from one run() to the next, while the inputs are only read and so stay the
// same for every iteration.
struct ChainRoundTrip
{
    veltrane::dsp::OversamplingChain chains[2];
    std::vector<float> in[2] = { testSignal (kBlock, 0.0f), testSignal (kBlock, 1.0f) };
    std::vector<float> out[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };

    ChainRoundTrip()
    {
        for (auto& c : chains)
            c.setStages (kStages);
    }

    void run() noexcept
    {
        // Sample by sample, left then right, as the band processing calls it.
        float buffer[veltrane::dsp::kMaxOversampledLength];
        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                // At four stages one input sample becomes 16 values in the buffer, and downsample
                // turns them back into one. The buffer is consumed before the next upsample
                // overwrites it, so both channels can share it.
                chains[ch].upsample (in[ch][i], buffer);
                out[ch][i] = chains[ch].downsample (buffer);
            }
        // Exposing the output pointers and then clobbering memory keeps the compiler from dropping
        // the stores to buffers that nobody reads.
        benchmark::DoNotOptimize (out[0].data());
        benchmark::DoNotOptimize (out[1].data());
        benchmark::ClobberMemory();
    }
};

// Both channels in step in the lanes of one vector chain (two of four lanes used).
struct LaneChainRoundTrip
{
    veltrane::dsp::BasicOversamplingChain<veltrane::dsp::Lanes> chain;
    std::vector<float> in[2] = { testSignal (kBlock, 0.0f), testSignal (kBlock, 1.0f) };
    std::vector<float> out[2] = { std::vector<float> (kBlock), std::vector<float> (kBlock) };

    LaneChainRoundTrip() { chain.setStages (kStages); }

    void run() noexcept
    {
        veltrane::dsp::Lanes buffer[veltrane::dsp::kMaxOversampledLength];
        for (int i = 0; i < kBlock; ++i)
        {
            // Lane 0 is left and lane 1 right. The two spare lanes are fed zeros, yet the vector
            // arithmetic covers them as well, so the cost per frame is that of a full vector.
            chain.upsample (veltrane::dsp::Lanes { in[0][i], in[1][i], 0.0f, 0.0f }, buffer);
            const veltrane::dsp::Lanes y = chain.downsample (buffer);
            out[0][i] = y[0];
            out[1][i] = y[1];
        }
        benchmark::DoNotOptimize (out[0].data());
        benchmark::DoNotOptimize (out[1].data());
        benchmark::ClobberMemory();
    }
};

struct JuceRoundTrip
{
    // JUCE takes the channel count first and then the factor as an exponent: 4 means 2^4 = 16x.
    juce::dsp::Oversampling<float> oversampling { 2, kStages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR };
    juce::AudioBuffer<float> buffer { 2, kBlock };
    std::vector<float> in[2] = { testSignal (kBlock, 0.0f), testSignal (kBlock, 1.0f) };

    JuceRoundTrip()
    {
        // Allocates the internal buffers for blocks of up to kBlock samples; it must run before
        // the first processSamplesUp.
        oversampling.initProcessing (kBlock);
    }

    void run() noexcept
    {
        // Refilled on every run because processSamplesDown writes its result over this buffer;
        // without the copy, the next run would filter its own output. The copy is part of the
        // measured time.
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, in[ch].data(), kBlock);
        juce::dsp::AudioBlock<float> block (buffer);
        // The returned block refers to the oversampler's own storage, 16 * 512 = 8192 samples per
        // channel, and processSamplesDown reads from there.
        auto up = oversampling.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampling.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
};

template <typename RoundTrip>
void roundTrip16x (benchmark::State& state)
{
    // Flushes denormals to zero on this thread until the function returns, so slow subnormal
    // arithmetic in the filter states cannot distort the timing.
    juce::ScopedNoDenormals noDenormals;
    RoundTrip rt;
    for (auto _ : state)
        rt.run();
    // A left and right pair counts as one item, so one iteration adds 512, not 1024.
    state.SetItemsProcessed (state.iterations() * kBlock); // stereo sample frames
}

// All three in one loop, alternating, so the ratios compare the same machine state.
void chainToJuceRatio16x (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    ChainRoundTrip single;
    LaneChainRoundTrip lanes;
    JuceRoundTrip juceChain;
    using Clock = std::chrono::steady_clock;
    // The braces matter: a duration declared without them would start with an indeterminate value,
    // and these are summed into.
    Clock::duration singleTime {}, lanesTime {}, juceTime {};
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        single.run();
        // Each inner timestamp ends one interval and starts the next, so three measurements need
        // four clock reads and each interval carries about one read of overhead.
        const auto t1 = Clock::now();
        lanes.run();
        const auto t2 = Clock::now();
        juceChain.run();
        const auto t3 = Clock::now();
        singleTime += t1 - t0;
        lanesTime += t2 - t1;
        juceTime += t3 - t2;
    }
    const double frames = static_cast<double> (state.iterations()) * kBlock;
    auto perFrame = [frames] (Clock::duration d) { return std::chrono::duration<double, std::nano> (d).count() / frames; };
    state.counters["chain_ns_per_frame"] = perFrame (singleTime);
    state.counters["lanes_ns_per_frame"] = perFrame (lanesTime);
    state.counters["juce_ns_per_frame"] = perFrame (juceTime);
    // The frame count cancels out. Below 1 means our chain is faster: 10 ns against 20 ns per
    // frame gives 0.5.
    state.counters["chain_over_juce"] = perFrame (singleTime) / perFrame (juceTime);
    state.counters["lanes_over_juce"] = perFrame (lanesTime) / perFrame (juceTime);
}

} // namespace

BENCHMARK_TEMPLATE (roundTrip16x, ChainRoundTrip)->Name ("OversamplingChain16xStereo");
BENCHMARK_TEMPLATE (roundTrip16x, LaneChainRoundTrip)->Name ("OversamplingLanes16xStereo");
BENCHMARK_TEMPLATE (roundTrip16x, JuceRoundTrip)->Name ("JuceOversampling16xStereo");
// The time the library itself reports here covers all three round trips together; the separate
// costs are in the counters.
BENCHMARK (chainToJuceRatio16x)->Name ("OversamplingChainToJuceRatio16x");
