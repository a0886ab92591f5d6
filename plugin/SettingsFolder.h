#pragma once

#include <juce_core/juce_core.h>

// Where Veltrane keeps its settings files: the editor's preferences and the
// standalone app's own (device setup, last state, window position).
namespace veltrane::settingsfolder
{

// $XDG_CONFIG_HOME/Veltrane, or ~/.config/Veltrane when that variable is unset,
// empty or not an absolute path (as the XDG base directory rules say).
juce::File folder();

// The standalone app's settings file in folder(). Its first use takes over the
// file JUCE's wrapper kept in ~/.config.
juce::File standaloneFile();

// When `file` does not exist but `oldFile` does, moves the old file there (its
// folder created as needed), so an older release's settings are read once and
// then live in the new place. Returns whether it moved the file.
bool adoptOldFile (const juce::File& file, const juce::File& oldFile);

} // namespace veltrane::settingsfolder
