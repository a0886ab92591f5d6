#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::render
{

// A number as a person would write it: at most four decimals, no trailing zeros.
juce::String formatNumber (double value);

// "-12 to 18 dB", "Tube, Warm Tube, ... or 0 to 10", "on or off".
juce::String describeRange (juce::RangedAudioParameter& parameter);

// The default in the parameter's own terms: "0 dB", "Solid", "on".
juce::String describeDefault (juce::RangedAudioParameter& parameter);

// One line per parameter: id, name, range and default, in host order.
juce::String listParameters (juce::AudioProcessor& processor);

} // namespace veltrane::render
