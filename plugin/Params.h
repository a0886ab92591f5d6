#pragma once

#include "plugin/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::params
{

// The table's rows as the framework's parameters, in table order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// "b" + (band + 1) + "_" + suffix, e.g. bandId (0, "freq") == "b1_freq".
juce::String bandId (int band, const char* suffix);

// Solo and listen switches: never stored in presets, reset by a restore.
bool isMonitoringParam (const juce::String& id);

// All 49 identifiers in creation order (the order the host sees).
const juce::StringArray& allIds();

// A row's choice names, or its editor labels where it has them.
juce::StringArray choiceNames (int index);
juce::StringArray choiceLabels (int index);

// Value-to-text functions of the layout, exposed for the editor's readouts.
juce::String decibels (float value, int maximumLength = 0);
juce::String hertz (float value, int maximumLength = 0);
juce::String percent (float value, int maximumLength = 0);
juce::String twoDecimals (float value, int maximumLength = 0);

} // namespace veltrane::params
