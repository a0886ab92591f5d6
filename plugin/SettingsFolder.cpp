/*
 * Builds settings paths under the user's configuration folder, moving an old standalone file into
 * place before its new path is handed out.
 */
#include "plugin/SettingsFolder.h"

namespace veltrane::settingsfolder
{

juce::File folder()
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = configHome.startsWithChar ('/') ? juce::File (configHome) : juce::File ("~/.config");
    return base.getChildFile ("Veltrane");
}

juce::File standaloneFile()
{
    const auto file = folder().getChildFile ("Standalone.settings");
    // The result is ignored because the new path is returned either way, even when there was
    // nothing to move.
    adoptOldFile (file, juce::File ("~/.config/Veltrane.settings"));
    return file;
}

bool adoptOldFile (const juce::File& file, const juce::File& oldFile)
{
    if (file.exists() || ! oldFile.existsAsFile())
        return false;
    return file.getParentDirectory().createDirectory().wasOk() && oldFile.moveFileTo (file);
}

} // namespace veltrane::settingsfolder
