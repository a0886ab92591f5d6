// The editor's preferences file, always under a temporary HOME.

#include "tests/ui/UiHarness.h"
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
    juce::String scaleText;
};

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
    EXPECT_EQ (o.folderName, "Veltrane");
    EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
    EXPECT_FALSE (o.commonToAllUsers);
    EXPECT_FALSE (o.ignoreCaseOfKeyNames);
    EXPECT_FALSE (o.doNotSave);
    EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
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

    settings::save ("orbitCollapsed", false);
    EXPECT_FALSE (read().orbitCollapsed);
    EXPECT_DOUBLE_EQ (read().scale, 1.25);
}

TEST (Settings, UnreadableFileReadsAsEmptyAndIsReplacedOnSave)
{
    TemporaryHome home;
    const auto file = settings::options().getDefaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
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
    EXPECT_FALSE (file.containsKey ("orbitcollapsed"));
    EXPECT_TRUE (file.containsKey ("orbitCollapsed"));
}
