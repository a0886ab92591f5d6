#pragma once

#include <juce_core/juce_core.h>

// A fresh folder per test, removed with everything in it afterwards.
struct TempFolder
{
    TempFolder()
        : dir (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("veltrane-render-test", ""))
    {
        dir.createDirectory();
    }
    ~TempFolder() { dir.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return dir.getChildFile (name); }
    juce::String path (const juce::String& name) const { return dir.getChildFile (name).getFullPathName(); }

    // Every file in the folder, hidden ones included (temporary outputs are hidden).
    juce::StringArray fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
            names.add (f.getFileName());
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false, ".*"))
            names.addIfNotAlreadyThere (f.getFileName());
        names.sort (false);
        return names;
    }

    juce::File dir;
};
