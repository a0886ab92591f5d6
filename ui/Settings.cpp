#include "ui/Settings.h"

#include "plugin/SettingsFolder.h"

namespace veltrane::ui::settings
{

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Veltrane";
    o.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // JUCE would keep it in ~/Veltrane; Linux programs keep theirs in the XDG
    // config folder. An absolute folder name is taken as it is.
    o.folderName = settingsfolder::folder().getFullPathName();
#else
    o.folderName = "Veltrane";
#endif
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
#if JUCE_LINUX || JUCE_BSD
    // Where earlier releases kept it: taken over once, and the folder JUCE made
    // for it goes too when nothing else is in it (removing a folder that is not
    // empty fails).
    const juce::File oldFile ("~/Veltrane/Veltrane.settings");
    if (settingsfolder::adoptOldFile (o.getDefaultFile(), oldFile))
        oldFile.getParentDirectory().deleteFile();
#endif
    return o;
}

void save (const char* key, const juce::var& value)
{
    juce::PropertiesFile file (options());
    file.setValue (key, value);
    file.saveIfNeeded(); // holds the file's own lock while it writes
}

} // namespace veltrane::ui::settings
