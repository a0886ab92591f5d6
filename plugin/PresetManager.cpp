/*
 * Keeps one list, factory entries first and user files after them, and turns an entry, a file or
 * nothing at all into parameter values. Each load hands applyValues a lookup from parameter id to
 * value, then calls select to record the index and the name. Saving runs the other way: the state
 * is copied, stripped of monitoring parameters and written, then the folder is rescanned so that
 * the new file has an entry to select. An index is only a position in the list, so a rescan finds
 * the selected user entry again by its file.
 */
#include "plugin/PresetManager.h"

#include "plugin/FactoryPresets.h"
#include "plugin/Params.h"
#include "plugin/PresetFile.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace veltrane
{

namespace
{
const juce::Identifier presetNameProperty { "preset_name" };
const char* const userBank = "User";

using Lookup = std::function<std::optional<float> (const juce::String& id)>;

// Sets every sound parameter from the lookup, or to its default where the lookup
// has nothing. Solo and listen are left alone. A parameter that would not move
// is not touched, so a host sees no gesture for it.
void applyValues (juce::AudioProcessorValueTreeState& state, const Lookup& lookup)
{
    for (auto* base : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr || params::isMonitoringParam (parameter->paramID))
            continue;

        // Targets are normalised to 0..1, as getValue() and setValueNotifyingHost() use, while a
        // lookup answers in the parameter's own units.
        float target = parameter->getDefaultValue();
        if (const auto value = lookup (parameter->paramID))
        {
            // Snapping comes first because it also clamps: on a plain linear range of 0 to 10, a
            // stored 12 snaps to 10 and becomes 1.0.
            const auto& range = parameter->getNormalisableRange();
            target = range.convertTo0to1 (range.snapToLegalValue (*value));
        }

        if (std::abs (target - parameter->getValue()) >= 1.0e-7f)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (target);
            parameter->endChangeGesture();
        }
    }
}

void showSaveFailure()
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Save Preset",
                                            "Could not save the preset.", "OK");
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, juce::CriticalSection& lock)
    : onSaveFailed (showSaveFailure), parameters (state), treeLock (lock)
{
    // Factory entries go in first, in table order, and a rescan erases only user entries, so a
    // factory entry's index here is also its index in getFactoryPresets(). loadPreset relies on
    // that.
    for (const auto& preset : getFactoryPresets())
        presets.push_back ({ preset.name, preset.bank, true, {} });
    rescanUserPresets();
}

juce::File PresetManager::getUserPresetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Veltrane").getChildFile ("Presets");
}

int PresetManager::findUserEntry (const juce::File& file) const
{
    // An exact path match wins; on a case-sensitive disk "Mix" and "mix" are two
    // files. Failing that, the last match ignoring case (case-insensitive disks).
    int ignoringCase = -1;
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        if (presets[(size_t) i].isFactory)
            continue;
        const auto& path = presets[(size_t) i].file.getFullPathName();
        if (path == file.getFullPathName())
            return i;
        if (path.equalsIgnoreCase (file.getFullPathName()))
            ignoringCase = i;
    }
    return ignoringCase;
}

void PresetManager::rescanUserPresets()
{
    const bool userEntrySelected = juce::isPositiveAndBelow (currentIndex, (int) presets.size())
                                   && ! presets[(size_t) currentIndex].isFactory;
    // Copied out before the erase below, which destroys the entry and makes its index meaningless.
    const auto selectedFile = userEntrySelected ? presets[(size_t) currentIndex].file : juce::File();

    presets.erase (std::remove_if (presets.begin(), presets.end(), [] (const PresetInfo& p) { return ! p.isFactory; }),
                   presets.end());

    const auto directory = getUserPresetDirectory();
    if (directory.isDirectory())
    {
        // Hidden files count too: a preset saved as ".Dusty" must show up.
        auto files = directory.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension);
        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
            // Natural order compares digit runs as numbers, so "Mix 2" comes before "Mix 10".
            const auto nameA = a.getFileNameWithoutExtension(), nameB = b.getFileNameWithoutExtension();
            const int order = nameA.compareNatural (nameB);
            // Names equal but for case still get a fixed order.
            return order != 0 ? order < 0 : nameA.compare (nameB) < 0;
        });
        for (const auto& file : files)
            presets.push_back ({ file.getFileNameWithoutExtension(), userBank, false, file });
    }

    // A factory index still fits, as those entries never move. If the selected user file is gone,
    // the index becomes -1 but the stored name stays.
    if (userEntrySelected)
        currentIndex = findUserEntry (selectedFile);
}

void PresetManager::select (int index, const juce::String& name)
{
    currentIndex = index;
    // The lock covers just the property write, the part a host thread's copy of the tree could
    // collide with.
    const juce::ScopedLock lock (treeLock);
    parameters.state.setProperty (presetNameProperty, name, nullptr);
}

void PresetManager::loadPreset (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) presets.size()))
        return;
    const auto& entry = presets[(size_t) index];

    if (entry.isFactory)
    {
        const auto& values = getFactoryPresets()[(size_t) index].values;
        applyValues (parameters, [&values] (const juce::String& id) -> std::optional<float> {
            for (const auto& [key, value] : values)
                if (id == key)
                    return value;
            return std::nullopt;
        });
    }
    else
    {
        // This call does its own select, and only if the file was usable, so a bad file keeps the
        // old selection.
        loadPresetFile (entry.file);
        return;
    }
    select (index, entry.name);
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    const auto document = presetfile::read (file, parameters.state.getType().toString());
    if (document.params == nullptr)
        return false;
    // The file is fully parsed before any parameter moves. Parameters it lacks go to their
    // defaults instead of keeping their live values.
    applyValues (parameters, [&document] (const juce::String& id) { return presetfile::findValue (*document.params, id); });
    // A file outside the list gives index -1, yet its name is still stored and shown.
    select (findUserEntry (file), file.getFileNameWithoutExtension());
    return true;
}

void PresetManager::loadInit()
{
    applyValues (parameters, [] (const juce::String&) { return std::optional<float>(); });
    select (-1, "Init");
}

juce::String PresetManager::getCurrentName() const
{
    // The stored name is the truth: a restore or a slot switch changes it
    // without touching currentIndex, and a load always stores its entry's name.
    const auto stored = parameters.state[presetNameProperty].toString();
    return stored.isEmpty() ? juce::String ("Init") : stored;
}

bool PresetManager::savePreset (const juce::String& typedName)
{
    const auto trimmed = typedName.trim();
    if (trimmed.isEmpty())
        return false;

    const auto name = presetfile::nameForTyped (trimmed);
    const auto directory = getUserPresetDirectory();
    const auto file = directory.getChildFile (name + fileExtension);

    bool written = false;
    // The name can be empty although the typed text was not: "..." loses all its dots. That counts
    // as a failed save and is reported, unlike blank text.
    if (name.isNotEmpty() && (directory.isDirectory() || directory.createDirectory().wasOk()))
    {
        // This is a copy, so removing children and setting the name leave the live tree alone;
        // select stores the name there once the write has succeeded.
        auto tree = parameters.copyState();
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (params::isMonitoringParam (tree.getChild (i)["id"].toString()))
                tree.removeChild (i, nullptr);
        tree.setProperty (presetNameProperty, name, nullptr);
        written = presetfile::write (file, tree, name);
    }

    if (! written)
    {
        if (onSaveFailed != nullptr)
            onSaveFailed();
        return false;
    }

    // The rescan must come before findUserEntry, or a newly created file would have no entry to
    // find.
    rescanUserPresets();
    select (findUserEntry (file), name);
    return true;
}

} // namespace veltrane
