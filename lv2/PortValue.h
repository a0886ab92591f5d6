#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace veltrane::lv2
{

// A control port's value as its parameter's normalised value: a toggle is on
// above 0, as LV2 defines it; the rest are clamped to the parameter's range.
inline float normalisedFromPort (const juce::RangedAudioParameter& parameter, bool toggle, float value) noexcept
{
    const auto& range = parameter.getNormalisableRange();
    const float plain = toggle ? (value > 0.0f ? 1.0f : 0.0f) : juce::jlimit (range.start, range.end, value);
    return parameter.convertTo0to1 (plain);
}

} // namespace veltrane::lv2
