/*
 * Checks that --set texts, state files and preset names end up as the right live parameter values,
 * and that unusable ones are refused with a telling message. Each test builds its own
 * VeltraneProcessor, runs one of the apply, parse or configure functions on it, and reads results
 * back through liveValue; an empty returned string means success. A state or preset goes in before
 * the settings, so a setting wins over it. State files live in a temporary folder, while the user
 * preset test writes to the real preset folder under HOME and deletes its file at the end.
 */
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tools/ParamSetting.h"
#include "tools/PresetChoice.h"
#include "tools/ProcessorSetup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
// Reads the value in the parameter's own units, not the normalised 0 to 1: decibels or hertz, the
// index of a choice, 0 or 1 for a switch. The id must exist, because the returned pointer is used
// without a check.
float liveValue (VeltraneProcessor& processor, const char* id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}
} // namespace

// Each accepted text must land on the parameter as the value meant, through
// the normalised range and back (skewed ranges included).
TEST (SetParsing, AcceptedValuesReachTheParameter)
{
    struct Case
    {
        const char* text;
        const char* id;
        float expected;
    };
    // Units scale the number where they must, so 2.5kHz becomes 2500, while 40% stays 40 and not
    // 0.4. Choices are accepted by name in any case or by index counted from 0: Tape is the fourth
    // entry, hence 3.
    const Case cases[] = {
        { "b3_gain=6", "b3_gain", 6.0f },
        { "b3_gain=6dB", "b3_gain", 6.0f },
        { "b3_gain = +6 dB", "b3_gain", 6.0f },
        { "b3_gain=-12", "b3_gain", -12.0f },
        { "b3_gain=.5", "b3_gain", 0.5f },
        { "b2_freq=1000", "b2_freq", 1000.0f },
        { "b2_freq=2.5kHz", "b2_freq", 2500.0f },
        { "b2_freq=20000 Hz", "b2_freq", 20000.0f },
        { "b4_q=3.3", "b4_q", 3.3f },
        { "mix=33.33", "mix", 33.3f }, // snapped to the 0.1 step
        { "air_high=40%", "air_high", 40.0f },
        { "b3_type=Tape", "b3_type", 3.0f },
        { "b3_type=half rectify", "b3_type", 9.0f },
        { "b3_type=10", "b3_type", 10.0f },
        { "quality=16x", "quality", 2.0f },
        { "b5_channel=Side", "b5_channel", 4.0f },
        { "drive_mode=2", "drive_mode", 2.0f },
        { "link=on", "link", 1.0f },
        { "de_emphasis=TRUE", "de_emphasis", 1.0f },
        { "b1_on=0", "b1_on", 0.0f },
        { "b1_on=off", "b1_on", 0.0f },
        { "b2_listen=yes", "b2_listen", 1.0f },
        // Exponents of any length and many digits read as the numbers they are.
        { "b3_gain=1e-9111111111111111111111111111111111111111199", "b3_gain", 0.0f },
        { "b3_gain=-2e-400 dB", "b3_gain", 0.0f },
        { "b3_gain=6.00000000000000000000000000000000000000000000000000000001", "b3_gain", 6.0f },
        { "b3_gain=600000000000000000000000000000000000000000000000e-47", "b3_gain", 6.0f },
    };
    for (const auto& c : cases)
    {
        // A new processor for each row: several rows expect b3_gain at 6, and a value left by an
        // earlier row would let a later one pass.
        VeltraneProcessor processor;
        const auto error = applySettings (processor, { c.text });
        ASSERT_TRUE (error.isEmpty()) << c.text << ": " << error;
        // The tolerance grows with the value, as the trip through the normalised float loses
        // relative precision: about 2 Hz at 20000 Hz. The fixed 0.0001 keeps it above zero where 0
        // is expected.
        EXPECT_NEAR (liveValue (processor, c.id), c.expected, std::abs (c.expected) * 1.0e-4f + 1.0e-4f) << c.text;
    }
}

TEST (SetParsing, RejectedValuesNameTheProblem)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Numbers too large for a double, such as 1e999, are reported as out of range, whereas nan and
    // inf are not taken as numbers at all. For b3_type 10 is accepted and 11 is not, so 10 is the
    // last index.
    const Case cases[] = {
        { "b3_gain", "--set expects ID=VALUE, got 'b3_gain'" },
        { "=6", "--set expects ID=VALUE" },
        { "b3_gain=", "--set b3_gain needs a value" },
        { "b9_gain=1", "unknown parameter 'b9_gain'" },
        { "b3_gian=1", "did you mean b3_gain" },
        { "b3_gain=abc", "b3_gain: expects a number, got 'abc'" },
        { "b3_gain=nan", "expects a number" },
        { "b3_gain=inf", "expects a number" },
        { "b3_gain=1e999", "b3_gain: 1e999 is out of range (-12 to 18 dB)" },
        { "b3_gain=-1e9111111111111111111111111111111111111111199", "is out of range (-12 to 18 dB)" },
        { "b3_gain=18.5", "b3_gain: 18.5 is out of range (-12 to 18 dB)" },
        { "b3_freq=10", "out of range (20 to 20000 Hz)" },
        { "b3_gain=6 Hz", "unexpected unit 'Hz'" },
        { "b3_gain=6dBx", "unexpected unit 'dBx'" },
        { "b3_type=11", "b3_type: '11' is not a choice" },
        { "b3_type=-1", "is not a choice" },
        { "b3_type=Tapey", "Tube, Warm Tube, Solid, Tape" },
        { "b3_type=3.5", "is not a choice" },
        { "link=maybe", "link: expects on or off" },
        { "link=2", "expects on or off" },
    };
    for (const auto& c : cases)
    {
        VeltraneProcessor processor;
        ParamSetting setting;
        // Calls parseSetting directly, since each row is about the message for a single text.
        const auto error = parseSetting (c.text, processor.apvts, setting);
        EXPECT_TRUE (error.contains (c.message)) << "'" << c.text << "' gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n'));
    }
}

TEST (SetParsing, ABadSettingChangesNothing)
{
    VeltraneProcessor processor;
    // The good setting comes first on purpose: all of them must be parsed before the first is
    // applied, or b3_gain would already be at 6 when the second fails.
    EXPECT_FALSE (applySettings (processor, { "b3_gain=6", "b3_type=nonsense" }).isEmpty());
    EXPECT_EQ (liveValue (processor, "b3_gain"), 0.0f) << "valid settings before a bad one must not be half-applied";
}

// GoogleTest builds a new fixture for each test, so no test sees the state file of another.
class SettingsOrder : public ::testing::Test
{
protected:
    // A state block as the standalone application saves it, with band 2 at +4.5 dB.
    juce::File saveState()
    {
        // A processor of its own, so the values can reach the one under test only through the
        // file.
        VeltraneProcessor source;
        // setValueNotifyingHost takes a normalised value, so 4.5 dB has to go through
        // convertTo0to1 first.
        source.apvts.getParameter ("b2_gain")->setValueNotifyingHost (source.apvts.getParameter ("b2_gain")->convertTo0to1 (4.5f));
        source.apvts.getParameter ("b2_q")->setValueNotifyingHost (source.apvts.getParameter ("b2_q")->convertTo0to1 (2.0f));
        juce::MemoryBlock block;
        source.getStateInformation (block);
        // The block is binary and is written byte for byte, not as text.
        stateFile.replaceWithData (block.getData(), block.getSize());
        return stateFile;
    }

    TempFolder folder;
    // Initialised from folder, so it must stay declared after it.
    juce::File stateFile = folder / "saved.state";
};

TEST_F (SettingsOrder, StateThenSetOverridesIt)
{
    RenderOptions options;
    options.stateFile = saveState().getFullPathName();
    options.settings = { "b2_gain=-3" };
    VeltraneProcessor processor;
    // The state brings b2_gain to 4.5 and the setting then takes it to -3. Applied the other way
    // round, the result would be 4.5.
    ASSERT_TRUE (configureProcessor (processor, options).isEmpty());
    EXPECT_FLOAT_EQ (liveValue (processor, "b2_gain"), -3.0f);
    EXPECT_NEAR (liveValue (processor, "b2_q"), 2.0f, 1.0e-4f) << "the rest of the state stays";
}

TEST_F (SettingsOrder, UnusableStateFilesAreRefused)
{
    VeltraneProcessor processor;
    stateFile.replaceWithText ("<VeltraneState/>"); // XML, but not the saved block format
    EXPECT_TRUE (applyStateFile (processor, stateFile).contains ("not a Veltrane state file"));
    // This sibling is never created, and a missing file must be told apart from one with the wrong
    // content.
    EXPECT_TRUE (applyStateFile (processor, stateFile.getSiblingFile ("missing.state")).contains ("state file not found"));
}

TEST (Presets, UnknownNameListsCloseMatchesAndFailsCleanly)
{
    VeltraneProcessor processor;
    const auto nothing = applyPresetByName (processor, "Zzyzx Qwerty");
    EXPECT_TRUE (nothing.contains ("unknown preset 'Zzyzx Qwerty'")) << nothing;

    // A factory name with its last letter missing.
    const auto close = applyPresetByName (processor, "Master Harmonic Excit");
    // The suggestion shows the full name in quotes, as a name with spaces has to be typed in a
    // shell.
    EXPECT_TRUE (close.contains ("\"Master Harmonic Excite\"")) << close;
}

TEST (Presets, PresetThenSet)
{
    RenderOptions options;
    options.preset = "Master Harmonic Excite"; // 16x, de-emphasis on, band 5 at +4 dB
    // Picks index 1 over the preset's 16x, which is index 2, so the check on quality fails if the
    // preset is applied last.
    options.settings = { "quality=4x" };
    VeltraneProcessor processor;
    const auto error = configureProcessor (processor, options);
    ASSERT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (liveValue (processor, "quality"), 1.0f);
    // Parameters that no setting names keep what the preset gave them.
    EXPECT_EQ (liveValue (processor, "de_emphasis"), 1.0f);
    EXPECT_NEAR (liveValue (processor, "b5_gain"), 4.0f, 1.0e-3f);
}

// User presets live under the (temporary) home folder and are found by name too.
TEST (Presets, UserPresetsAreFoundByName)
{
    const juce::String name = "Render Test Bright";
    {
        // The inner scope ends this processor before the preset is looked up, so only the saved
        // file carries the values over.
        VeltraneProcessor author;
        // An empty handler takes the place of any set before; the test relies on the result of
        // savePreset instead.
        author.getPresetManager().onSaveFailed = [] {};
        ASSERT_TRUE (applySettings (author, { "b4_gain=5", "b4_type=Diode" }).isEmpty());
        ASSERT_TRUE (author.getPresetManager().savePreset (name));
    }
    const auto file = veltrane::PresetManager::getUserPresetDirectory().getChildFile (name + ".veltranepreset");
    ASSERT_TRUE (file.existsAsFile());
    // Makes sure the preset was written below the HOME of this run and not somewhere else.
    ASSERT_TRUE (file.getFullPathName().startsWith (juce::SystemStats::getEnvironmentVariable ("HOME", {})));

    // Created after the file was written, and starting without the author's settings.
    VeltraneProcessor processor;
    EXPECT_TRUE (describePresets (processor).contains (name + "  (user)\n"));
    const auto error = applyPresetByName (processor, name);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_NEAR (liveValue (processor, "b4_gain"), 5.0f, 1.0e-3f);
    // Diode is the sixth choice, index 5.
    EXPECT_EQ (liveValue (processor, "b4_type"), 5.0f);
    EXPECT_TRUE (applyPresetByName (processor, "render test bright").contains ("did you mean: \"" + name + "\""))
        << "names are exact; case differences are only suggested";
    // The folder outlives this test, so a preset left there would show up in later listings and
    // name lookups.
    file.deleteFile();
}
