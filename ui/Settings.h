#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's own small preferences file ("orbitCollapsed", "uiScaleB2"), kept
// apart from the processor state. It is opened and closed on every access, so
// every editor window of the user sees the same values.
namespace veltrane::ui::settings
{

juce::PropertiesFile::Options options();

// Opens the file, sets `key`, writes the file at once and closes it. A failed
// write is not reported.
void save (const char* key, const juce::var& value);

} // namespace veltrane::ui::settings
