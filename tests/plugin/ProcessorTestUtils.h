/*
 * Small helpers with which plugin tests act as the host: they set a parameter in its own units,
 * read its raw value, build a sine buffer, run one block and collect the analysis samples.
 */
#pragma once

#include <vector>

#include "plugin/PluginProcessor.h"
#include "plugin/ProcessorImpl.h"

#include <cmath>

namespace veltrane::test
{

inline void setParam (VeltraneProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    // The setter takes a 0..1 position, so the value is normalised through the parameter's own
    // range. The id must name an existing parameter.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float paramValue (VeltraneProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline juce::AudioBuffer<float> sineBuffer (int channels, int n, float frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, n);
    // Channel ch is shifted by ch radians, so left and right never carry identical signals.
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (2.0 * M_PI * frequency * i / sampleRate + ch));
    return buffer;
}

// What the editor would read from the analysis tap now, in one piece.
inline std::vector<float> takeAnalysis (veltrane::EditorFace& face)
{
    std::vector<float> out;
    face.readAnalysis ([&out] (const float* samples, int count) { out.insert (out.end(), samples, samples + count); });
    return out;
}

inline void process (VeltraneProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

} // namespace veltrane::test
