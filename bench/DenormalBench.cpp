// A block of denormal input must cost no more than a block of normal input.
// Four inputs per quality: noise around -12 dBFS ("normal"), noise whose every
// sample is subnormal ("denormal"), noise at 1e-33 whose products inside the
// filters fall into the subnormal range ("tiny"), and digital silence, which is
// what the first two become once denormals-are-zero is set. Through the processor, as a
// host sees it (flush-to-zero set by processBlock), and through the bare engine
// with the CPU's default floating-point mode, which shows whether the engine
// itself keeps subnormals out of its state. "rtf" is seconds of audio per second.

#include "plugin/PluginProcessor.h"

#include "dsp/HarmonicEq.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

enum Input
{
    normal,
    denormal,
    tiny,
    silence
};

std::vector<float> source (Input input, std::uint32_t seed)
{
    const float scales[] = { 0.25f, 1.0e-39f, 1.0e-33f, 0.0f };
    const float scale = scales[input];
    std::vector<float> v (kBlock);
    for (auto& s : v)
    {
        seed = seed * 1664525u + 1013904223u;
        s = scale * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return v;
}

const char* inputName (Input input)
{
    const char* names[] = { "normal", "denormal", "tiny", "silence" };
    return names[input];
}

// Every band boosting with a different curve, so every path of the engine runs.
void boostEveryBand (VeltraneProcessor& p, int quality)
{
    auto set = [&p] (const char* id, float value) {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    };
    for (int b = 1; b <= 5; ++b)
    {
        const auto prefix = "b" + juce::String (b) + "_";
        set ((prefix + "gain").toRawUTF8(), 9.0f);
        set ((prefix + "type").toRawUTF8(), (float) (b * 2));
        set ((prefix + "q").toRawUTF8(), 2.0f);
    }
    set ("quality", (float) quality);
    set ("air_mid", 40.0f);
    set ("air_high", 40.0f);
}

void BM_ProcessorBlock (benchmark::State& state)
{
    const auto quality = (int) state.range (0);
    const auto input = (Input) state.range (1);
    VeltraneProcessor p;
    boostEveryBand (p, quality);
    p.prepareToPlay (kRate, kBlock);
    const auto left = source (input, 1), right = source (input, 2);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.copyFrom (0, 0, left.data(), kBlock);
        buffer.copyFrom (1, 0, right.data(), kBlock);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetLabel (juce::String (inputName (input)).toStdString());
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void BM_EngineBlockDefaultFpMode (benchmark::State& state)
{
    const auto quality = (int) state.range (0);
    const auto input = (Input) state.range (1);
    veltrane::dsp::HarmonicEqParams record;
    for (int b = 0; b < 5; ++b)
    {
        record.bands[(size_t) b].gain = 9.0f;
        record.bands[(size_t) b].type = 2 * (b + 1);
        record.bands[(size_t) b].q = 2.0f;
        record.bands[(size_t) b].frequency = 60.0f * std::pow (4.0f, (float) b);
    }
    record.quality = veltrane::dsp::Quality (quality);
    record.airMid = record.airHigh = 0.4f;
    veltrane::dsp::HarmonicEq engine;
    engine.prepare (kRate, kBlock);
    engine.setParams (record);
    const auto sourceLeft = source (input, 1), sourceRight = source (input, 2);
    std::vector<float> left (kBlock), right (kBlock);

    for (auto _ : state)
    {
        std::copy (sourceLeft.begin(), sourceLeft.end(), left.begin());
        std::copy (sourceRight.begin(), sourceRight.end(), right.begin());
        engine.setParams (record);
        engine.process (left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetLabel (inputName (input));
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * kBlock / kRate, benchmark::Counter::kIsRate);
}

void qualitiesAndInputs (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "quality", "input" });
    for (int quality = 0; quality < 3; ++quality)
        for (int input = normal; input <= silence; ++input)
            b->Args ({ quality, input });
}
} // namespace

BENCHMARK (BM_ProcessorBlock)->Apply (qualitiesAndInputs);
BENCHMARK (BM_EngineBlockDefaultFpMode)->Apply (qualitiesAndInputs);
