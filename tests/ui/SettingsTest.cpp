// The editor's preferences file, always under a temporary HOME.

#include "tests/ui/UiHarness.h"
#include "plugin/SettingsFolder.h"
#include "ui/Settings.h"

#include <gtest/gtest.h>

using namespace veltrane::ui;
using namespace veltrane::test;

namespace
{
// What the editor reads: open, read with the default, close.
struct Stored
{
    bool orbitCollapsed;
    double scale;
    // The text as stored, since the number alone cannot show how many decimals were written.
    juce::String scaleText;
};

// Opens the file anew on each call, so nothing carries over in memory between a save and the next
// read. Missing keys give false, 1.0 and an empty text.
Stored read()
{
    juce::PropertiesFile file (settings::options());
    return { file.getBoolValue ("orbitCollapsed", false), file.getDoubleValue ("uiScaleB2", 1.0),
             file.getValue ("uiScaleB2") };
}
} // namespace

TEST (Settings, OptionsAsTheFileNeedsThem)
{
    const auto o = settings::options();
    EXPECT_EQ (o.applicationName, "Veltrane");
    EXPECT_EQ (o.filenameSuffix, ".settings");
    EXPECT_EQ (o.folderName, veltrane::settingsfolder::folder().getFullPathName()); // absolute: taken as it is
    EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_FALSE (o.doNotSave);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
    // XML keeps the stored values readable, which the text searches in the tests below depend on.
    EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ (o.processLock, nullptr);
}

TEST (Settings, MissingFileGivesTheDefaults)
{
    TemporaryHome home;
    const auto stored = read();
    EXPECT_FALSE (stored.orbitCollapsed);
    EXPECT_EQ (stored.scale, 1.0);
    // Reading creates nothing.
    EXPECT_FALSE (settings::options().getDefaultFile().exists());
}

TEST (Settings, SavedAtOnceUnderHomeAndReadBack)
{
    TemporaryHome home;
    // Three decimals are asked for, so 1.25 is stored as "1.250".
    settings::save ("uiScaleB2", juce::String (1.25, 3));
    const auto file = settings::options().getDefaultFile();
    EXPECT_TRUE (file.isAChildOf (home.folder())) << file.getFullPathName();
    ASSERT_TRUE (file.existsAsFile()); // not after the 3 s save delay: now
    EXPECT_TRUE (file.loadFileAsString().contains ("1.250"));

    settings::save ("orbitCollapsed", true);
    auto stored = read();
    EXPECT_EQ (stored.scaleText, "1.250");
    EXPECT_DOUBLE_EQ (stored.scale, 1.25);
    EXPECT_TRUE (stored.orbitCollapsed); // the second save kept the first key

    // Overwrites a key that already exists; the scale stored beside it must survive this as well.
    settings::save ("orbitCollapsed", false);
    EXPECT_FALSE (read().orbitCollapsed);
    EXPECT_DOUBLE_EQ (read().scale, 1.25);
}

TEST (Settings, UnreadableFileReadsAsEmptyAndIsReplacedOnSave)
{
    TemporaryHome home;
    const auto file = settings::options().getDefaultFile();
    // The folder does not exist yet in a new home, and the text file below needs it.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Not parseable as XML, so the reads below fall back to the defaults, just as with a missing
    // file.
    ASSERT_TRUE (file.replaceWithText ("<not xml at all"));
    EXPECT_EQ (read().scale, 1.0);
    EXPECT_FALSE (read().orbitCollapsed);

    settings::save ("uiScaleB2", juce::String (0.75, 3));
    EXPECT_DOUBLE_EQ (read().scale, 0.75);
}

TEST (Settings, KeysAreCaseSensitive)
{
    TemporaryHome home;
    settings::save ("orbitCollapsed", true);
    juce::PropertiesFile file (settings::options());
    // Passes because ignoreCaseOfKeyNames is false in the options.
    EXPECT_FALSE (file.containsKey ("orbitcollapsed"));
    EXPECT_TRUE (file.containsKey ("orbitCollapsed"));
}

TEST (Settings, FileLivesInTheXdgConfigFolder)
{
    TemporaryHome home; // XDG_CONFIG_HOME is its .config
    settings::save ("orbitCollapsed", true);
    const auto file = home.folder().getChildFile (".config/Veltrane/Veltrane.settings");
    EXPECT_EQ (settings::options().getDefaultFile(), file);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (home.folder().getChildFile ("Veltrane").exists()); // JUCE's own choice on Linux

    const auto elsewhere = home.folder().getChildFile ("elsewhere");
    // The folder is looked up again on each options() call, so a change of the variable takes
    // effect at once.
    setenv ("XDG_CONFIG_HOME", elsewhere.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (settings::options().getDefaultFile(), elsewhere.getChildFile ("Veltrane/Veltrane.settings"));
    EXPECT_FALSE (read().orbitCollapsed); // a file of its own there
}

TEST (Settings, OldFileInTheHomeFolderIsReadOnceThenMoved)
{
    // The three cases cover a plain move, a move that must leave the user's other files alone, and
    // no move because a new file already exists.
    const struct
    {
        const char* name;
        bool otherFileInOldFolder, newFileExists;
    } cases[] = {
        { "only the old file", false, false },
        { "old folder holds more", true, false },
        { "new file already there", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        const auto oldFolder = home.folder().getChildFile ("Veltrane");
        {
            // Written straight to the old path, and closed at the end of this block so that the
            // file is complete before the first read.
            juce::PropertiesFile old (oldFolder.getChildFile ("Veltrane.settings"), settings::options());
            old.setValue ("orbitCollapsed", true);
            old.setValue ("uiScaleB2", "1.500");
            ASSERT_TRUE (old.save());
        }
        if (c.otherFileInOldFolder)
            ASSERT_TRUE (oldFolder.getChildFile ("notes.txt").replaceWithText ("mine"));
        const auto newFile = home.folder().getChildFile (".config/Veltrane/Veltrane.settings");
        // A valid file without any values: if the old settings leaked in, they would show up in
        // place of the defaults.
        if (c.newFileExists)
            ASSERT_TRUE (newFile.create().wasOk() && newFile.replaceWithText ("<PROPERTIES/>"));

        // This first read is what triggers the move; the checks below look at what it returned and
        // at what it left on disk.
        const auto stored = read();
        // With a new file present the old values are ignored, so the result is false and 1.0
        // instead of true and 1.5.
        EXPECT_EQ (stored.orbitCollapsed, ! c.newFileExists);
        EXPECT_DOUBLE_EQ (stored.scale, c.newFileExists ? 1.0 : 1.5);
        // The old file disappears when it was moved and stays untouched when the new one took
        // precedence.
        EXPECT_EQ (oldFolder.getChildFile ("Veltrane.settings").existsAsFile(), c.newFileExists);
        // The old folder is removed only if the move left it empty.
        EXPECT_EQ (oldFolder.isDirectory(), c.otherFileInOldFolder || c.newFileExists);
        if (c.otherFileInOldFolder)
            EXPECT_EQ (oldFolder.getChildFile ("notes.txt").loadFileAsString(), "mine");

        // Saved from now on in the new place only.
        settings::save ("uiScaleB2", juce::String (0.75, 3));
        EXPECT_TRUE (newFile.loadFileAsString().contains ("0.750"));
        EXPECT_DOUBLE_EQ (read().scale, 0.75);
    }
}
