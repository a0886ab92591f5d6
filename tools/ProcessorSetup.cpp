/*
 * Puts a sound onto a processor in three layers: a preset, a saved state file, then single
 * parameter settings. configureProcessor runs them in that order and stops at the first non-empty
 * message, so later layers override what earlier ones set. Each layer checks its own input before
 * it touches the processor, but a layer that has succeeded is not undone when a later one fails.
 */
#include "tools/ProcessorSetup.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "plugin/StateBlock.h"
#include "tools/CloseMatches.h"
#include "tools/ParamSetting.h"

namespace veltrane::render
{
namespace
{
// Saved states are a few kilobytes; anything far larger is not one.
constexpr juce::int64 maxStateFileSize = 16 * 1024 * 1024;

// Screened exactly as the processor's restore screens it.
bool isStateBlock (const juce::MemoryBlock& data)
{
    return veltrane::readStateBlock (data.getData(), data.getSize()).root != nullptr;
}
} // namespace

juce::String applyPresetByName (VeltraneProcessor& processor, const juce::String& name)
{
    auto& manager = processor.getPresetManager();
    juce::StringArray names;
    // Names are collected in the order of manager.presets, so a position in names is also the
    // index that loadPreset takes.
    for (const auto& preset : manager.presets)
        names.add (preset.name);

    if (const int index = names.indexOf (name); index >= 0)
    {
        manager.loadPreset (index);
        return {};
    }
    // Tried after the list, so a listed preset called "Init" would win over the built-in default.
    if (name == "Init")
    {
        manager.loadInit();
        return {};
    }

    const auto similar = closeMatches (name, names);
    if (similar.isEmpty())
        return "unknown preset '" + name + "' (see --list-presets)";
    return "unknown preset '" + name + "'; did you mean: \"" + similar.joinIntoString ("\", \"") + "\"?";
}

juce::String applyStateFile (VeltraneProcessor& processor, const juce::File& file)
{
    if (file.isDirectory())
        return "state file is a folder, not a file: " + file.getFullPathName();
    if (! file.existsAsFile())
        return "state file not found: " + file.getFullPathName();
    // Checked before loading so that a huge file is never pulled into memory. The limit of
    // 16777216 bytes also keeps the size within int for the cast below.
    if (file.getSize() > maxStateFileSize)
        return "not a Veltrane state file (too large): " + file.getFullPathName();

    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return "cannot read state file: " + file.getFullPathName();
    // setStateInformation returns nothing, so unusable data has to be caught here to produce a
    // message.
    if (! isStateBlock (data))
        return "not a Veltrane state file: " + file.getFullPathName();

    processor.setStateInformation (data.getData(), (int) data.getSize());
    return {};
}

juce::String applySettings (VeltraneProcessor& processor, const juce::StringArray& settings)
{
    // Check every setting before changing anything.
    std::vector<ParamSetting> parsed (settings.size());
    for (int i = 0; i < settings.size(); ++i)
        if (const auto error = parseSetting (settings[i], processor.apvts, parsed[(size_t) i]); error.isNotEmpty())
            return error;
    // Reached when every setting has parsed; one bad entry among several therefore leaves all
    // parameters as they were.
    for (const auto& setting : parsed)
        applySetting (setting);
    return {};
}

juce::String configureProcessor (VeltraneProcessor& processor, const RenderOptions& options)
{
    if (options.hasPreset())
        if (const auto error = applyPresetByName (processor, options.preset); error.isNotEmpty())
            return error;

    if (options.stateFile.isNotEmpty())
    {
        // getChildFile resolves a relative path against the working directory and takes an
        // absolute one as it is.
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.stateFile);
        if (const auto error = applyStateFile (processor, file); error.isNotEmpty())
            return error;
    }
    return applySettings (processor, options.settings);
}

} // namespace veltrane::render
