#pragma once

// Drives the EQ graph the way the editor does: audio through the real
// processor, the graph's tick every 33 ms of audio. Shared by the graph's tests
// and its paint benchmark; no test framework here.

#include "plugin/PluginProcessor.h"
#include "ui/EqGraph.h"
#include "tools/PinkNoise.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace veltrane::test
{

// The tools' pink noise, 14 dB louder: about -4 dBFS RMS, so the bands run hot.
class PinkNoise
{
public:
    explicit PinkNoise (std::int64_t seed = 7) : pink (seed) {}
    float next() noexcept { return 5.0f * pink.next(); }

private:
    veltrane::PinkNoise pink;
};

// Sets a parameter in real units as a host would.
inline void setParameter (VeltraneProcessor& processor, const juce::String& id, float realValue)
{
    auto* p = processor.apvts.getParameter (id);
    jassert (p != nullptr);
    p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

// Runs `seconds` of audio from `source` through the processor in device blocks
// of 528 samples (11 ms at 48 kHz) and ticks the graph after every third block.
template <typename Source>
void runAudio (VeltraneProcessor& processor, ui::EqGraph* graph, float seconds, Source&& source,
               double sampleRate = 48000.0)
{
    constexpr int block = 528;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int blocks = (int) (seconds * sampleRate / block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
        {
            const float v = source();
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        processor.processBlock (buffer, midi);
        if (graph != nullptr && b % 3 == 2)
            graph->advance ((float) (3 * block / sampleRate));
    }
}

// The graph's busiest look: five boosted bands through their default curves,
// both air controls up, and two seconds of pink noise through the processor.
inline void makeLive (VeltraneProcessor& processor, ui::EqGraph& graph)
{
    static constexpr float gains[] = { 6.0f, 4.5f, 7.5f, 5.0f, 6.0f };
    for (int band = 0; band < 5; ++band)
        setParameter (processor, "b" + juce::String (band + 1) + "_gain", gains[band]);
    setParameter (processor, "air_mid", 60.0f);
    setParameter (processor, "air_high", 70.0f);
    PinkNoise noise;
    runAudio (processor, &graph, 2.0f, [&noise] { return noise.next(); });
}

} // namespace veltrane::test
