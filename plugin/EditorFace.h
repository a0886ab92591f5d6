#pragma once

#include "plugin/Meters.h"
#include "plugin/Params.h"
#include "plugin/PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace veltrane
{

// All the editor sees of the processor and all it may do with it (with the
// parameter table's names and texts, which it includes for the editor). The
// processor implements it; tests drive panels with small fakes. Message thread
// only, apart from what the audio thread writes behind the meters and the tap.
class EditorFace
{
public:
    virtual ~EditorFace() = default;

    // Parameter handles: the tree the controls attach to. A control's change
    // reaches the audio thread through these parameters and nothing else.
    virtual juce::AudioProcessorValueTreeState& parameters() = 0;

    // Meter read: what the audio thread measured in its latest blocks.
    virtual const Meters& readMeters() const = 0;

    // Analysis tap: hands what the audio thread wrote since the last read to
    // take, oldest first, in at most two runs; returns the number of samples.
    virtual int readAnalysis (const std::function<void (const float*, int)>& take) = 0;
    // Drops what is waiting, so that a new reader starts from now.
    virtual void skipAnalysis() = 0;
    // The rate of the tapped samples.
    virtual double getAnalysisRate() const = 0;

    // Presets. The shown preset is read on every tick, the list only when browsed.
    struct CurrentPreset
    {
        juce::String name, bank;
    };
    virtual CurrentPreset getCurrentPreset() const = 0;
    virtual PresetListing listPresets() const = 0;
    virtual void loadPreset (int index) = 0; // into listPresets().presets
    virtual void loadInit() = 0;
    // Saves the live settings as a user preset; false (after the failure box) when it could not.
    virtual bool savePreset (const juce::String& typedName) = 0;
    // Where user presets live; it may not exist yet.
    virtual juce::File getUserPresetFolder() const = 0;

    // A/B slots: 0 for A, 1 for B.
    virtual int getActiveSlot() const = 0;
    virtual void switchSlot() = 0;
    virtual void copyToOtherSlot() = 0;

    // The editor scale stored with the plug-in's state; 0 when none is stored.
    virtual float getStoredScale() const = 0;
    virtual void storeScale (float scale) = 0;
};

} // namespace veltrane
