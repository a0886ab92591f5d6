#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane
{

struct PresetInfo
{
    juce::String name;
    juce::String bank;
    bool isFactory = false;
    juce::File file;
};

// Placeholder until the preset bank lands: an empty list and "Init".
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& state) : parameters (state) {}

    juce::String getCurrentName() const { return "Init"; }

    std::vector<PresetInfo> presets;
    int currentIndex = -1;

private:
    juce::AudioProcessorValueTreeState& parameters;
};

} // namespace veltrane
