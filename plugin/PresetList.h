#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace veltrane
{

struct PresetInfo
{
    juce::String name; // factory name, or the user file's name without extension
    juce::String bank; // factory bank, or "User"
    bool isFactory = false;
    juce::File file; // the user preset file; empty for factory entries
};

// The list as the editor browses it.
struct PresetListing
{
    std::vector<PresetInfo> presets;
    int currentIndex = -1; // -1 for none or "Init"
    juce::String currentName;
};

} // namespace veltrane
