#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Creates a new folder under the system's temporary folder, named and created
// in one step (mkdtemp), so that test processes running side by side never
// share one. Aborts rather than fall back to a name another process could get.
inline juce::File makeUniqueTempFolder (const char* prefix)
{
    auto pattern = (std::filesystem::temp_directory_path() / (std::string (prefix) + "-XXXXXX")).string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return juce::File (pattern);
}

// A fresh folder per test, removed with everything in it afterwards.
struct TempFolder
{
    TempFolder() : dir (makeUniqueTempFolder ("veltrane-test")) {}
    ~TempFolder() { dir.deleteRecursively(); }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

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

    const juce::File dir;
};
