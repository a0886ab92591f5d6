#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::params
{

inline constexpr int numBands = 5;
inline constexpr int numParams = 49;

// Default band frequencies in Hz, bands 1 to 5.
inline constexpr float kDefaultFrequencies[numBands] = { 42.0f, 165.0f, 640.0f, 2500.0f, 9600.0f };

// The eight per-band suffixes in creation order.
inline constexpr const char* kBandSuffixes[8] = { "on", "freq", "gain", "q", "type", "channel", "solo", "listen" };

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// "b" + (band + 1) + "_" + suffix, e.g. bandId (0, "freq") == "b1_freq".
juce::String bandId (int band, const char* suffix);

// Solo and listen switches: never stored in presets, reset by a restore.
bool isMonitoringParam (const juce::String& id);

// All 49 identifiers in creation order (the order the host sees).
const juce::StringArray& allIds();

// Value-to-text functions of the layout, exposed for the editor's readouts.
juce::String decibels (float value, int maximumLength = 0);
juce::String hertz (float value, int maximumLength = 0);
juce::String percent (float value, int maximumLength = 0);
juce::String twoDecimals (float value, int maximumLength = 0);

} // namespace veltrane::params
