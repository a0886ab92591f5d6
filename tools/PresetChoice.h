#pragma once

#include "tools/RenderOptions.h"

class VeltraneProcessor;

namespace veltrane::render
{

// Loads what --preset names: a factory or user preset by exact name ("Init" is
// the default sound), "factory:NAME" for the factory one alone, or a
// .veltranepreset file by path. A name that is both a factory and a user
// preset is refused, saying how to pick each; so is a file that cannot be
// loaded, by its path. Returns an empty string or a one-line message.
juce::String applyPreset (VeltraneProcessor& processor, const juce::String& choice);

// configureProcessor with the preset chosen as above.
juce::String configureRender (VeltraneProcessor& processor, const RenderOptions& options);

// One line per preset in aligned columns: bank, name, and for user presets
// "(user)", or "(user, unreadable)" for a file that cannot be loaded.
juce::String describePresets (VeltraneProcessor& processor);

} // namespace veltrane::render
