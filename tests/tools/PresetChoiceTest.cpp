#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tools/PresetChoice.h"
#include "tools/ProcessorSetup.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
float liveValue (VeltraneProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
} // namespace

// A user preset named like a factory one: each is reachable, by prefix or by
// path, and the bare name is refused instead of silently taking either.
TEST (PresetChoice, ANameSharedWithTheFactoryIsPickedByPrefixOrPath)
{
    const juce::String name = "Master Harmonic Excite"; // factory: 16x, band 5 at +4 dB
    {
        VeltraneProcessor author;
        author.getPresetManager().onSaveFailed = [] {};
        ASSERT_TRUE (applySettings (author, { "b4_gain=5", "quality=Normal" }).isEmpty());
        ASSERT_TRUE (author.getPresetManager().savePreset (name));
    }
    const auto file = veltrane::PresetManager::getUserPresetDirectory().getChildFile (name + ".veltranepreset");
    ASSERT_TRUE (file.existsAsFile());

    VeltraneProcessor processor;
    const auto refused = applyPreset (processor, name);
    EXPECT_TRUE (refused.contains ("both a factory preset and a user preset")) << refused;
    EXPECT_EQ (liveValue (processor, "b4_gain"), 0.0f) << "nothing loaded";
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");

    ASSERT_TRUE (applyPreset (processor, "factory:" + name).isEmpty());
    EXPECT_NEAR (liveValue (processor, "b5_gain"), 4.0f, 1.0e-3f);
    EXPECT_EQ (liveValue (processor, "quality"), 2.0f);
    EXPECT_EQ (liveValue (processor, "b4_gain"), 0.0f);

    ASSERT_TRUE (applyPreset (processor, file.getFullPathName()).isEmpty());
    EXPECT_NEAR (liveValue (processor, "b4_gain"), 5.0f, 1.0e-3f);
    EXPECT_EQ (liveValue (processor, "quality"), 0.0f);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), name);

    // A relative path is taken from the working folder.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (file.getParentDirectory().setAsCurrentWorkingDirectory());
    EXPECT_TRUE (applyPreset (processor, name + ".veltranepreset").isEmpty());
    previous.setAsCurrentWorkingDirectory();

    // Then a --set still goes on top of the preset chosen.
    RenderOptions options;
    options.preset = "factory:" + name;
    options.settings = { "b5_gain=-2" };
    VeltraneProcessor configured;
    ASSERT_TRUE (configureRender (configured, options).isEmpty());
    EXPECT_NEAR (liveValue (configured, "b5_gain"), -2.0f, 1.0e-3f);
    EXPECT_EQ (liveValue (configured, "quality"), 2.0f);
    file.deleteFile();
}
