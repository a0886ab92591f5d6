#pragma once

#include "plugin/PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace veltrane
{

// The list of factory and user presets, loading them into the parameters and
// saving user preset files. The current preset's name lives in the parameter
// tree ("preset_name"), so it travels with saved states and A/B slots.
// Message thread only.
class PresetManager
{
public:
    static constexpr const char* fileExtension = ".veltranepreset";

    // treeLock guards writes to the live tree's own properties against a host
    // thread copying the tree for a save at the same moment.
    PresetManager (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& treeLock);

    // The user's music folder / "Veltrane" / "Presets"; not created here.
    static juce::File getUserPresetDirectory();

    // Rebuilds the user part of the list from the folder, keeping the current
    // user entry selected if its file is still there.
    void rescanUserPresets();

    // Out-of-range indices are ignored; an unusable user file changes nothing.
    void loadPreset (int index);

    // Loads any preset file, listed or not, named after the file. Returns false
    // and changes nothing when the file is unusable.
    bool loadPresetFile (const juce::File& file);

    // Every sound parameter back to its default, named "Init".
    void loadInit();

    juce::String getCurrentName() const;

    // Writes the live sound settings as a user preset named after the typed text
    // (trimmed, made a legal file name without a leading dot), rescans and selects it. Text that is
    // empty after trimming does nothing. Returns true when the file was written;
    // on failure calls onSaveFailed and leaves the list and the name alone.
    bool savePreset (const juce::String& typedName);

    // Called when a save fails; shows the "Could not save the preset." box by
    // default. Tests replace it to observe failures without a window.
    std::function<void()> onSaveFailed;

    std::vector<PresetInfo> presets; // factory entries in table order, then user entries by name
    int currentIndex = -1;           // last loaded entry; -1 for none or "Init"

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::CriticalSection& treeLock;

    int findUserEntry (const juce::File& file) const;
    void select (int index, const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};

} // namespace veltrane
