// Where the settings files live: the XDG config folder, and the files earlier
// releases kept elsewhere taken over once.

#include "plugin/SettingsFolder.h"
#include "tools/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace veltrane;

namespace
{
// Sets (or, given nothing, unsets) an environment variable for one scope.
class ScopedEnv
{
public:
    // The pointer passed as the variable's name is kept, not copied, so it must outlive the
    // object; the tests pass string literals.
    ScopedEnv (const char* variable, std::optional<juce::String> value) : name (variable)
    {
        // The old value is copied into a std::string because the pointer from getenv may stop
        // being valid once setenv or unsetenv runs.
        if (const auto* old = std::getenv (name))
            previous = old;
        if (value)
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }
    // An empty optional means the variable did not exist before, so it is unset again rather than
    // left as an empty string, which is a different state.
    ~ScopedEnv()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }
    // A copy would restore the variable a second time, possibly after a later change.
    ScopedEnv (const ScopedEnv&) = delete;
    ScopedEnv& operator= (const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (SettingsFolder, FollowsXdgConfigHomeWhenItIsAnAbsolutePath)
{
    TempFolder home;
    // Declared after the temporary folder, so HOME is put back before that folder object is
    // destroyed.
    const ScopedEnv homeVariable ("HOME", home.dir.getFullPathName());
    const auto elsewhere = home.path ("elsewhere");
    const auto fallback = home.dir.getChildFile (".config/Veltrane");
    // Unset, empty, relative and "~" values all end at the fallback: a tilde is not expanded, so
    // "~/config" counts as relative. A trailing slash on an absolute path makes no difference.
    const struct
    {
        std::optional<juce::String> configHome;
        juce::File expected;
    } cases[] = {
        { std::nullopt, fallback },
        { juce::String(), fallback },
        { juce::String ("relative/config"), fallback },
        { juce::String ("~/config"), fallback },
        { elsewhere, juce::File (elsewhere).getChildFile ("Veltrane") },
        { elsewhere + "/", juce::File (elsewhere).getChildFile ("Veltrane") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configHome.value_or ("(unset)"));
        // Lives for one iteration, so each case starts from the original environment.
        const ScopedEnv config ("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ (settingsfolder::folder(), c.expected);
        EXPECT_EQ (settingsfolder::standaloneFile(), c.expected.getChildFile ("Standalone.settings"));
    }
    // Looking the files up creates nothing.
    EXPECT_EQ (home.fileNames(), juce::StringArray());
}

TEST (SettingsFolder, OldFileIsMovedOnlyWhenTheNewOneIsMissing)
{
    const struct
    {
        const char* name;
        bool oldExists, newExists;
        // The text shows which file won: with both present it stays "new", so the old file must
        // not overwrite it.
        const char* newText; // afterwards; nullptr: no new file
        bool oldRemains, moved;
    } cases[] = {
        { "old only", true, false, "old", false, true },
        { "both", true, true, "new", true, false },
        { "new only", false, true, "new", false, false },
        { "neither", false, false, nullptr, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder scratch;
        const auto oldFile = scratch / "old/Old.settings";
        // In the "old only" case neither parent folder exists yet, so the move has to create both
        // levels.
        const auto newFile = scratch / "config/deeper/New.settings";
        if (c.oldExists)
            ASSERT_TRUE (oldFile.create().wasOk() && oldFile.replaceWithText ("old"));
        if (c.newExists)
            ASSERT_TRUE (newFile.create().wasOk() && newFile.replaceWithText ("new"));

        // The destination comes first, and the result is true only when a move took place.
        EXPECT_EQ (settingsfolder::adoptOldFile (newFile, oldFile), c.moved);
        EXPECT_EQ (newFile.existsAsFile(), c.newText != nullptr);
        if (c.newText != nullptr)
            EXPECT_EQ (newFile.loadFileAsString(), c.newText);
        EXPECT_EQ (oldFile.existsAsFile(), c.oldRemains);
    }
}

TEST (SettingsFolder, StandaloneAppTakesOverTheWrappersOldFileOnce)
{
    TempFolder home;
    const ScopedEnv homeVariable ("HOME", home.dir.getFullPathName());
    // Points away from ~/.config, so the old and new locations cannot coincide.
    const ScopedEnv config ("XDG_CONFIG_HOME", home.path ("xdg"));
    // Where JUCE's wrapper kept it: ~/.config, whatever XDG_CONFIG_HOME says.
    const auto old = home / ".config/Veltrane.settings";
    ASSERT_TRUE (old.create().wasOk() && old.replaceWithText ("<PROPERTIES/>"));

    // This lookup itself performs the move, so it must come after the old file is written.
    const auto file = settingsfolder::standaloneFile();
    EXPECT_EQ (file, home / "xdg/Veltrane/Standalone.settings");
    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES/>");
    EXPECT_FALSE (old.exists());
    EXPECT_TRUE ((home / ".config").isDirectory()); // a shared folder is never removed

    // Once taken over, a file that appears in the old place again stays unread.
    ASSERT_TRUE (old.replaceWithText ("newer"));
    EXPECT_EQ (settingsfolder::standaloneFile().loadFileAsString(), "<PROPERTIES/>");
    EXPECT_TRUE (old.existsAsFile());
}
