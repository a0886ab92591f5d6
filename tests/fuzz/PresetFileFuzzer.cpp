// A user preset file with arbitrary content, found by the preset manager's scan
// of the user folder and loaded. Loading must leave a complete, legal parameter
// set and must never touch solo or listen.

#include "FuzzSupport.h"

#include "plugin/PresetManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    veltrane::fuzz::initialise();
    veltrane::PresetManager::getUserPresetDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace veltrane::fuzz;
    if (size > 300 * 1024)
        return 0;
    static auto* processor = new VeltraneProcessor();
    static const auto file = veltrane::PresetManager::getUserPresetDirectory()
                                 .getChildFile (juce::String ("Fuzzed") + veltrane::PresetManager::fileExtension);
    auto& manager = processor->getPresetManager();

    if (! file.replaceWithData (data, size))
        fail ("cannot write the preset file");
    manager.rescanUserPresets();

    // Monitoring switches on before the load: a preset must leave them alone.
    for (const auto& id : veltrane::params::allIds())
        if (veltrane::params::isMonitoringParam (id))
            processor->apvts.getParameter (id)->setValueNotifyingHost (1.0f);

    for (int i = 0; i < (int) manager.presets.size(); ++i)
        if (! manager.presets[(size_t) i].isFactory && manager.presets[(size_t) i].file == file)
            manager.loadPreset (i);
    checkParameters (*processor, "preset load", 1.0f);
    if (manager.getCurrentName().isEmpty())
        fail ("empty preset name after a load");
    return 0;
}
