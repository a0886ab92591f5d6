/*
 * Resolves the preset a user asked for, by file path or by name, loads it into the processor and
 * then lets the remaining render options be applied. applyPreset decides which kind of choice it
 * has, and the helpers return an empty string or a message fit to print. The same preset list also
 * feeds the listing, which tries to read each user file without loading it.
 */
#include "tools/PresetChoice.h"

#include "plugin/PluginProcessor.h"
#include "plugin/PresetFile.h"
#include "plugin/PresetManager.h"
#include "tools/ProcessorSetup.h"

namespace veltrane::render
{
namespace
{
// Preset names are file names, which never hold ':', so the prefix cannot clash.
const juce::String factoryPrefix = "factory:";

// Reads the file against the type name of the processor's own state and drops the result, so
// listing presets does not change the current sound.
bool isUsable (VeltraneProcessor& processor, const juce::File& file)
{
    return presetfile::read (file, processor.apvts.state.getType().toString()).params != nullptr;
}

juce::String unreadable (const juce::File& file)
{
    // The preset reader refuses files past its limit before reading a byte.
    if (const auto size = file.getSize(); size > presetfile::maxFileBytes)
        return "preset file is too large to be a Veltrane preset (" + juce::String ((size + 1023) / 1024) + " kB; presets are at most "
               + juce::String (presetfile::maxFileBytes / 1024) + " kB): " + file.getFullPathName();
    return "cannot load preset file (damaged or not a Veltrane preset): " + file.getFullPathName();
}

juce::String applyPresetFile (VeltraneProcessor& processor, const juce::File& file)
{
    // Folders and missing files are told apart before loading, because the loader answers only yes
    // or no.
    if (file.isDirectory())
        return "preset file is a folder, not a file: " + file.getFullPathName();
    if (! file.existsAsFile())
        return "preset file not found: " + file.getFullPathName();
    if (! processor.getPresetManager().loadPresetFile (file))
        return unreadable (file);
    return {};
}

juce::String applyPresetNamed (VeltraneProcessor& processor, const juce::String& name, bool factoryOnly)
{
    auto& manager = processor.getPresetManager();
    std::vector<int> matches;
    for (int i = 0; i < (int) manager.presets.size(); ++i)
    {
        const auto& preset = manager.presets[(size_t) i];
        if (factoryOnly && ! preset.isFactory)
            continue;
        // Exact and case-sensitive; near misses are left to the fallback for an empty match list.
        if (preset.name == name)
            matches.push_back (i);
    }

    if (matches.size() > 1)
    {
        const auto& user = manager.presets[(size_t) matches.back()];
        return "preset '" + name + "' is both a factory preset and a user preset; pick one with --preset \""
               + factoryPrefix + name + "\" or --preset \"" + user.file.getFullPathName() + "\"";
    }
    if (matches.empty())
    {
        if (factoryOnly)
            return "unknown factory preset '" + name + "' (see --list-presets)";
        return applyPresetByName (processor, name); // "Init", or the message with close matches
    }

    const auto& preset = manager.presets[(size_t) matches[0]];
    // Factory presets load by their index in the list. User presets load through their file, whose
    // result tells whether it could be read.
    if (preset.isFactory)
    {
        manager.loadPreset (matches[0]);
        return {};
    }
    return manager.loadPresetFile (preset.file) ? juce::String() : unreadable (preset.file);
}
} // namespace

juce::String applyPreset (VeltraneProcessor& processor, const juce::String& choice)
{
    // The extension is tested first, so a choice that ends in it is taken as a path even if it
    // starts with the factory prefix. The path may be relative to the current folder.
    if (choice.endsWithIgnoreCase (PresetManager::fileExtension))
        return applyPresetFile (processor, juce::File::getCurrentWorkingDirectory().getChildFile (choice));
    if (choice.startsWith (factoryPrefix))
        return applyPresetNamed (processor, choice.substring (factoryPrefix.length()), true);
    return applyPresetNamed (processor, choice, false);
}

juce::String configureRender (VeltraneProcessor& processor, const RenderOptions& options)
{
    if (options.hasPreset())
        if (const auto error = applyPreset (processor, options.preset); error.isNotEmpty())
            return error;
    // The preset must be cleared in the copy: it is already loaded, and its text may be a path or
    // carry the prefix, which only applyPreset sorts out. The preset goes in before the other
    // options so that they act on top of it.
    auto rest = options;
    rest.preset.clear();
    return configureProcessor (processor, rest);
}

juce::String describePresets (VeltraneProcessor& processor)
{
    const auto& presets = processor.getPresetManager().presets;
    // The widest bank name is needed before the first line is written, so the list is gone through
    // twice.
    int bankWidth = 0;
    for (const auto& preset : presets)
        bankWidth = std::max (bankWidth, preset.bank.length());

    juce::String text;
    for (const auto& preset : presets)
    {
        text << preset.bank.paddedRight (' ', bankWidth) << "  " << preset.name;
        // Damaged user files stay in the list but are marked, so that their owner can see why
        // choosing one fails.
        if (! preset.isFactory)
            text << (isUsable (processor, preset.file) ? "  (user)" : "  (user, unreadable)");
        text << "\n";
    }
    if (text.isEmpty())
        text = "No presets are installed.\n";
    return text;
}

} // namespace veltrane::render
