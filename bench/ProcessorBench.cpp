// The whole processor (input routing, gain, engine, safety path, meters) as the
// host drives it: 512-sample stereo blocks with the factory preset "Master
// Harmonic Excite" (16x). The "rtf" counter is the real-time factor: seconds of
// audio processed per second of CPU.

#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
constexpr int kBlock = 512;

// One second of program-like material at the given rate, around -12 dBFS.
juce::AudioBuffer<float> programMaterial (double rate)
{
    const int n = (int) rate;
    juce::AudioBuffer<float> source (2, n);
    juce::Random random (1);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double tones = 0.12 * std::sin (2 * M_PI * 55.0 * t) + 0.08 * std::sin (2 * M_PI * 440.0 * t)
                             + 0.04 * std::sin (2 * M_PI * 3300.0 * t);
        const float noise = 0.05f * (random.nextFloat() - 0.5f);
        source.setSample (0, i, (float) tones + noise);
        source.setSample (1, i, (float) (0.9 * tones) - noise);
    }
    return source;
}

bool loadFactoryPreset (VeltraneProcessor& processor, const juce::String& name)
{
    auto& manager = processor.getPresetManager();
    for (int i = 0; i < (int) manager.presets.size(); ++i)
    {
        if (manager.presets[(size_t) i].isFactory && manager.presets[(size_t) i].name == name)
        {
            manager.loadPreset (i);
            return true;
        }
    }
    return false;
}

// Runs a prepared processor over program material in 512-sample blocks.
void runProcessor (benchmark::State& state, VeltraneProcessor& processor, double rate)
{
    processor.prepareToPlay (rate, kBlock);
    const auto source = programMaterial (rate);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, position, kBlock);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::DoNotOptimize (block.getReadPointer (1));
        position = (position + kBlock) % (source.getNumSamples() - kBlock);
    }
    processor.releaseResources();
    state.counters["rtf"] = benchmark::Counter ((double) state.iterations() * kBlock / rate, benchmark::Counter::kIsRate);
}

// The parameter state needs a message manager; the benchmark's thread plays
// the message thread. Scoped to each run: a static one would outlive JUCE's
// own statics.
void BM_ProcessorMasterHarmonicExcite16x (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    if (! loadFactoryPreset (processor, "Master Harmonic Excite"))
    {
        state.SkipWithError ("factory preset \"Master Harmonic Excite\" not found");
        return;
    }
    runProcessor (state, processor, (double) state.range (0));
}

// Five "Clean" boosts of +6 dB at 4x: an equaliser with nothing saturating.
void BM_ProcessorFiveCleanBoosts4x (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    const auto set = [&processor] (const juce::String& id, float value) {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    const float frequencies[veltrane::params::numBands] = { 80.0f, 400.0f, 1500.0f, 5000.0f, 10000.0f };
    for (int b = 0; b < veltrane::params::numBands; ++b)
    {
        set (veltrane::params::bandId (b, "freq"), frequencies[b]);
        set (veltrane::params::bandId (b, "gain"), 6.0f);
        set (veltrane::params::bandId (b, "type"), 10.0f); // "Clean"
    }
    set ("quality", 1.0f); // 4x
    runProcessor (state, processor, 48000.0);
}

// A fresh instance: every band idle, default quality.
void BM_ProcessorDefault48k (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    runProcessor (state, processor, 48000.0);
}
} // namespace

BENCHMARK (BM_ProcessorMasterHarmonicExcite16x)->ArgName ("rate")->Arg (44100)->Arg (48000)->Arg (96000);
BENCHMARK (BM_ProcessorFiveCleanBoosts4x);
BENCHMARK (BM_ProcessorDefault48k);
