#pragma once

#include "tools/RenderOptions.h"

class VeltraneProcessor;

namespace veltrane::render
{

// Brings a freshly made processor to the sound the options ask for: preset,
// then saved state, then every --set. Call on the message thread, before
// prepareToPlay. Returns an empty string or a one-line message.
juce::String configureProcessor (VeltraneProcessor& processor, const RenderOptions& options);

juce::String applyPresetByName (VeltraneProcessor& processor, const juce::String& name);
juce::String applyStateFile (VeltraneProcessor& processor, const juce::File& file);
juce::String applySettings (VeltraneProcessor& processor, const juce::StringArray& settings);

} // namespace veltrane::render
