#include "tools/CloseMatches.h"
#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
juce::StringArray split (const char* text)
{
    // Quotes group words into one argument, as a shell would.
    auto args = juce::StringArray::fromTokens (text, " ", "\"");
    for (auto& a : args)
        a = a.removeCharacters ("\"");
    return args;
}

RenderOptions parseOk (const char* text)
{
    RenderOptions options;
    const auto error = parseCommandLine (split (text), options);
    EXPECT_TRUE (error.isEmpty()) << text << ": " << error;
    return options;
}
} // namespace

TEST (RenderOptions, SingleFileDefaults)
{
    const auto o = parseOk ("in.wav out.wav");
    EXPECT_EQ (o.inputs, juce::StringArray ("in.wav"));
    EXPECT_EQ (o.output, "out.wav");
    EXPECT_EQ (o.blockSize, 512);
    EXPECT_EQ (o.jobs, 0);
    EXPECT_FALSE (o.isBatch() || o.floatOutput || o.force || o.hasPreset());
}

TEST (RenderOptions, ValuesInBothSpellings)
{
    EXPECT_EQ (parseOk ("--block 256 a.wav b.wav").blockSize, 256);
    EXPECT_EQ (parseOk ("--block=128 a.wav b.wav").blockSize, 128);
    EXPECT_EQ (parseOk ("a.wav b.wav --block 1").blockSize, 1);
    EXPECT_EQ (parseOk ("-j4 --out-dir d a.wav").jobs, 4);
    EXPECT_EQ (parseOk ("-j 3 --out-dir d a.wav").jobs, 3);
    EXPECT_EQ (parseOk ("--jobs=2 --out-dir d a.wav").jobs, 2);
    EXPECT_EQ (parseOk ("--preset=\"Warm Lows\" a.wav b.wav").preset, "Warm Lows");
    EXPECT_EQ (parseOk ("--state s.bin a.wav b.wav").stateFile, "s.bin");
}

TEST (RenderOptions, SettingsKeepTheirOrderAndFlagsSet)
{
    const auto o = parseOk ("--set b3_gain=6 --float --set=b3_type=Tape -f --set b3_gain=2 a.wav b.wav");
    EXPECT_EQ (o.settings, juce::StringArray ("b3_gain=6", "b3_type=Tape", "b3_gain=2"));
    EXPECT_TRUE (o.floatOutput);
    EXPECT_TRUE (o.force);
}

TEST (RenderOptions, BatchTakesEveryFileAsInput)
{
    const auto o = parseOk ("--out-dir out a.wav b.flac c.ogg --flac");
    EXPECT_TRUE (o.isBatch());
    EXPECT_TRUE (o.flacOutput);
    EXPECT_EQ (o.inputs, juce::StringArray ("a.wav", "b.flac", "c.ogg"));
}

TEST (RenderOptions, DoubleDashEndsOptions)
{
    const auto o = parseOk ("-- -odd.wav --force.wav");
    EXPECT_EQ (o.inputs, juce::StringArray ("-odd.wav"));
    EXPECT_EQ (o.output, "--force.wav");
    EXPECT_FALSE (o.force);
}

TEST (RenderOptions, ListingsAndHelpNeedNoFiles)
{
    EXPECT_TRUE (parseOk ("--list-params").listParams);
    EXPECT_TRUE (parseOk ("--list-presets").listPresets);
    EXPECT_TRUE (parseOk ("-h").help);
}

TEST (RenderOptions, BadCommandLinesNameTheProblem)
{
    struct Case
    {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        { "", "missing INPUT and OUTPUT" },
        { "a.wav", "missing OUTPUT after 'a.wav'" },
        { "a.wav b.wav c.wav", "several inputs need --out-dir" },
        { "--out-dir d", "no input files" },
        { "--bogus a.wav b.wav", "unknown option '--bogus'" },
        { "a.wav b.wav --block", "--block needs a value" },
        { "--block abc a.wav b.wav", "--block expects a whole number from 1 to 65536, got 'abc'" },
        { "--block 0 a.wav b.wav", "got '0'" },
        { "--block 65537 a.wav b.wav", "got '65537'" },
        { "--block 12.5 a.wav b.wav", "got '12.5'" },
        { "--block -5 a.wav b.wav", "got '-5'" },
        { "-j 0 --out-dir d a.wav", "-j expects a whole number from 1 to 256" },
        { "-jx --out-dir d a.wav", "got 'x'" },
        { "--float=1 a.wav b.wav", "option --float takes no value" },
        { "--flac a.wav b.flac", "--flac applies to --out-dir only" },
        { "--preset= a.wav b.wav", "--preset needs a value" },
        { "--set a.wav", "missing INPUT and OUTPUT" },
    };
    for (const auto& c : cases)
    {
        RenderOptions options;
        const auto error = parseCommandLine (split (c.args), options);
        EXPECT_TRUE (error.contains (c.message)) << "'" << c.args << "' gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << c.args;
    }
}

TEST (CloseMatches, SuggestsWhatWasMeant)
{
    const juce::StringArray names { "Warm Lows", "Master Harmonic Excite", "Vocal Presence", "Master Glue", "Init" };
    struct Case
    {
        const char* wanted;
        const char* first; // nullptr: nothing close
    };
    const Case cases[] = {
        { "warm lows", "Warm Lows" },                          // case only
        { "Master Harmonic Excit", "Master Harmonic Excite" }, // a prefix
        { "Mastr Harmonic Exite", "Master Harmonic Excite" },  // two typos
        { "Vocal", "Vocal Presence" },
        { "Drum Bus", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases)
    {
        const auto found = closeMatches (c.wanted, names);
        if (c.first == nullptr)
            EXPECT_TRUE (found.isEmpty()) << c.wanted << " -> " << found.joinIntoString (", ");
        else
            EXPECT_EQ (found[0], c.first) << c.wanted;
    }
    EXPECT_EQ (closeMatches ("Master", names), juce::StringArray ("Master Harmonic Excite", "Master Glue"));
    EXPECT_EQ (closeMatches ("a", names, 5).size(), 0) << "one letter matches everything and helps nobody";
}

TEST (CloseMatches, EditDistanceCountsSingleEdits)
{
    EXPECT_EQ (editDistance ("b3_gain", "b3_gain"), 0);
    EXPECT_EQ (editDistance ("b3_gian", "b3_gain"), 2);
    EXPECT_EQ (editDistance ("B3_GAIN", "b3_gain"), 0);
    EXPECT_EQ (editDistance ("gain", "b3_gain"), 3);
    EXPECT_EQ (editDistance ("", "abc"), 3);
}
