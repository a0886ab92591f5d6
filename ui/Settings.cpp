#include "ui/Settings.h"

namespace veltrane::ui::settings
{

juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Veltrane";
    o.filenameSuffix = ".settings";
    o.folderName = "Veltrane";
    o.osxLibrarySubFolder = "Application Support";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

void save (const char* key, const juce::var& value)
{
    juce::PropertiesFile file (options());
    file.setValue (key, value);
    file.saveIfNeeded(); // holds the file's own lock while it writes
}

} // namespace veltrane::ui::settings
