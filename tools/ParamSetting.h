#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::render
{

// One "--set ID=VALUE" resolved against the processor's parameters.
struct ParamSetting
{
    juce::RangedAudioParameter* parameter = nullptr;
    float value = 0.0f; // in the parameter's own units: dB, Hz, %, choice index, 0 or 1
};

// Parses "ID=VALUE". VALUE is a number in the parameter's units (a trailing
// unit such as "dB", "Hz", "kHz" or "%" is accepted), a choice name or index,
// or a switch as 0/1/on/off/true/false/yes/no. Returns an empty string on
// success, otherwise a one-line message naming the problem; never throws.
juce::String parseSetting (const juce::String& text, juce::AudioProcessorValueTreeState& state, ParamSetting& result);

// Converts VALUE for one parameter (the part after "=").
juce::String parseValue (juce::RangedAudioParameter& parameter, const juce::String& text, float& value);

// Sets the parameter as a host would, so that listeners hear about it.
void applySetting (const ParamSetting& setting);

// Reads a whole decimal number ("512", "-3"); false for anything else.
bool parseWholeNumber (const juce::String& text, long long& value);

// Reads a finite decimal number, optionally followed by a unit suffix that is
// returned in unit (trimmed); false when no number starts the text.
bool parseNumberWithUnit (const juce::String& text, double& value, juce::String& unit);

} // namespace veltrane::render
