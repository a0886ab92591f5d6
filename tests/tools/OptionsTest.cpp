/*
 * Tests how command line text becomes a RenderOptions, and how closeMatches picks suggestions for
 * a mistyped name. The option tests send one string through split and parseCommandLine: parseOk
 * serves lines that must be accepted, while a table of message fragments covers those that must be
 * refused. The suggestion tests call closeMatches and editDistance directly, first on short fixed
 * texts and then on the preset names of a real processor, where the work counter is held to a
 * bound. No state is shared between tests.
 */
#include "plugin/PluginProcessor.h"
#include "plugin/PresetManager.h"
#include "tools/CloseMatches.h"
#include "tools/RenderOptions.h"

#include <gtest/gtest.h>

using namespace veltrane::render;

namespace
{
// Turns --preset="Warm Lows" a.wav into the two arguments --preset=Warm Lows and a.wav. Empty text
// gives no arguments at all, but two spaces in a row would give an empty one, so test strings use
// single spaces.
juce::StringArray split (const char* text)
{
    // Quotes group words into one argument, as a shell would.
    auto args = juce::StringArray::fromTokens (text, " ", "\"");
    // fromTokens keeps the quote characters inside the token, so they are stripped here, in place
    // through the reference.
    for (auto& a : args)
        a = a.removeCharacters ("\"");
    return args;
}

// A parse error is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The calling test therefore goes on with whatever the parser left in the options.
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
    // The command line refuses -j 0, so 0 here means that no count was given.
    EXPECT_EQ (o.jobs, 0);
    EXPECT_FALSE (o.isBatch() || o.floatOutput || o.force || o.hasPreset());
}

TEST (RenderOptions, ValuesInBothSpellings)
{
    EXPECT_EQ (parseOk ("--block 256 a.wav b.wav").blockSize, 256);
    EXPECT_EQ (parseOk ("--block=128 a.wav b.wav").blockSize, 128);
    // Options may also follow the files, and 1 is the smallest block size accepted.
    EXPECT_EQ (parseOk ("a.wav b.wav --block 1").blockSize, 1);
    EXPECT_EQ (parseOk ("-j4 --out-dir d a.wav").jobs, 4);
    EXPECT_EQ (parseOk ("-j 3 --out-dir d a.wav").jobs, 3);
    EXPECT_EQ (parseOk ("--jobs=2 --out-dir d a.wav").jobs, 2);
    // The quotes open in the middle of the argument; the space in the name must survive as part of
    // the value.
    EXPECT_EQ (parseOk ("--preset=\"Warm Lows\" a.wav b.wav").preset, "Warm Lows");
    EXPECT_EQ (parseOk ("--state s.bin a.wav b.wav").stateFile, "s.bin");
}

TEST (RenderOptions, SettingsKeepTheirOrderAndFlagsSet)
{
    const auto o = parseOk ("--set b3_gain=6 --float --set=b3_type=Tape -f --set b3_gain=2 a.wav b.wav");
    // Repeated ids are neither merged nor sorted: both b3_gain entries stay, in command line
    // order, with the flags between them taken out.
    EXPECT_EQ (o.settings, juce::StringArray ("b3_gain=6", "b3_type=Tape", "b3_gain=2"));
    EXPECT_TRUE (o.floatOutput);
    EXPECT_TRUE (o.force);
}

TEST (RenderOptions, BatchTakesEveryFileAsInput)
{
    // With --out-dir the last name is an input too, not the output. The same three files without
    // it are refused as several inputs.
    const auto o = parseOk ("--out-dir out a.wav b.flac c.ogg --flac");
    EXPECT_TRUE (o.isBatch());
    EXPECT_TRUE (o.flacOutput);
    EXPECT_EQ (o.inputs, juce::StringArray ("a.wav", "b.flac", "c.ogg"));
}

TEST (RenderOptions, DoubleDashEndsOptions)
{
    // Both names look like options, yet after the bare -- the first is the input and the second
    // the output.
    const auto o = parseOk ("-- -odd.wav --force.wav");
    EXPECT_EQ (o.inputs, juce::StringArray ("-odd.wav"));
    EXPECT_EQ (o.output, "--force.wav");
    EXPECT_FALSE (o.force);
}

TEST (RenderOptions, ListingsAndHelpNeedNoFiles)
{
    // parseOk fails on any error, so these lines also prove that the missing files are not
    // reported.
    EXPECT_TRUE (parseOk ("--list-params").listParams);
    EXPECT_TRUE (parseOk ("--list-presets").listPresets);
    EXPECT_TRUE (parseOk ("-h").help);
}

TEST (RenderOptions, BadCommandLinesNameTheProblem)
{
    struct Case
    {
        const char* args;
        // A fragment looked for anywhere in the error, so a row can check just the part that
        // matters to it.
        const char* message;
    };
    // The block sizes 0 and 65537 lie just outside the range of 1 to 65536. In "--block -5" the -5
    // is taken as the value despite its dash. "--set a.wav" swallows the file name as its value,
    // which leaves no files, and that is what gets reported.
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
        { "--bogus=1 a.wav b.wav", "option --bogus takes no value" },
        { "-j", "-j needs a value" },
        { "--flac a.wav b.flac", "--flac applies to --out-dir only" },
        { "--preset= a.wav b.wav", "--preset needs a value" },
        { "--set a.wav", "missing INPUT and OUTPUT" },
    };
    for (const auto& c : cases)
    {
        RenderOptions options;
        const auto error = parseCommandLine (split (c.args), options);
        EXPECT_TRUE (error.contains (c.message)) << "'" << c.args << "' gave: " << error;
        // Each message must fit on one line.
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
        // Matches come best first, so checking found[0] is enough when a suggestion is expected.
        const auto found = closeMatches (c.wanted, names);
        if (c.first == nullptr)
            EXPECT_TRUE (found.isEmpty()) << c.wanted << " -> " << found.joinIntoString (", ");
        else
            EXPECT_EQ (found[0], c.first) << c.wanted;
    }
    EXPECT_EQ (closeMatches ("Master", names), juce::StringArray ("Master Harmonic Excite", "Master Glue"));
    // Four of the five names contain an a, so a plain substring test would return nearly the whole
    // list.
    EXPECT_EQ (closeMatches ("a", names, 5).size(), 0) << "one letter matches everything and helps nobody";
}

TEST (CloseMatches, EditDistanceCountsSingleEdits)
{
    EXPECT_EQ (editDistance ("b3_gain", "b3_gain"), 0);
    // Swapped neighbours count as two replacements, i for a and a for i, not as one edit.
    EXPECT_EQ (editDistance ("b3_gian", "b3_gain"), 2);
    // Case is ignored, so names differing only in case are at distance 0.
    EXPECT_EQ (editDistance ("B3_GAIN", "b3_gain"), 0);
    // Three insertions: b, 3 and the underscore.
    EXPECT_EQ (editDistance ("gain", "b3_gain"), 3);
    EXPECT_EQ (editDistance ("", "abc"), 3);
}

// The cost of suggesting grows with the name's length times the candidates'
// (in characters, whatever their UTF-8 length), and names past 256 characters
// cost nothing: a 30,000-character typo once took seconds.
TEST (CloseMatches, WorkIsLengthTimesLengthAndNoneForLongNames)
{
    VeltraneProcessor processor;
    juce::StringArray names;
    for (const auto& preset : processor.getPresetManager().presets)
        names.add (preset.name);
    juce::int64 candidateCells = 0; // sum of (m + 1)
    for (const auto& name : names)
        candidateCells += name.length() + 1;

    const juce::String excite ("Master Harmonic Excite");
    // The name has 22 characters, so padded (256) appends 234 x's. The length asked for must not
    // be below 22.
    const auto padded = [&] (int length) { return excite + juce::String::repeatedString ("x", length - excite.length()); };
    struct Case
    {
        juce::String wanted;
        int codePoints;
        bool suggestsExcite;
    };
    // Lengths 256 and 257 sit on either side of the limit. The row of 128 x's must stay ahead of
    // the row of 256 x's, because its work is the yardstick for the later one.
    const Case cases[] = {
        { "Master Harmonic Excit", 21, true },
        { juce::String::repeatedString ("x", 128), 128, false },
        { juce::String::repeatedString ("x", 256), 256, false },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 256), 256, false },         // two bytes each
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"), 256), 256, false }, // four bytes each
        { padded (256), 256, true },
        { padded (257), 257, false },
        { juce::String::repeatedString (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xb8"), 257), 257, false },
        { padded (1000), 1000, false },
        { padded (30000), 30000, false },
    };
    juce::int64 workAt128 = 0;
    for (const auto& c : cases)
    {
        // length() counts characters, not bytes. The bounds below are computed from codePoints, so
        // a wrong row stops the test here.
        ASSERT_EQ (c.wanted.length(), c.codePoints);
        juce::int64 work = 0;
        const auto found = closeMatches (c.wanted, names, 5, &work);
        const auto what = juce::String (c.codePoints) + " characters: " + c.wanted.substring (0, 30);
        EXPECT_EQ (found.contains (excite), c.suggestsExcite) << what << " -> " << found.joinIntoString (", ");
        if (c.codePoints > maxSuggestedLength)
        {
            EXPECT_TRUE (found.isEmpty()) << what;
            EXPECT_EQ (work, 0) << what;
            continue;
        }
        EXPECT_GT (work, 0) << what;
        // For the 21-character row this allows 4 * 22 = 88 steps per candidate cell.
        EXPECT_LE (work, 4 * (c.codePoints + 1) * candidateCells) << what;
        if (c.codePoints == 128)
            workAt128 = work;
        else if (c.codePoints == 256 && c.wanted[0] == 'x')
            EXPECT_LE (work, 2 * workAt128 + 2 * candidateCells) << what << ": twice the length, twice the work";
    }
}
