// The standalone app: JUCE's standalone window and plug-in holder as they come,
// given a settings file in the XDG config folder and, at the first start on a
// machine running JACK, a device setup that uses it.

#include <juce_core/system/juce_TargetPlatform.h>

#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "plugin/SettingsFolder.h"
#include "plugin/standalone/JackFirstStart.h"

#include <memory>

namespace
{

juce::PropertiesFile::Options settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

class VeltraneApp final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        auto settings = std::make_unique<juce::PropertiesFile> (veltrane::settingsfolder::standaloneFile(), settingsOptions());

        // No device chosen yet: a running JACK server is where the studio's audio
        // is. The holder reads this as if it had been saved; when the server is
        // gone at a later start, JUCE falls back to the default device.
        if (! settings->containsKey ("audioSetup"))
            if (const auto jack = veltrane::standalone::jackSetupIfServerRuns())
                settings->setValue ("audioSetup", jack.get());

        const auto background = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
        // The window owns the settings and saves them when it goes.
        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (getApplicationName(), background, settings.release(), true);
        mainWindow->setVisible (true);
    }

    void shutdown() override { mainWindow = nullptr; }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        // Modal dialogs go first; quitting is tried again once they are gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, [] {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};

} // namespace

JUCE_CREATE_APPLICATION_DEFINE (VeltraneApp)
