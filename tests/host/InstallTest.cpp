// scripts/install-plugins as a user runs it, into a folder of the test's own:
// both bundles arrive whole, an older copy is replaced rather than merged, and
// a host scanning that folder finds and opens each.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace
{
juce::File uniqueFolder()
{
    auto pattern = (std::filesystem::temp_directory_path() / "veltrane-install-XXXXXX").string();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    return juce::File (pattern);
}

int install (const juce::File& folder)
{
    const auto command = "BUILD_DIR=" + juce::String (VELTRANE_BUILD_DIR).quoted ('\'') + " "
                         + juce::String (VELTRANE_INSTALL_SCRIPT).quoted ('\'') + " --no-build "
                         + folder.getFullPathName().quoted ('\'') + " >/dev/null";
    const int status = std::system (command.toRawUTF8());
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// Every file in a bundle, by relative path, with its bytes.
std::map<juce::String, juce::MemoryBlock> contents (const juce::File& bundle)
{
    std::map<juce::String, juce::MemoryBlock> files;
    for (const auto& f : bundle.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        f.loadFileAsData (files[f.getRelativePathFrom (bundle)]);
    return files;
}

// A VST3 hit is a path; an LV2 hit is a URI, out of every LV2 plug-in the
// machine has, of which ours is the one at our URI.
void expectHostOpens (juce::AudioPluginFormat& format, const juce::File& folder, const juce::String& wanted)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& hit : format.searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false, false))
        if (hit.startsWith (wanted))
            format.findAllTypesForFile (found, hit);
    ASSERT_EQ (found.size(), 1) << format.getName() << " in " << folder.getFullPathName();
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Veltrane");
}
} // namespace

TEST (InstallPlugins, CopiesBothBundlesWholeAndReplacesAnOlderCopy)
{
    const auto folder = uniqueFolder();
    const juce::File builtLv2 (VELTRANE_LV2_BUNDLE), builtVst3 (juce::File (VELTRANE_VST3_BUNDLE).getFullPathName());
    ASSERT_EQ (install (folder), 0);
    const auto lv2 = folder.getChildFile ("Veltrane.lv2"), vst3 = folder.getChildFile ("Veltrane.vst3");
    EXPECT_EQ (contents (lv2), contents (builtLv2));
    EXPECT_EQ (contents (vst3), contents (builtVst3));
    EXPECT_FALSE (contents (lv2).empty());

    // An older install with a file the new build no longer has.
    ASSERT_TRUE (lv2.getChildFile ("old.ttl").replaceWithText ("stale"));
    ASSERT_TRUE (vst3.getChildFile ("Contents/old.so").replaceWithText ("stale"));
    ASSERT_EQ (install (folder), 0);
    EXPECT_EQ (contents (lv2), contents (builtLv2));
    EXPECT_EQ (contents (vst3), contents (builtVst3));

    juce::StringArray left;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        left.add (f.getFileName());
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ("Veltrane.lv2", "Veltrane.vst3")) << "no temporary copies left";

    juce::VST3PluginFormat vst3Format;
    expectHostOpens (vst3Format, folder, folder.getFullPathName());
    juce::LV2PluginFormat lv2Format;
    expectHostOpens (lv2Format, folder, "https://veltrane.example/plugins/veltrane");
    folder.deleteRecursively();
}
