/*
 * Exercises the preset manager on real files in a sandboxed home folder: listing, loading,
 * selecting and saving. A test usually writes files first and then calls makeProcessor, because
 * the manager scans the folder when it is built; later changes to the folder's listing need a
 * rescan. Results are read from the manager's list, index and name, and from the processor's
 * parameter values. The factory presets fill the front of the list and user presets follow. Solo
 * and listen are monitoring parameters, which loading and saving must leave alone.
 */
#include "ProcessorTestUtils.h"
#include "UserFolderSandbox.h"

#include "plugin/FactoryPresets.h"
#include "plugin/Params.h"
#include "plugin/PresetManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <set>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// Also the index of the first user entry, as the factory presets occupy 0 to 75.
constexpr int numFactory = 76;

// Builds a preset file around the given body. The body goes in unescaped, so a test can slip in
// foreign elements or comments. rootName is written both on the root and on PARAMS, which lets a
// test show that neither decides the listed name.
juce::String presetText (const juce::String& paramsBody, const juce::String& rootName = "Whatever")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VeltranePreset name=\"" + rootName
           + "\" bank=\"User\" version=\"1\">\n<PARAMS preset_name=\"" + rootName + "\">" + paramsBody
           + "</PARAMS>\n</VeltranePreset>\n";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// Every parameter's value in its own units.
std::map<juce::String, float> snapshot (VeltraneProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const auto& id : params::allIds())
        values[id] = paramValue (processor, id);
    return values;
}

// The stored default is normalised, so it is converted to the units that paramValue is compared
// in.
float defaultOf (VeltraneProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

// The tolerance grows with the value, because values pass through a normalised float: 1e-4 up to a
// magnitude of 1, but 0.1 for 1000 Hz. An id missing from actual makes at() throw.
void expectSameValues (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
{
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-4f * std::max (1.0f, std::abs (value))) << id;
}

// Every parameter at its default except the ones given.
void expectDefaultsExcept (VeltraneProcessor& processor, const std::map<juce::String, float>& except)
{
    for (const auto& id : params::allIds())
    {
        const auto found = except.find (id);
        const float expected = found != except.end() ? found->second : defaultOf (processor, id);
        // Exceptions are given in the parameter's own units, with the same relative tolerance as
        // above.
        EXPECT_NEAR (paramValue (processor, id), expected, 1.0e-4f * std::max (1.0f, std::abs (expected))) << id;
    }
}

// Counts gestures and value changes of every parameter.
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    explicit ChangeCounter (VeltraneProcessor& p) : processor (p)
    {
        // The processor must outlive the counter, whose destructor goes through the same
        // parameters to unregister.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~ChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    // A set, so a parameter that changes twice counts once: its size is the number of parameters
    // touched, not of notifications.
    void parameterValueChanged (int index, float) override { changed.insert (index); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    VeltraneProcessor& processor;
    std::set<int> changed;
    int begins = 0, ends = 0;
};

class PresetManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = PresetManager::getUserPresetDirectory();
        // Refuse to go on unless the folder lies in the test's own home.
        ASSERT_TRUE (folder.isAChildOf (sandboxHome())) << folder.getFullPathName();
        // Starts from an empty preset folder even if an earlier run was cut short before its
        // TearDown.
        musicFolder().deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override { musicFolder().deleteRecursively(); }

    // Built from the sandbox home rather than from the manager's folder, so the recursive deletes
    // stay inside the sandbox whatever folder the manager reports.
    juce::File musicFolder() const { return sandboxHome().getChildFile ("Music"); }

    // Creates missing parent folders, so a name such as "Sub/Deep" works, and overwrites an
    // existing file. A failed ASSERT leaves only this helper; the calling test carries on.
    void writeFile (const juce::String& fileName, const juce::String& text) const
    {
        const auto file = folder.getChildFile (fileName);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // A processor created after the files are in place (its manager scans at construction).
    PresetManager& makeProcessor()
    {
        // Replacing the processor also replaces the manager it holds, so the pointer and the
        // callback have to be set again after it.
        processor = std::make_unique<VeltraneProcessor>();
        manager = &processor->getPresetManager();
        manager->onSaveFailed = [this] { ++saveFailures; };
        return *manager;
    }

    // Exact, case-sensitive match that returns the first hit, factory presets included. An unknown
    // name gives -1, which loadPreset ignores, so a misspelt name shows up only in the checks that
    // follow.
    int indexOf (const juce::String& name) const
    {
        for (int i = 0; i < (int) manager->presets.size(); ++i)
            if (manager->presets[(size_t) i].name == name)
                return i;
        return -1;
    }

    juce::StringArray userNames() const
    {
        juce::StringArray names;
        for (size_t i = numFactory; i < manager->presets.size(); ++i)
            names.add (manager->presets[i].name);
        return names;
    }

    juce::File folder;
    std::unique_ptr<VeltraneProcessor> processor;
    // Points into processor and is valid only while that processor lives; null until makeProcessor
    // has run.
    PresetManager* manager = nullptr;
    int saveFailures = 0;
};
} // namespace

TEST_F (PresetManagerTest, EmptyOrMissingFolderListsOnlyTheFactoryPresets)
{
    auto& m = makeProcessor();
    ASSERT_EQ (m.presets.size(), (size_t) numFactory);
    const auto& table = getFactoryPresets();
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_EQ (m.presets[i].name, table[i].name);
        EXPECT_EQ (m.presets[i].bank, table[i].bank);
        EXPECT_TRUE (m.presets[i].isFactory);
        // Factory entries have no file behind them, which an empty File expresses.
        EXPECT_EQ (m.presets[i].file, juce::File());
    }
    // No entry is selected at the start, yet the name reads "Init"; index and name are separate
    // pieces of state.
    EXPECT_EQ (m.currentIndex, -1);
    EXPECT_EQ (m.getCurrentName(), "Init");

    // The folder itself is gone now, not merely empty, and a rescan must cope with that.
    musicFolder().deleteRecursively();
    m.rescanUserPresets();
    EXPECT_EQ (m.presets.size(), (size_t) numFactory);
}

TEST_F (PresetManagerTest, UserFilesFollowTheFactoryInNaturalCaseInsensitiveOrder)
{
    // Plain text order would put "Mix 10" before "mix 2". Natural order compares 2 with 10 as
    // numbers and ignores case.
    for (auto name : { "Mix 10", "mix 2", "Alpha" })
        writeFile (juce::String (name) + ".veltranepreset", presetText (param ("b1_gain", "1")));
    // Three things that must stay out of the list: a file with another extension, a preset in a
    // subfolder, and a folder whose name ends like a preset's.
    writeFile ("notes.txt", "not a preset");
    writeFile ("Sub/Deep.veltranepreset", presetText (""));
    ASSERT_TRUE (folder.getChildFile ("Folder.veltranepreset").createDirectory().wasOk());

    auto& m = makeProcessor();
    EXPECT_EQ (userNames(), juce::StringArray ({ "Alpha", "mix 2", "Mix 10" }));
    for (size_t i = numFactory; i < m.presets.size(); ++i)
    {
        EXPECT_EQ (m.presets[i].bank, "User");
        EXPECT_FALSE (m.presets[i].isFactory);
        EXPECT_EQ (m.presets[i].file, folder.getChildFile (m.presets[i].name + ".veltranepreset"));
    }

    // Files added behind the manager's back show only after a rescan.
    writeFile ("Beta.veltranepreset", presetText (""));
    EXPECT_EQ (m.presets.size(), (size_t) numFactory + 3);
    m.rescanUserPresets();
    EXPECT_EQ (userNames(), juce::StringArray ({ "Alpha", "Beta", "mix 2", "Mix 10" }));
}

TEST_F (PresetManagerTest, FileNameNamesThePresetWhateverTheFileSays)
{
    writeFile ("Bright.veltranepreset", presetText (param ("b1_gain", "2"), "Dark"));
    auto& m = makeProcessor();
    EXPECT_EQ (userNames(), juce::StringArray ({ "Bright" }));
    m.loadPreset (indexOf ("Bright"));
    EXPECT_EQ (m.getCurrentName(), "Bright");
    EXPECT_FLOAT_EQ (paramValue (*processor, "b1_gain"), 2.0f);
}

TEST_F (PresetManagerTest, UserFileSetsItsValuesAndDefaultsEverywhereElse)
{
    // The body mixes one real value with three things to ignore: a monitoring parameter, an
    // unknown id, and an element that has a valid id but is not a PARAM.
    writeFile ("Six.veltranepreset", presetText (param ("b1_gain", "6") + param ("b2_solo", "0")
                                                 + param ("unknown_id", "3") + "<OTHER id=\"mix\" value=\"10\"/>"));
    auto& m = makeProcessor();
    m.loadPreset (indexOf ("Loudness Lift")); // link, input gain and three bands away from default
    // Set to the opposite of what the file says, so that applying the file's b2_solo of 0 would be
    // noticed.
    setParam (*processor, "b2_solo", 1.0f);
    setParam (*processor, "b3_listen", 1.0f);

    const int index = indexOf ("Six");
    m.loadPreset (index);
    expectDefaultsExcept (*processor, { { "b1_gain", 6.0f }, { "b2_solo", 1.0f }, { "b3_listen", 1.0f } });
    EXPECT_EQ (m.currentIndex, index);
    EXPECT_EQ (m.getCurrentName(), "Six");
    // The name lives in the parameter state itself, so it travels with that state.
    EXPECT_EQ (processor->apvts.state["preset_name"].toString(), "Six");
}

// A file from anywhere loads as a user entry would; a listed one selects its entry.
TEST_F (PresetManagerTest, PresetFilesLoadFromAnyFolder)
{
    writeFile ("Listed.veltranepreset", presetText (param ("b2_gain", "4")));
    const auto elsewhere = sandboxHome().getChildFile ("Elsewhere.veltranepreset");
    ASSERT_TRUE (elsewhere.replaceWithText (presetText (param ("b1_gain", "3"), "Ignored")));
    const auto broken = sandboxHome().getChildFile ("Broken.veltranepreset");
    // The first 96 characters hold the declaration and the root tag, so cutting at 100 ends inside
    // the PARAMS tag.
    ASSERT_TRUE (broken.replaceWithText (presetText (param ("b1_gain", "9")).substring (0, 100)));

    auto& m = makeProcessor();
    m.loadPreset (indexOf ("Loudness Lift"));
    ASSERT_TRUE (m.loadPresetFile (elsewhere));
    expectDefaultsExcept (*processor, { { "b1_gain", 3.0f } });
    EXPECT_EQ (m.getCurrentName(), "Elsewhere");
    EXPECT_EQ (m.currentIndex, -1) << "not in the list";

    // Taken after a successful load, so a failed one that reset or partly applied values would
    // show. The name must survive as well.
    const auto before = snapshot (*processor);
    EXPECT_FALSE (m.loadPresetFile (broken));
    EXPECT_FALSE (m.loadPresetFile (sandboxHome().getChildFile ("Missing.veltranepreset")));
    EXPECT_EQ (snapshot (*processor), before);
    EXPECT_EQ (m.getCurrentName(), "Elsewhere");

    // Loading by path finds the matching list entry and selects it, as picking it from the list
    // would.
    ASSERT_TRUE (m.loadPresetFile (folder.getChildFile ("Listed.veltranepreset")));
    EXPECT_EQ (m.currentIndex, indexOf ("Listed"));
    expectDefaultsExcept (*processor, { { "b2_gain", 4.0f } });
    // These two lie beside the Music folder, so TearDown does not remove them.
    elsewhere.deleteFile();
    broken.deleteFile();
}

TEST_F (PresetManagerTest, FileValuesAreReadLenientlyAndKeptInRange)
{
    struct Case
    {
        const char* id;
        const char* text;
        float before, expected;
    };
    // Each before value differs from the expected one, so a load that did nothing would fail. The
    // last case has digits that overflow a float when read without their exponent, though the
    // number as a whole is 6.
    const Case cases[] = {
        { "b1_freq", "abc", 1000.0f, 20.0f }, // no number reads as 0, clamped to the range
        { "b1_freq", "inf", 1000.0f, 42.0f }, // not finite: the default
        { "b1_freq", "-inf", 1000.0f, 42.0f },
        { "b1_freq", "nan", 1000.0f, 42.0f },
        { "b1_freq", "1e3", 42.0f, 1000.0f },
        { "b2_q", "2.5 wide", 0.71f, 2.5f }, // the leading number counts
        { "b1_gain", "40", 0.0f, 18.0f },
        { "b1_gain", "-1e300", 0.0f, -12.0f }, // finite, far out of float's range: still clamped
        { "mix", "33.33", 50.0f, 33.3f },      // snapped to the 0.1 interval
        { "quality", "1.6", 1.0f, 2.0f },
        { "b1_type", "-3", 5.0f, 0.0f },
        { "link", "7", 0.0f, 1.0f },
        { "b3_gain", "", 4.0f, 0.0f }, // empty text reads as 0
        // Any exponent reads (JUCE's own reading overflows on a long one): beyond
        // double's range as the largest double, below it as 0, then clamped.
        { "b1_freq", "1e9111111111111111111111111111111111111111199", 42.0f, 20000.0f },
        { "b1_freq", "-1e9111111111111111111111111111111111111111199", 1000.0f, 20.0f },
        { "b1_gain", "1e-9111111111111111111111111111111111111111199", 5.0f, 0.0f },
        { "b1_gain", "-3e-400", 5.0f, 0.0f },
        { "b2_q", "2.50000000000000000000000000000000000000000000000000000000001", 0.71f, 2.5f },
        { "b2_gain", "600000000000000000000000000000000000000000000000e-47", 0.0f, 6.0f },
    };

    auto& m = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = " + c.text);
        writeFile ("Case.veltranepreset", presetText (param (c.id, c.text)));
        // Needed for the first case, as "Case" did not exist when the manager was built.
        m.rescanUserPresets();
        setParam (*processor, c.id, c.before);
        m.loadPreset (indexOf ("Case"));
        EXPECT_NEAR (paramValue (*processor, c.id), c.expected, 1.0e-3f);
    }

    // Hand-written files load: comments, single quotes, markup characters inside values.
    writeFile ("Case.veltranepreset", "<?xml version=\"1.0\"?>\r\n<!-- <b> was here -->\r\n<VeltranePreset>"
                                      "<PARAMS><PARAM id='b2_gain' value='6/>'/><![CDATA[</PARAMS>]]></PARAMS>"
                                      "</VeltranePreset>");
    // No rescan here: the file is read when it is loaded, so new contents under a listed name take
    // effect at once. The value '6/>' counts as 6, and the closing tag inside CDATA must not end
    // PARAMS.
    m.loadPreset (indexOf ("Case"));
    EXPECT_FLOAT_EQ (paramValue (*processor, "b2_gain"), 6.0f);

    // The first PARAM with the id and a value wins; tags are matched ignoring case.
    writeFile ("Case.veltranepreset", "<veltranepreset><params><PARAM id=\"b1_gain\"/><param id=\"b1_gain\" value=\"5\"/>"
                                      "<PARAM id=\"b1_gain\" value=\"9\"/><PARAM id=\"B4_GAIN\" value=\"3\"/></params>"
                                      "</veltranepreset>");
    // The first b1_gain element has no value and is passed over, the second supplies 5, and the
    // third comes too late.
    m.loadPreset (indexOf ("Case"));
    EXPECT_FLOAT_EQ (paramValue (*processor, "b1_gain"), 5.0f);
    EXPECT_FLOAT_EQ (paramValue (*processor, "b4_gain"), 0.0f); // ids are exact
}

TEST_F (PresetManagerTest, UnusableFilesAreListedButChangeNothing)
{
    const auto sixDb = param ("b1_gain", "6");
    // Starts with a complete PARAMS block, so a reader that stopped there would wrongly apply 6
    // dB. The nested tags are never closed.
    juce::String deep = "<VeltranePreset><PARAMS>" + sixDb + "</PARAMS>";
    for (int i = 0; i < 40000; ++i) // deep enough to exhaust the stack of a recursive parser
        deep << "<a>";

    // Most entries carry a b1_gain of 6, so a loader that accepts too much gives itself away by
    // moving that parameter. The truncated one is cut inside the preset_name value, before any
    // PARAM.
    const std::map<juce::String, juce::String> files {
        { "Truncated", presetText (sixDb + param ("mix", "20")).substring (0, 120) },
        { "Unclosed", "<VeltranePreset><PARAMS>" + sixDb + "</PARAMS" },
        { "Mismatched", "<VeltranePreset><PARAMS>" + sixDb + "</SETTINGS></VeltranePreset>" },
        { "Two Roots", presetText (sixDb) + presetText (sixDb) },
        { "Foreign", "<OtherPlugin><PARAMS>" + sixDb + "</PARAMS></OtherPlugin>" },
        { "No Params", "<VeltranePreset><SETTINGS>" + sixDb + "</SETTINGS></VeltranePreset>" },
        { "Empty", "" },
        { "Binary", juce::String::repeatedString ("\x01\x7f<>&", 100) },
        // A valid preset, but far larger than any preset file.
        { "Huge", presetText (sixDb + "<!--" + juce::String::repeatedString ("x", 300 * 1024) + "-->") },
        { "Deep", deep },
    };
    for (const auto& [name, text] : files)
        writeFile (name + ".veltranepreset", text);
    // A fifo would block a plain read until someone writes to it.
    ASSERT_EQ (mkfifo (folder.getChildFile ("Pipe.veltranepreset").getFullPathName().toRawUTF8(), 0600), 0);

    writeFile ("Gone.veltranepreset", presetText (sixDb));

    auto& m = makeProcessor();
    // The two extra entries are the fifo and "Gone". Scanning lists files by name without judging
    // their contents, so unusable ones appear too.
    EXPECT_EQ (m.presets.size(), (size_t) numFactory + files.size() + 2);
    ASSERT_TRUE (folder.getChildFile ("Gone.veltranepreset").deleteFile()); // listed, then removed

    setParam (*processor, "b3_solo", 1.0f);
    // Selecting factory preset 0 gives a baseline that differs from the defaults, so falling back
    // to Init would be caught as well.
    m.loadPreset (0);
    const auto before = snapshot (*processor);
    for (int i = numFactory; i < (int) m.presets.size(); ++i)
    {
        SCOPED_TRACE (m.presets[(size_t) i].name);
        // Goes back to the baseline each round, so one bad file cannot upset the checks of the
        // next.
        m.loadPreset (0);
        m.loadPreset (i);
        EXPECT_EQ (snapshot (*processor), before);
        EXPECT_EQ (m.currentIndex, 0);
        EXPECT_EQ (m.getCurrentName(), "Warm Lows");
    }

    // Out-of-range indices are ignored as well.
    m.loadPreset (-1);
    // The size is one past the last valid index.
    m.loadPreset ((int) m.presets.size());
    EXPECT_EQ (snapshot (*processor), before);
    EXPECT_EQ (m.currentIndex, 0);
}

TEST_F (PresetManagerTest, InitResetsSoundButNotMonitoring)
{
    auto& m = makeProcessor();
    m.loadPreset (indexOf ("Loudness Lift"));
    setParam (*processor, "b4_solo", 1.0f);
    // Init clears the selection and puts the sound parameters at their defaults, but the solo set
    // just before stays on.
    m.loadInit();
    expectDefaultsExcept (*processor, { { "b4_solo", 1.0f } });
    EXPECT_EQ (m.currentIndex, -1);
    EXPECT_EQ (m.getCurrentName(), "Init");
    m.loadPreset (0);
    EXPECT_EQ (m.getCurrentName(), "Warm Lows");
}

TEST_F (PresetManagerTest, OnlyParametersThatMoveAreChangedInsideGestures)
{
    auto& m = makeProcessor();
    // Built after the processor, whose parameters it listens to, and destroyed first when the test
    // ends, since the processor belongs to the fixture.
    ChangeCounter counter (*processor);

    // Parameters already at their target must get no gesture, or a host could record automation
    // for changes that never happened.
    m.loadInit(); // everything already at its default
    EXPECT_EQ (counter.begins, 0);
    EXPECT_TRUE (counter.changed.empty());

    m.loadPreset (0); // "Warm Lows": band 1 frequency, gain and type move; Q and channel stay
    EXPECT_EQ (counter.begins, 3);
    EXPECT_EQ (counter.ends, 3);
    EXPECT_EQ (counter.changed.size(), 3u);

    // Cleared so that the next load is counted on its own: loading the same preset again moves
    // nothing.
    counter.begins = counter.ends = 0;
    counter.changed.clear();
    m.loadPreset (0);
    EXPECT_EQ (counter.begins, 0);
    EXPECT_TRUE (counter.changed.empty());
}

TEST_F (PresetManagerTest, RescanKeepsTheSelectedUserPresetByFile)
{
    writeFile ("mix 2.veltranepreset", presetText (param ("b1_gain", "2")));
    auto& m = makeProcessor();
    m.loadPreset (indexOf ("mix 2"));
    ASSERT_EQ (m.currentIndex, numFactory);

    // "Aardvark" sorts ahead of "mix 2" and pushes it from index 76 to 77, so keeping the old
    // number would select the wrong preset.
    writeFile ("Aardvark.veltranepreset", presetText (""));
    m.rescanUserPresets();
    EXPECT_EQ (m.currentIndex, numFactory + 1);
    EXPECT_EQ (m.presets[(size_t) m.currentIndex].name, "mix 2");

    // With its file gone the preset leaves the list and the index falls to -1, but the sound is
    // still loaded, so its name remains.
    ASSERT_TRUE (folder.getChildFile ("mix 2.veltranepreset").deleteFile());
    m.rescanUserPresets();
    EXPECT_EQ (m.currentIndex, -1);
    EXPECT_EQ (m.getCurrentName(), "mix 2");

    m.loadPreset (5); // a factory selection survives a rescan untouched
    m.rescanUserPresets();
    EXPECT_EQ (m.currentIndex, 5);

    // On a case-sensitive disk names equal but for case are two presets; the
    // selection stays on the very file that was loaded.
    writeFile ("Same.veltranepreset", presetText (""));
    writeFile ("same.veltranepreset", presetText (""));
    m.rescanUserPresets();
    for (const auto* name : { "Same", "same" })
    {
        const auto file = folder.getChildFile (juce::String (name) + ".veltranepreset");
        int index = -1;
        for (int i = numFactory; i < (int) m.presets.size(); ++i)
            if (m.presets[(size_t) i].file == file)
                index = i;
        ASSERT_GE (index, 0) << name;
        m.loadPreset (index);
        m.rescanUserPresets();
        // Compares the path strings, which tell the two names apart by case even where File
        // equality would not.
        EXPECT_EQ (m.presets[(size_t) m.currentIndex].file.getFullPathName(), file.getFullPathName());
    }
}

TEST_F (PresetManagerTest, NameFollowsTheStateThroughSlotSwitches)
{
    auto& m = makeProcessor();
    m.loadPreset (0);
    // Loading preset 1 now changes slot B only, and slot A keeps "Warm Lows" in its own state.
    processor->switchSlot(); // B starts as a copy of A
    m.loadPreset (1);
    EXPECT_EQ (m.getCurrentName(), "Tube Brightener");
    // The name is part of the slot's state, while the index belongs to the manager. After a switch
    // the two can therefore refer to different presets.
    processor->switchSlot(); // back to A: its name returns, the index stays
    EXPECT_EQ (m.getCurrentName(), "Warm Lows");
    EXPECT_EQ (m.currentIndex, 1);
}

TEST_F (PresetManagerTest, SavingStoresTheTrimmedLegalNameAndSelectsIt)
{
    writeFile ("Alpha.veltranepreset", presetText (""));
    auto& m = makeProcessor();
    m.loadPreset (indexOf ("Wide Sides"));
    setParam (*processor, "mix", 72.5f);
    // Both kinds of monitoring parameter are switched on before saving, so the file check below
    // shows they are left out even when they are away from their defaults.
    setParam (*processor, "b1_solo", 1.0f);
    setParam (*processor, "b4_listen", 1.0f);
    const auto saved = snapshot (*processor);

    // Outer spaces are trimmed and the characters a file name may not hold are dropped: "  Big:
    // Drums?  " becomes "Big Drums".
    EXPECT_TRUE (m.savePreset ("  Big: Drums?  "));
    EXPECT_EQ (saveFailures, 0);
    const auto file = folder.getChildFile ("Big Drums.veltranepreset");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (userNames(), juce::StringArray ({ "Alpha", "Big Drums" }));
    EXPECT_EQ (m.currentIndex, indexOf ("Big Drums"));
    EXPECT_EQ (m.getCurrentName(), "Big Drums");

    // The file: declaration, CRLF, root attributes in order, no monitoring parameters.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE (text.contains ("<VeltranePreset name=\"Big Drums\" bank=\"User\" version=\"1\">\r\n"));
    auto root = juce::parseXML (file);
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->getNumChildElements(), 1);
    const auto* tree = root->getChildElement (0);
    EXPECT_EQ (tree->getTagName(), "PARAMS");
    EXPECT_EQ (tree->getStringAttribute ("preset_name"), "Big Drums");
    juce::StringArray ids;
    for (auto* child : tree->getChildIterator())
    {
        ids.add (child->getStringAttribute ("id"));
        EXPECT_FALSE (params::isMonitoringParam (ids[ids.size() - 1]));
        // Values are written in the parameter's own units, so they compare directly with the
        // snapshot.
        EXPECT_NEAR (child->getDoubleAttribute ("value"), saved.at (ids[ids.size() - 1]), 1.0e-4);
    }
    // Ten are left out: solo and listen for each of the five bands, which leaves 39 of 49.
    EXPECT_EQ (ids.size(), params::numParams - 10);

    // What was saved comes back after Init.
    m.loadInit();
    m.loadPreset (indexOf ("Big Drums"));
    // The snapshot includes solo and listen at 1. They match although the file lacks them, because
    // neither Init nor the load touches them.
    expectSameValues (snapshot (*processor), saved);

    // Saving again under the same name replaces the file.
    setParam (*processor, "mix", 10.0f);
    EXPECT_TRUE (m.savePreset ("Big Drums"));
    EXPECT_EQ (userNames(), juce::StringArray ({ "Alpha", "Big Drums" }));
    m.loadInit();
    m.loadPreset (indexOf ("Big Drums"));
    EXPECT_FLOAT_EQ (paramValue (*processor, "mix"), 10.0f);
}

TEST_F (PresetManagerTest, SavingCreatesTheFolderWhenMissing)
{
    auto& m = makeProcessor();
    // Removed only after the manager was built, so the save itself has to create the folder.
    musicFolder().deleteRecursively();
    EXPECT_TRUE (m.savePreset ("First"));
    EXPECT_TRUE (folder.getChildFile ("First.veltranepreset").existsAsFile());
    EXPECT_EQ (userNames(), juce::StringArray ({ "First" }));
}

TEST_F (PresetManagerTest, SavingOnlySpacesDoesNothing)
{
    auto& m = makeProcessor();
    musicFolder().deleteRecursively();
    // A blank name counts as nothing to save: the result is false, but onSaveFailed is not called
    // and no folder is created. A name that has characters but none usable is reported instead, as
    // the later tests show.
    EXPECT_FALSE (m.savePreset ("   \t "));
    EXPECT_EQ (saveFailures, 0);
    EXPECT_FALSE (musicFolder().exists());
    EXPECT_EQ (m.presets.size(), (size_t) numFactory);
}

TEST_F (PresetManagerTest, SavedFileNamesNeverStartWithADot)
{
    // A file manager hides a file whose name starts with a dot: no preset file
    // may, whatever was typed. Inner and trailing dots stay.
    struct Case
    {
        const char* typed;
        const char* saved; // the preset name and file name; empty: the save fails
    };
    // Slashes are illegal and drop out, so "../x" becomes "..x" and then loses its dots. Dots and
    // spaces at the front are stripped together, as ". Spaced" and "  .  Padded  " need. Names
    // made of nothing else end up empty.
    const Case cases[] = {
        { "../x", "x" },
        { ".hidden", "hidden" },
        { "..Two dots", "Two dots" },
        { "./../Deep", "Deep" },
        { ". Spaced", "Spaced" },
        { "  .  Padded  ", "Padded" },
        { "Mid.Point", "Mid.Point" },
        { "Trailing.", "Trailing." },
        { "..", "" },
        { "../", "" },
        { " . . ", "" },
    };

    auto& m = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Each case starts without a folder, so the listing below can hold only what this save
        // produced.
        musicFolder().deleteRecursively();
        m.rescanUserPresets();
        const int failuresBefore = saveFailures;
        const juce::String saved (c.saved);

        EXPECT_EQ (m.savePreset (c.typed), saved.isNotEmpty());
        // An empty result counts as a failed save and must be reported exactly once.
        EXPECT_EQ (saveFailures, failuresBefore + (saved.isEmpty() ? 1 : 0));
        juce::StringArray files;
        // Folders are included, so a stray directory made from a typed slash would show up too, as
        // would a leftover temporary file.
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            files.add (f.getFileName());
        EXPECT_EQ (files, saved.isEmpty() ? juce::StringArray() : juce::StringArray (saved + ".veltranepreset"));
        if (saved.isNotEmpty())
        {
            EXPECT_EQ (userNames(), juce::StringArray (saved));
            EXPECT_EQ (m.getCurrentName(), saved);
        }
    }
}

TEST_F (PresetManagerTest, FailedSaveReportsAndChangesNeitherListNorName)
{
    writeFile ("Alpha.veltranepreset", presetText (""));
    auto& m = makeProcessor();
    // "Alpha" is the only user preset, so it sits at numFactory. Having it selected lets the
    // checks below notice a failed save that moves the selection.
    m.loadPreset (numFactory);
    const auto names = userNames();

    // Runs one save that must fail and checks that the list, the index and the name stay as they
    // were. The failure count is compared with its value just before, so calls can follow one
    // another.
    auto expectFailure = [&] (const juce::String& typed) {
        SCOPED_TRACE (typed);
        const int failuresBefore = saveFailures;
        EXPECT_FALSE (m.savePreset (typed));
        EXPECT_EQ (saveFailures, failuresBefore + 1);
        EXPECT_EQ (userNames(), names);
        EXPECT_EQ (m.currentIndex, numFactory);
        EXPECT_EQ (m.getCurrentName(), "Alpha");
    };

    // Nothing legal left of the name.
    expectFailure (" ?:* ");

    // The target is taken by a folder that cannot be replaced (root ignores permissions, this does not).
    ASSERT_TRUE (folder.getChildFile ("Taken.veltranepreset/inside").createDirectory().wasOk());
    // The folder called "Taken.veltranepreset" is not empty, so it cannot simply be swapped for a
    // file.
    expectFailure ("Taken");
    m.rescanUserPresets(); // and no stray file was left behind
    EXPECT_EQ (userNames(), names);

    // The preset folder cannot be created: a file stands where a folder must go.
    musicFolder().deleteRecursively();
    // The file takes the place of the "Veltrane" folder inside Music that the preset path runs
    // through.
    ASSERT_TRUE (musicFolder().getChildFile ("Veltrane").create().wasOk());
    // Alpha's file was deleted with the Music folder, yet Alpha must still be listed and selected:
    // a failed save leaves the list as it was instead of refreshing it from disk.
    expectFailure ("Blocked");
}
