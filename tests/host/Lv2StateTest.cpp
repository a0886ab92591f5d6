// The LV2 state through lilv: the ports carry the 49 values, the plug-in's
// state what the saved state holds beyond them (the preset name, the editor
// scale), in the bytes the app and the VST3 save, so a state moves between formats.

#include "LilvHost.h"

#include "plugin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"

#include <lv2/atom/atom.h>

#include <gtest/gtest.h>

using veltrane::test::LilvHost;
using veltrane::test::RunningPlugin;

namespace
{
const void* portValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
{
    auto& plugin = *static_cast<RunningPlugin*> (user);
    *size = sizeof (float);
    *type = plugin.host.urids.map()->map (plugin.host.urids.map()->handle, LV2_ATOM__Float);
    return &plugin.control (symbol);
}

std::vector<char> blockOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), static_cast<const char*> (block.getData()) + block.getSize() };
}

juce::String presetNameOf (VeltraneProcessor& processor)
{
    return processor.apvts.state.getProperty ("preset_name").toString();
}
} // namespace

TEST (Lv2State, ARoundTripThroughLilvKeepsEveryValueThePresetNameAndTheEditorScale)
{
    LilvHost host;
    ASSERT_NE (host.plugin, nullptr);

    // A state from the app: a factory preset chosen, the editor at 150 %.
    VeltraneProcessor app;
    const auto& presets = app.getPresetManager().presets;
    const auto it = std::find_if (presets.begin(), presets.end(), [] (auto& p) { return p.name == "Master Harmonic Excite"; });
    ASSERT_NE (it, presets.end());
    app.getPresetManager().loadPreset ((int) (it - presets.begin()));
    app.storeScale (1.5f);
    juce::MemoryBlock appState;
    app.getStateInformation (appState);

    // First instance: the host's ports at the app's values but one, then the app's state.
    RunningPlugin first (host, { .length = 256 });
    for (const auto& id : veltrane::params::allIds())
        first.control (id.toRawUTF8()) = app.apvts.getRawParameterValue (id)->load();
    first.control ("b2_gain") = 4.5f;
    first.control ("b4_channel") = 3.0f;
    first.restoreBlock (blockOf (appState));
    first.process (256);
    // A save in between, then one more port change: what a save holds is what
    // the ports hold now, not what the last save left in the plug-in.
    EXPECT_FALSE (first.savedBlock().empty());
    first.control ("b5_q") = 2.5f;
    first.process (256);
    {
        VeltraneProcessor reader;
        const auto block = first.savedBlock();
        reader.setStateInformation (block.data(), (int) block.size());
        EXPECT_NEAR (reader.apvts.getRawParameterValue ("b5_q")->load(), 2.5f, 1.0e-5f);
    }

    // Saved through lilv to Turtle text and read back into a second instance.
    auto* saved = lilv_state_new_from_instance (host.plugin, first.instance, host.urids.map(),
                                                nullptr, nullptr, nullptr, nullptr, portValue, &first, 0, nullptr);
    ASSERT_NE (saved, nullptr);
    char* text = lilv_state_to_string (host.world, host.urids.map(), host.urids.unmap(), saved,
                                       "urn:veltrane:test-state", nullptr);
    ASSERT_NE (text, nullptr);
    auto* loaded = lilv_state_new_from_string (host.world, host.urids.map(), text);
    ASSERT_NE (loaded, nullptr);

    RunningPlugin second (host, { .length = 256 });
    second.restore (loaded);
    second.process (256);
    for (const auto& id : veltrane::params::allIds())
        EXPECT_EQ (second.control (id.toRawUTF8()), first.control (id.toRawUTF8())) << id;

    // What the second instance now saves, read by the app: every value as the
    // ports have it, the preset name and the editor scale.
    VeltraneProcessor reader;
    const auto block = second.savedBlock();
    ASSERT_FALSE (block.empty());
    reader.setStateInformation (block.data(), (int) block.size());
    EXPECT_EQ (presetNameOf (reader), "Master Harmonic Excite");
    EXPECT_EQ (reader.getStoredScale(), 1.5f);
    for (const auto& id : veltrane::params::allIds())
    {
        if (veltrane::params::isMonitoringParam (id))
            continue; // a restore resets them, in every format
        auto* parameter = reader.apvts.getParameter (id);
        const float expected = parameter->convertFrom0to1 (parameter->convertTo0to1 (first.control (id.toRawUTF8())));
        EXPECT_NEAR (reader.apvts.getRawParameterValue (id)->load(), expected, std::abs (expected) * 1.0e-6f) << id;
    }
    EXPECT_EQ (reader.apvts.getRawParameterValue ("b2_gain")->load(), 4.5f);

    lilv_free (text);
    lilv_state_free (loaded);
    lilv_state_free (saved);
}
