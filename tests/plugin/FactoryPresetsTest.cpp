// Every factory preset checked against an independent transcription of the
// bank, written in the notation the sound designers use for it and parsed here,
// so that a slip on either side shows up as a difference.

#include "ProcessorTestUtils.h"

#include "plugin/FactoryPresets.h"
#include "plugin/PresetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// "bank | name | values"; band entries read: band, frequency, gain, Q when not
// 0.71, saturation name, channel when not Stereo.
const char* const kRows[] = {
    "Basics | Warm Lows | b1 120 Hz +4 dB Warm Tube",
    "Basics | Tube Brightener | b4 3 kHz +1.5 dB Q 0.8 Tube; b5 6 kHz +5 dB Tube",
    "Basics | Tape Bass | b1 90 Hz +5 dB Tape; b2 200 Hz +2 dB Q 1 Tape; drive Medium",
    "Basics | Vocal Air | b5 10 kHz +5 dB Diode; air_high 35 %",
    "Basics | Snare Bite | b2 200 Hz +3 dB Q 1.2 Tape; b4 3.5 kHz +5 dB Q 1.2 Class B; drive Medium",
    "Basics | Wide Sides | b1 120 Hz -4 dB Clean Side; b4 3 kHz +3 dB Q 0.7 Solid Side; b5 8 kHz +5 dB Tube Side",
    "Basics | Clean Parallel EQ | b1 80 Hz +3 dB Clean; b3 1 kHz +2 dB Clean; b5 10 kHz +3 dB Clean",
    "Basics | Gentle Master Glue | b1 60 Hz +1.5 dB Tape; b3 800 Hz +1 dB Q 0.5 Tube; b5 12 kHz +1.5 dB Tube; quality 16x; mix 40 %",
    "Basics | Solid Presence | b4 2.5 kHz +4 dB Q 0.9 Solid",
    "Basics | Low End Harmonics | b1 80 Hz +8 dB Tube; drive Medium; de-emphasis on",
    "Basics | Crunchy Mids | b3 1 kHz +6 dB Q 1 Solid; drive Medium; mix 45 %",
    "Basics | Octave Shimmer | b5 5 kHz +4 dB Rectify; mix 35 %",
    "Basics | Lo-Fi Bits | b1 80 Hz -4 dB Clean; b3 1.5 kHz +6 dB Q 0.9 Bit; b5 8 kHz -6 dB Clean",
    "Basics | Sparkle Top | air_mid 30 %; air_high 40 %",
    "Vocals | Pop Vocal Shine | b1 100 Hz -3 dB Clean; b3 350 Hz -2 dB Q 1.2 Clean; b4 3.2 kHz +3 dB Q 0.9 Tube; b5 11 kHz +4 dB Diode; air_high 25 %",
    "Vocals | Rap Vocal Forward | b2 180 Hz +2 dB Q 1 Warm Tube; b4 2.8 kHz +4 dB Q 1 Solid; b5 9 kHz +3 dB Tube; drive Medium",
    "Vocals | Breathy Ballad | b3 250 Hz -2 dB Q 1 Clean; b5 12 kHz +5 dB Tube; air_mid 15 %; air_high 40 %",
    "Vocals | Warm Intimate Vocal | b2 220 Hz +3 dB Q 0.9 Warm Tube; b4 2.5 kHz +1.5 dB Tube; b5 9 kHz +2 dB Warm Tube",
    "Vocals | Vocal De-Mud and Sparkle | b3 300 Hz -3 dB Q 1.4 Clean; b4 4 kHz +2 dB Diode; b5 10 kHz +3 dB Tube; air_mid 20 %",
    "Vocals | Telephone Vocal | b1 400 Hz -12 dB Clean; b3 1.5 kHz +8 dB Q 1.5 Digital; b5 3.5 kHz -12 dB Clean; drive Medium; mix 60 %",
    "Vocals | Gritty Rock Vocal | b3 1.2 kHz +6 dB Q 1 Solid; b4 3 kHz +4 dB Q 1 Solid; drive Aggressive; mix 40 %",
    "Vocals | Backing Vocals Silk | b4 5 kHz +3 dB Tube; b5 10 kHz +4 dB Tube Side; mix 45 %; air_high 30 %",
    "Vocals | Vocal Chest Tone | b2 150 Hz +4 dB Q 0.8 Tape; b3 450 Hz -1.5 dB Q 1 Clean",
    "Vocals | Lo-Fi Radio Vocal | b1 250 Hz -8 dB Clean; b3 1.8 kHz +8 dB Q 0.9 Bit; b5 6 kHz -8 dB Clean; mix 55 %",
    "Vocals | Harmonic Presence | b4 3 kHz +9 dB Tube; de-emphasis on",
    "Guitars | Acoustic Sparkle | b1 120 Hz -2 dB Clean; b3 400 Hz -2 dB Q 1.2 Clean; b5 9 kHz +4 dB Tube; air_high 30 %",
    "Guitars | Acoustic Body | b2 180 Hz +3 dB Q 1 Warm Tube; b4 3.5 kHz +2 dB Diode",
    "Guitars | Electric Crunch Lift | b3 900 Hz +5 dB Q 1 Solid; b4 2.5 kHz +3 dB Q 1.2 Class B; drive Medium",
    "Guitars | Clean Guitar Chime | b4 3 kHz +3 dB Tube; b5 7 kHz +3 dB Diode",
    "Guitars | Rhythm Guitar Tighten | b1 100 Hz -4 dB Clean; b2 300 Hz -2 dB Q 1.4 Clean; b4 2 kHz +3 dB Tape",
    "Guitars | Lead Guitar Cut | b3 1.5 kHz +5 dB Q 1.2 Tube; b4 4 kHz +2 dB Diode; drive Medium",
    "Guitars | Wide Double Tracks | b4 3 kHz +4 dB Solid Side; b5 8 kHz +3 dB Tube Side",
    "Guitars | Fuzz Edge | b3 800 Hz +8 dB Q 0.8 Digital; drive Aggressive; mix 35 %",
    "Guitars | Octave Up Guitar | b4 1.5 kHz +6 dB Q 1 Rectify; mix 40 %",
    "Drums | Kick Thump | b1 60 Hz +5 dB Tape; b3 350 Hz -3 dB Q 1.5 Clean; drive Medium",
    "Drums | Kick Click | b1 55 Hz +2 dB Tape; b4 3.5 kHz +5 dB Q 1.4 Class B",
    "Drums | Snare Body and Crack | b2 220 Hz +4 dB Q 1.2 Tape; b4 5 kHz +4 dB Q 1 Class B",
    "Drums | Snare Rim Bite | b4 2.8 kHz +6 dB Q 1.5 Class B; drive Aggressive; mix 40 %",
    "Drums | Tom Warmth | b2 120 Hz +4 dB Q 1 Warm Tube; b3 500 Hz -2 dB Q 1 Clean",
    "Drums | Overheads Silk | b3 400 Hz -2 dB Clean; b5 10 kHz +4 dB Tube; air_high 30 %",
    "Drums | Drum Bus Punch | b1 70 Hz +3 dB Tape; b3 1 kHz +2 dB Q 0.7 Solid; b5 8 kHz +2 dB Tube; drive Medium; mix 45 %",
    "Drums | Room Smash | b3 1.5 kHz +10 dB Q 0.6 Digital; drive Aggressive; mix 30 %",
    "Drums | Hi-Hat Sheen | b5 9 kHz +3 dB Diode; air_mid 20 %",
    "Drums | Parallel Drum Crush | b1 80 Hz +6 dB Tape; b4 3 kHz +6 dB Class B; drive Aggressive; mix 35 %",
    "Drums | Lo-Fi Breakbeat | b1 60 Hz -3 dB Clean; b3 1.2 kHz +6 dB Bit; b5 9 kHz -8 dB Clean",
    "Bass | Small Speaker Bass | b1 80 Hz +10 dB Tube; drive Medium; de-emphasis on",
    "Bass | Tape Sub Warmth | b1 50 Hz +4 dB Tape",
    "Bass | Growl Bass | b3 700 Hz +6 dB Q 1 Solid; drive Medium",
    "Bass | Bass Octave Up | b2 150 Hz +6 dB Q 1 Rectify; mix 40 %",
    "Bass | DI Bass Amp Tone | b2 120 Hz +3 dB Warm Tube; b3 800 Hz +4 dB Q 1 Tube; b5 5 kHz -6 dB Clean",
    "Bass | 808 Knock | b1 60 Hz +8 dB Solid; drive Medium; de-emphasis on",
    "Bass | Pick Bass Clank | b4 2.5 kHz +5 dB Q 1.2 Class B",
    "Bass | Fat Synth Bass | b1 90 Hz +4 dB Tape; b2 250 Hz +3 dB Q 0.8 Solid; drive Medium",
    "Keys & Synths | Piano Warmth | b2 200 Hz +3 dB Warm Tube; b5 8 kHz +2 dB Tube",
    "Keys & Synths | Bright Piano | b4 3 kHz +3 dB Diode; b5 10 kHz +3 dB Tube; air_high 20 %",
    "Keys & Synths | Electric Piano Bark | b3 800 Hz +6 dB Q 1 Tube; drive Medium",
    "Keys & Synths | Pad Air | b3 400 Hz -2 dB Clean; b5 12 kHz +4 dB Tube; air_mid 20 %; air_high 50 %",
    "Keys & Synths | Synth Lead Edge | b4 2.2 kHz +6 dB Q 1 Solid; drive Medium",
    "Keys & Synths | Organ Drive | b3 1 kHz +8 dB Q 0.6 Tube; drive Aggressive; mix 45 %",
    "Keys & Synths | Pluck Sparkle | b4 4 kHz +4 dB Diode; air_mid 30 %",
    "Keys & Synths | Wide Synth | b4 2.5 kHz +4 dB Tube Side; b5 9 kHz +4 dB Tube Side",
    "Mix Bus | Mix Bus Warmth | b1 100 Hz +1.5 dB Tape; b5 10 kHz +1.5 dB Tube; mix 40 %",
    "Mix Bus | Analog Console | b1 60 Hz +1 dB Tape; b3 1 kHz +1 dB Q 0.5 Solid; b5 12 kHz +1 dB Tube; quality 16x; mix 45 %",
    "Mix Bus | Loudness Lift | b1 80 Hz +2.5 dB Tape; b4 3 kHz +1.5 dB Tube; b5 10 kHz +2 dB Tube; drive Medium; input_gain +2 dB; link on",
    "Mix Bus | Mud Cleaner | b2 250 Hz -2.5 dB Q 1 Clean; b5 8 kHz +2 dB Tube",
    "Mix Bus | Wide Mix | b1 100 Hz -2 dB Clean Side; b5 10 kHz +2.5 dB Tube Side",
    "Mix Bus | Tape Bus | b1 70 Hz +2 dB Tape; b3 600 Hz +1.5 dB Q 0.5 Tape; b5 12 kHz -1.5 dB Clean; drive Medium; mix 45 %",
    "Mix Bus | Focused Low End | b1 150 Hz -6 dB Clean Side; b2 80 Hz +2 dB Q 0.8 Tape Mid",
    "Master | Master Sheen | b5 14 kHz +1.5 dB Tube; quality 16x; air_high 15 %",
    "Master | Master Warmth | b1 80 Hz +1.5 dB Tape; b2 250 Hz +0.5 dB Warm Tube; quality 16x",
    "Master | Master Loud and Clear | b1 60 Hz +1.5 dB Tape; b4 3.5 kHz +1 dB Tube; b5 12 kHz +1.5 dB Tube; drive Medium; quality 16x; mix 40 %",
    "Master | Master Width | b1 120 Hz -1.5 dB Clean Side; b5 9 kHz +1.5 dB Tube Side; quality 16x",
    "Master | Master Low End Weight | b1 50 Hz +2 dB Tape; quality 16x",
    "Master | Master Tape Glue | b1 70 Hz +1 dB Tape; b3 900 Hz +0.5 dB Q 0.4 Tape; b5 15 kHz -0.5 dB Clean; quality 16x",
    "Master | Master Harmonic Excite | b1 70 Hz +3 dB Tube; b5 8 kHz +4 dB Tube; de-emphasis on; quality 16x; mix 45 %",
    "Master | Master Air | quality 16x; air_mid 10 %; air_high 25 %",
};

// A name's position is the value expected in the parameter, so "Tube" is 0 and "Clean" is 10.
// Reordering this list changes what the rows mean.
const juce::StringArray kTypeNames { "Tube", "Warm Tube", "Solid", "Tape", "Class B", "Diode",
                                     "Digital", "Bit", "Rectify", "Half Rectify", "Clean" };
// Position is the parameter value here too: "Stereo" is 0, the value a band gets when its row
// names no channel, and "Side" is 4.
const juce::StringArray kChannelNames { "Stereo", "Left", "Right", "Mid", "Side" };
const juce::StringArray kDriveNames { "Subtle", "Medium", "Aggressive" };
// "16x" is 2. The default of 1 is "4x", which is why no row needs to spell that one out.
const juce::StringArray kQualityNames { "Normal", "4x", "16x" };
// Frequencies in Hz of bands 1 to 5 for a preset that does not list the band.
constexpr float kDefaultFreqs[] = { 42.0f, 165.0f, 640.0f, 2500.0f, 9600.0f };

using ValueMap = std::map<std::string, float>;

// One parsed row. An id missing from values means the preset leaves that parameter at its default,
// which the loading test fills in from defaults().
struct ExpectedPreset
{
    juce::String bank, name;
    ValueMap values; // only what the row lists
};

float number (const juce::String& text)
{
    // stof stops at the first character that is not part of the number, so "35 %" gives 35 without
    // cutting the unit off. Text with no leading number throws and fails the test.
    return std::stof (text.toStdString()); // accepts "+4" and "-1.5"
}

// An unknown name is reported but does not stop the parsing. The -1 it returns is stored like a
// real index, so the comparison with the bank fails for that preset as well.
int indexOf (const juce::StringArray& names, const juce::String& name, const juce::String& context)
{
    const int index = names.indexOf (name);
    if (index < 0)
        ADD_FAILURE() << "unknown name '" << name << "' in " << context;
    return index;
}

// Turns one band entry into five values. "b4 3 kHz +1.5 dB Q 0.8 Tube" gives b4_freq 3000, b4_gain
// 1.5, b4_q 0.8, b4_channel 0 and b4_type 0. A failed ASSERT returns from this function alone, and
// the caller goes on with the next entry.
void parseBand (const juce::String& item, ValueMap& values)
{
    auto tokens = juce::StringArray::fromTokens (item, " ", "");
    // The shortest entry has six tokens, as in "b1 90 Hz +5 dB Tape". The fixed positions read
    // below rely on this.
    ASSERT_GE (tokens.size(), 6) << item;
    ASSERT_TRUE (tokens[2] == "Hz" || tokens[2] == "kHz") << item;
    ASSERT_EQ (tokens[4], "dB") << item;
    const auto prefix = (tokens[0] + "_").toStdString();
    // Stored in Hz whatever the row uses, so "3.5 kHz" becomes 3500.
    values[prefix + "freq"] = number (tokens[1]) * (tokens[2] == "kHz" ? 1000.0f : 1.0f);
    values[prefix + "gain"] = number (tokens[3]);
    // Q and channel get their unwritten defaults first and are overwritten further down if the
    // entry names them, so a listed band ends up with all five values.
    values[prefix + "q"] = 0.71f;
    values[prefix + "channel"] = 0.0f;

    // Index of the first token of the saturation name: 5 right after "dB", or 7 when "Q" and its
    // number come between.
    int next = 5;
    if (tokens[5] == "Q")
    {
        values[prefix + "q"] = number (tokens[6]);
        next = 7;
    }
    // Leaves the saturation name and perhaps a channel, so that the last token can be tested
    // without knowing where the name began.
    tokens.removeRange (0, next);

    // A trailing channel name, unless it is all there is ("Class B" ends in a letter too).
    if (tokens.size() > 1 && kChannelNames.contains (tokens[tokens.size() - 1]))
    {
        // For "Solid Side" this stores 4 and leaves "Solid". The channel has to go before the name
        // is looked up, because "Solid Side" is not in the type list.
        values[prefix + "channel"] = (float) kChannelNames.indexOf (tokens[tokens.size() - 1]);
        tokens.remove (tokens.size() - 1);
    }
    // Joining puts names of two words back together, so "Warm" and "Tube" are looked up as "Warm
    // Tube", which is 1.
    values[prefix + "type"] = (float) indexOf (kTypeNames, tokens.joinIntoString (" "), item);
}

// Handles the entries that are not bands. Unlike a band entry, one of these sets a single value.
void parseGlobal (const juce::String& item, ValueMap& values)
{
    // Splits at the first space: "drive Medium" gives the key "drive" and the rest "Medium". The
    // two "on" entries are matched as a whole instead, so any other wording of them ends in the
    // failure at the bottom.
    const auto key = item.upToFirstOccurrenceOf (" ", false, false);
    const auto rest = item.fromFirstOccurrenceOf (" ", false, false);
    if (key == "drive")
        values["drive_mode"] = (float) indexOf (kDriveNames, rest, item);
    else if (key == "quality")
        values["quality"] = (float) indexOf (kQualityNames, rest, item);
    else if (item == "de-emphasis on")
        values["de_emphasis"] = 1.0f;
    else if (item == "link on")
        values["link"] = 1.0f;
    else if (key == "mix" || key == "air_mid" || key == "air_high" || key == "input_gain")
    {
        // Checks that a unit is there, not which one fits the key. The number is kept as written,
        // so "35 %" stays 35 and is not turned into 0.35.
        EXPECT_TRUE (rest.endsWith (" %") || rest.endsWith (" dB")) << item;
        // For these four the key in the row is the parameter id itself, while "drive" and
        // "de-emphasis" are translated to their ids above.
        values[key.toStdString()] = number (rest);
    }
    else
        ADD_FAILURE() << "unknown entry '" << item << "'";
}

// Parses the rows in their written order, which both tests rely on when they match presets by
// index. It returns a value, so it can use EXPECT but not ASSERT, which needs a void function.
std::vector<ExpectedPreset> parseTable()
{
    std::vector<ExpectedPreset> table;
    for (const auto* row : kRows)
    {
        const auto columns = juce::StringArray::fromTokens (row, "|", "");
        EXPECT_EQ (columns.size(), 3) << row;
        // Trimming removes the spaces around the bars, which would otherwise become part of the
        // names and break the comparison.
        ExpectedPreset preset { columns[0].trim(), columns[1].trim(), {} };
        for (const auto& part : juce::StringArray::fromTokens (columns[2], ";", ""))
        {
            const auto item = part.trim();
            // A digit after the "b" marks a band entry; everything else goes to parseGlobal(),
            // which reports what it does not know.
            if (item.length() > 1 && item[0] == 'b' && juce::CharacterFunctions::isDigit (item[1]))
                parseBand (item, preset.values);
            else
                parseGlobal (item, preset.values);
        }
        table.push_back (preset);
    }
    return table;
}

// Defaults of all 49 parameters, in their own units.
ValueMap defaults()
{
    // Nine global values; with eight for each of the five bands this makes the 49. Mix starts at
    // 50 % and quality at index 1.
    ValueMap values { { "input_gain", 0.0f }, { "output_gain", 0.0f }, { "link", 0.0f }, { "mix", 50.0f }, { "drive_mode", 0.0f }, { "de_emphasis", 0.0f }, { "quality", 1.0f }, { "air_mid", 0.0f }, { "air_high", 0.0f } };
    for (int band = 0; band < 5; ++band)
    {
        // Bands count from 0 here but from 1 in the ids, so band 0 gives "b1_".
        const auto prefix = "b" + std::to_string (band + 1) + "_";
        // The bands share these defaults apart from their frequency: switched on, no gain, and
        // type 2, which is "Solid" in kTypeNames.
        for (const auto& [suffix, value] : std::map<std::string, float> { { "on", 1.0f }, { "freq", kDefaultFreqs[band] }, { "gain", 0.0f }, { "q", 0.71f }, { "type", 2.0f }, { "channel", 0.0f }, { "solo", 0.0f }, { "listen", 0.0f } })
            values[prefix + suffix] = value;
    }
    return values;
}
} // namespace

// Compares names, banks, order and stored values with the parsed rows, working on the table alone
// without a processor.
TEST (FactoryPresets, TableMatchesTheBankEntryForEntry)
{
    const auto expected = parseTable();
    const auto& table = getFactoryPresets();
    // Both sizes are asserted before the loop, since it uses one index for both tables and would
    // read past the shorter one.
    ASSERT_EQ (table.size(), 76u);
    ASSERT_EQ (expected.size(), 76u);
    // Repeated calls must return the same object, so a reference or pointer into the table stays
    // good between calls.
    EXPECT_EQ (&table, &getFactoryPresets());

    // Collects the banks as runs of neighbouring presets with their lengths, in table order.
    std::vector<std::pair<juce::String, int>> banks;
    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& preset = table[i];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (juce::String (preset.name), expected[i].name);
        EXPECT_EQ (juce::String (preset.bank), expected[i].bank);
        // A new run starts whenever the bank changes, so a bank split into two places appears
        // twice and fails the final comparison, even if its total is right.
        if (banks.empty() || banks.back().first != preset.bank)
            banks.push_back ({ preset.bank, 0 });
        ++banks.back().second;

        // Exactly the listed values: every listed band with all five, globals
        // only where named, nothing twice.
        ValueMap stored;
        for (const auto& [id, value] : preset.values)
        {
            // Checked before storing, because assigning to the map would silently replace the
            // first value and hide the duplicate.
            EXPECT_EQ (stored.count (id), 0u) << "listed twice: " << id;
            stored[id] = value;
        }
        // Compares in both directions: a value missing from the preset fails, and so does an extra
        // one. The numbers must be equal exactly, with no tolerance.
        EXPECT_EQ (stored, expected[i].values);
    }

    // Order and size of the banks, written out by hand; the sizes add up to 76.
    const std::vector<std::pair<juce::String, int>> expectedBanks {
        { "Basics", 14 }, { "Vocals", 11 }, { "Guitars", 9 }, { "Drums", 11 }, { "Bass", 8 }, { "Keys & Synths", 8 }, { "Mix Bus", 7 }, { "Master", 8 }
    };
    EXPECT_EQ (banks, expectedBanks);
}

// Loaded one after another, so that anything a preset forgets to reset shows
// up as a leftover of the one before it.
TEST (FactoryPresets, LoadingEachPresetSetsEveryParameter)
{
    const auto expected = parseTable();
    const auto all = defaults();
    VeltraneProcessor processor;
    auto& manager = processor.getPresetManager();
    // At least 76 and not exactly, since the manager may hold further presets after the factory
    // ones. The loop below relies on the factory presets coming first.
    ASSERT_GE (manager.presets.size(), 76u);

    // Moves two monitoring switches away from their default of 0. Left at 0, they could not show
    // whether loading a preset resets them.
    setParam (processor, "b2_solo", 1.0f);
    setParam (processor, "b5_listen", 1.0f);

    // The same processor serves the whole loop, so the state left by preset i is the starting
    // point for preset i + 1.
    for (int i = 0; i < 76; ++i)
    {
        const auto& preset = expected[(size_t) i];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (manager.presets[(size_t) i].name, preset.name);
        EXPECT_EQ (manager.presets[(size_t) i].bank, preset.bank);
        EXPECT_TRUE (manager.presets[(size_t) i].isFactory);

        manager.loadPreset (i);
        // Loading must update the manager's index, its current name and the name kept in the
        // plug-in state together; these three lines catch one of them lagging behind.
        EXPECT_EQ (manager.currentIndex, i);
        EXPECT_EQ (manager.getCurrentName(), preset.name);
        EXPECT_EQ (processor.apvts.state["preset_name"].toString(), preset.name);

        // Goes through the defaults and not the preset's own values, so parameters the preset does
        // not mention are checked too. The pair is taken by copy because value is replaced below.
        for (auto [id, value] : all)
        {
            // Values the row lists take the place of the default. For "Tape Sub Warmth" b1_freq is
            // expected at 50 instead of 42, while b2_freq stays at 165.
            if (preset.values.count (id) != 0)
                value = preset.values.at (id);
            // Comes after the preset's values, so the two switches set before the loop are
            // expected to stay on through all 76 loads.
            if (id == "b2_solo" || id == "b5_listen")
                value = 1.0f; // monitoring is never touched
            // The tolerance grows with the value but does not drop below 1.0e-4: 10000 Hz may be
            // off by 1 Hz, and a Q of 0.71 by 0.0001. A fixed small tolerance would be too tight
            // for float rounding at high frequencies.
            EXPECT_NEAR (paramValue (processor, id), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
        }
    }
}
