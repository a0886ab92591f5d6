/*
 * Checks what a processor saves, what it takes from a saved block, what it refuses, and how its
 * two settings slots behave. Most tests write XML text, pack it into the binary block a host would
 * hand back, restore it and compare the raw parameter values with the parameter tree. After a
 * restore on another thread the raw values change at once while the tree follows later, so the
 * tests of that path finish it by calling handleAsyncUpdate or by running the message loop. The
 * refusal tests damage the block or its text and expect the earlier values to stay.
 */
#include "ProcessorTestUtils.h"

#include "plugin/PresetFile.h"
#include "plugin/PresetManager.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace veltrane;
using namespace veltrane::test;

namespace
{
// The text must be well-formed, as the parsed result is dereferenced. Tests that need broken XML
// edit the bytes of a finished block or assemble one by hand.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    auto xml = juce::parseXML (xmlText);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void restore (VeltraneProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

// Wraps the children in the saved form. The preset name "Test" is what later checks look for to
// see whether the tree of a restore has arrived.
juce::String paramsXml (const juce::String& children)
{
    return "<VeltraneState version=\"1\" preset=\"Test\"><PARAMS>" + children + "</PARAMS></VeltraneState>";
}

juce::MemoryBlock saved (VeltraneProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}
} // namespace

TEST (SavedState, ByteLayoutAndRoundTrip)
{
    VeltraneProcessor a;
    setParam (a, "b2_gain", 4.5f);
    setParam (a, "quality", 2.0f);
    setParam (a, "b3_type", 7.0f);
    a.storeScale (1.25f);
    const auto block = saved (a);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // Nine bytes are the fixed part: four of magic, four of length and one closing zero. An
    // assertion, because the reads below rely on them being there.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // The stored length counts only the text, without header or closing zero: 100 bytes of text
    // make a block of 109.
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The XML is written on a single line, so a line break anywhere would change the byte layout.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("<VeltraneState version=\"1\" uiScale11=\"1.25\" preset=\"Init\">")) << text;

    VeltraneProcessor b;
    restore (b, block);
    EXPECT_EQ (paramValue (b, "b2_gain"), 4.5f);
    EXPECT_EQ (paramValue (b, "quality"), 2.0f);
    EXPECT_EQ (b.getStoredScale(), 1.25f);
    EXPECT_EQ (b.apvts.state["preset_name"].toString(), "Init");
    // The restore names the tree "Init"; from then on a save and a restore
    // reproduce the block byte for byte.
    const auto second = saved (b);
    VeltraneProcessor c;
    restore (c, second);
    EXPECT_EQ (saved (c), second);
}

TEST (SavedState, SanitisingTable)
{
    VeltraneProcessor p;
    // Solo is on before the restore and is also 1 in the saved text, so the 0 expected below can
    // only come from the restore turning it off.
    setParam (p, "b4_solo", 1.0f);
    // Each odd entry pairs with a row of the table below, while b3_q is left out on purpose to
    // show the default being filled in. In b1_q the exponent -44 cancels the trailing zeros and
    // leaves 2, so digits must not be cut off before the exponent is applied.
    restore (p, blockFromXml (paramsXml (
                    "<PARAM id=\"b2_gain\" value=\"3\"/><PARAM id=\"b2_gain\" value=\"9\"/>"
                    "<PARAM id=\"b1_freq\" value=\"abc\"/><PARAM id=\"b2_freq\" value=\" 1e3 \"/>"
                    "<PARAM id=\"b1_gain\" value=\"40\"/><PARAM id=\"mix\" value=\"33.33\"/>"
                    "<PARAM id=\"quality\" value=\"1.6\"/><PARAM id=\"b4_solo\" value=\"1\"/>"
                    "<PARAM id=\"b5_gain\" value=\"inf\"/><PARAM id=\"b4_gain\" value=\"nan\"/>"
                    "<PARAM id=\"b3_gain\"/><PARAM id=\"nonsense\" value=\"5\"/><PARAM value=\"5\"/>"
                    "<PARAM id=\"input_gain\" value=\"-1e400\"/><PARAM id=\"b5_q\" value=\"0x10\"/>"
                    "<PARAM id=\"air_mid\" value=\"--\"/><PARAM id=\"b4_freq\" value=\"-3\"/>"
                    "<PARAM id=\"b3_freq\" value=\"1e9111111111111111111111111111111111111111199\"/>"
                    "<PARAM id=\"b5_freq\" value=\"-1e-99999\"/><PARAM id=\"output_gain\" value=\"1e-400\"/>"
                    "<PARAM id=\"air_high\" value=\"12.50000000000000000000000000000000000000000000001\"/>"
                    "<PARAM id=\"b1_q\" value=\"200000000000000000000000000000000000000000000e-44\"/>"
                    "<Extra note=\"kept\"/>")));

    struct Case
    {
        const char* id;
        float expected;
    };
    const Case cases[] = {
        { "b2_gain", 3.0f },    // the first occurrence wins
        { "b1_freq", 42.0f },   // not a number: default
        { "b2_freq", 1000.0f }, // trimmed, exponent accepted
        { "b1_gain", 18.0f },   // clamped
        { "mix", 33.3f },       // snapped to its 0.1 interval
        { "quality", 2.0f },    // snapped to a choice
        { "b4_solo", 0.0f },    // monitoring is turned off by a restore
        { "b5_gain", 0.0f },    // text "inf" is not plain number text: default
        { "b4_gain", 0.0f },
        { "b3_gain", 0.0f },      // missing value
        { "b3_q", 0.71f },        // missing parameter: default
        { "input_gain", -24.0f }, // beyond double's range: clamped like any out-of-range value
        { "b3_freq", 20000.0f },  // an exponent of many digits
        { "b5_freq", 20.0f },     // too small for a double: 0, then clamped
        { "output_gain", 0.0f },
        { "air_high", 12.5f }, // many digits
        { "b1_q", 2.0f },
        { "b5_q", 0.71f },   // hex is not accepted
        { "air_mid", 0.0f }, // no digit
        { "b4_freq", 20.0f },
    };
    // The tolerance grows with the expected value: 0.1 at 1000 and 2 at 20000. Below 1, and for
    // negative values, it stays at 0.0001.
    for (const auto& c : cases)
        EXPECT_NEAR (paramValue (p, c.id), c.expected, 1e-4f * std::max (1.0f, c.expected)) << c.id;

    const auto state = p.apvts.copyState();
    int paramChildren = 0;
    for (const auto& child : state)
        paramChildren += child.hasType ("PARAM") ? 1 : 0;
    // The second b2_gain, the unknown id and the child without an id are gone, while parameters
    // that the text never named have been added.
    EXPECT_EQ (paramChildren, 49); // complete, without duplicates or strangers
    EXPECT_EQ (state.getChildWithName ("Extra")["note"].toString(), "kept");
    // The temporary block lives until the end of the full expression, so the pointer into it stays
    // valid while contains runs. The string ends at the block's closing zero.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) saved (p).getData() + 8).contains ("<Extra note=\"kept\"/>"));
    EXPECT_EQ (state["preset_name"].toString(), "Test");
}

// The parameter state binds every child of the tree by its "id", whatever its
// type: only the sanitised "PARAM" child may carry a parameter's id.
TEST (SavedState, ForeignChildrenCannotCarryAParameter)
{
    // Two values that are no plain number and two numbers far outside the range, so that a foreign
    // child taking effect would show in the value.
    for (const char* value : { "nan", "text", "1e30", "-40" })
    {
        VeltraneProcessor p;
        // b3_gain has both a proper PARAM and a foreign child, air_mid only a foreign one, and
        // "mine" belongs to no parameter at all.
        restore (p, blockFromXml (paramsXml (juce::String ("<PARAM id=\"b3_gain\" value=\"4\"/>")
                                             + "<X id=\"b3_gain\" value=\"" + value + "\"/>"
                                             + "<X id=\"air_mid\" value=\"" + value + "\"/>"
                                             + "<X id=\"mine\" value=\"" + value + "\"/><Y note=\"kept\"/>")));
        // Gives queued message-thread work time to run, so that a foreign child bound to a
        // parameter late would also be noticed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (paramValue (p, "b3_gain"), 4.0f) << value;
        EXPECT_EQ (paramValue (p, "air_mid"), 0.0f) << value << ": its default, as no PARAM names it";
        const auto state = p.apvts.copyState();
        // The search returns the first child with this id whatever its type, so finding a PARAM
        // shows that no X stands in its place.
        EXPECT_EQ (state.getChildWithProperty ("id", "b3_gain").getType().toString(), "PARAM") << value;
        EXPECT_EQ (state.getChildWithProperty ("id", "air_mid").getType().toString(), "PARAM") << value;
        EXPECT_EQ (state.getChildWithProperty ("id", "mine")["value"].toString(), value) << "other foreign children stay";
        EXPECT_EQ (state.getChildWithName ("Y")["note"].toString(), "kept");
    }
}

// What the product writes it reads back: a restored tree as deep as may be read
// gains a level when saved wrapped, and still restores, with its children.
TEST (SavedState, TheDeepestTreeReadSavesAndReadsBack)
{
    // Closing tags are put in front of the earlier ones so that the innermost closes first: two
    // levels give <n0><n1></n1></n0>.
    auto nested = [] (int levels) {
        juce::String open, close;
        for (int i = 0; i < levels; ++i)
        {
            open << "<n" << i << ">";
            close = "</n" + juce::String (i) + ">" + close;
        }
        return open + close;
    };
    // PARAMS plus 31 levels: 32 deep bare, 33 once wrapped.
    VeltraneProcessor first;
    restore (first, blockFromXml ("<PARAMS><PARAM id=\"b2_gain\" value=\"5\"/>" + nested (31) + "</PARAMS>"));
    EXPECT_EQ (paramValue (first, "b2_gain"), 5.0f);
    EXPECT_TRUE (first.apvts.state.getChildWithName ("n0").isValid());

    VeltraneProcessor second;
    // Saving wraps the 32-deep tree in the outer element, so this restore reads 33 levels.
    restore (second, saved (first));
    EXPECT_EQ (paramValue (second, "b2_gain"), 5.0f);
    auto level = second.apvts.state;
    // A lookup in an invalid tree gives another invalid tree, so a level missing anywhere on the
    // way down is still caught by the one check after the loop.
    for (int i = 0; i < 31; ++i)
        level = level.getChildWithName ("n" + juce::String (i));
    EXPECT_TRUE (level.isValid()) << "every level came back";

    // So does a preset saved from it, which wraps the tree in its own element.
    ASSERT_TRUE (second.getPresetManager().savePreset ("Deepest"));
    // The preset is written to the real user preset directory, which is why the test removes it
    // again.
    const auto file = veltrane::PresetManager::getUserPresetDirectory().getChildFile ("Deepest.veltranepreset");
    // An expectation rather than an assertion, so that the file is deleted even if reading it
    // fails.
    EXPECT_NE (veltrane::presetfile::read (file, "PARAMS").params, nullptr);
    file.deleteFile();

    // One level more than that is refused, bare or wrapped.
    for (const auto& text : { "<PARAMS><PARAM id=\"b2_gain\" value=\"5\"/>" + nested (32) + "</PARAMS>",
                              paramsXml ("<PARAM id=\"b2_gain\" value=\"5\"/>" + nested (32)) })
    {
        // PARAMS plus 32 levels is 33 deep bare and 34 wrapped. A new processor per text starts
        // with a gain of 0, so reading 0 instead of 5 shows that nothing of the refused tree was
        // applied.
        VeltraneProcessor third;
        restore (third, blockFromXml (text));
        EXPECT_EQ (paramValue (third, "b2_gain"), 0.0f) << text;
    }
}

TEST (SavedState, PresetNameAndScaleAttributes)
{
    VeltraneProcessor p;
    const auto block = saved (p);
    // No length is given, so the conversion relies on the closing zero of the block.
    const auto text = juce::String::fromUTF8 ((const char*) block.getData() + 8);
    EXPECT_FALSE (text.contains ("uiScale11")); // the editor never opened
    EXPECT_TRUE (text.contains ("preset=\"Init\""));

    p.storeScale (0.8f);
    // Negative, zero, not a number, and beyond what a double can hold in either direction. 1e39
    // does fit a double but exceeds the largest float, about 3.4e38, so it has to be refused after
    // narrowing. The blocks themselves are well-formed; only the scale is ignored.
    for (const char* bad : { "-1", "0", "inf", "nan", "abc", "1e99999", "1e-99999", "1e39" })
    {
        restore (p, blockFromXml ("<VeltraneState uiScale11=\"" + juce::String (bad) + "\"><PARAMS/></VeltraneState>"));
        EXPECT_EQ (p.getStoredScale(), 0.8f) << bad;
    }
    // A root element in lower case is accepted as well, and its scale is taken over.
    restore (p, blockFromXml ("<veltranestate uiScale11=\"1.5\"><PARAMS/></veltranestate>"));
    EXPECT_EQ (p.getStoredScale(), 1.5f);

    // Written as the framework writes numbers, so that whole scales keep their ".0".
    for (const auto& [scale, written] : { std::pair { 1.0f, "1.0" }, { 2.0f, "2.0" }, { 1.25f, "1.25" } })
    {
        p.storeScale (scale);
        const auto again = saved (p);
        EXPECT_TRUE (juce::String::fromUTF8 ((const char*) again.getData() + 8)
                         .contains ("uiScale11=\"" + juce::String (written) + "\""))
            << written;
        VeltraneProcessor q;
        restore (q, again);
        // Exact comparison works because 1, 2 and 1.25 have exact binary forms and lose nothing on
        // the way through text.
        EXPECT_EQ (q.getStoredScale(), scale) << written;
    }
}

TEST (SavedState, BareParameterTreeIsAccepted)
{
    VeltraneProcessor p;
    // Without the outer element there is no preset attribute, so the name comes from the tree's
    // own preset_name property.
    restore (p, blockFromXml ("<PARAMS preset_name=\"Bare\"><PARAM id=\"b1_gain\" value=\"5\"/></PARAMS>"));
    EXPECT_EQ (paramValue (p, "b1_gain"), 5.0f);
    EXPECT_EQ (p.apvts.state["preset_name"].toString(), "Bare");
}

TEST (SavedState, UnusableBlocksChangeNothing)
{
    VeltraneProcessor p;
    setParam (p, "b1_gain", 2.0f);
    // Carries 7 while the processor holds 2, so any damaged copy that still got through would show
    // in the value.
    const auto good = blockFromXml (paramsXml ("<PARAM id=\"b1_gain\" value=\"7\"/>"));
    const auto* goodBytes = static_cast<const char*> (good.getData());

    std::vector<juce::MemoryBlock> blocks;
    // The header announces text, but the block ends before its first byte.
    blocks.emplace_back (goodBytes, 8); // header only
    blocks.emplace_back (goodBytes, 4);
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    blocks.push_back (wrongMagic);
    auto zeroLength = good;
    // Index 1 of the 32-bit view is bytes 4 to 7, the length field.
    static_cast<juce::uint32*> (zeroLength.getData())[1] = 0;
    blocks.push_back (zeroLength);
    auto negativeLength = good;
    // Only the top bit is set, so the length reads as -2147483648 when taken as a signed int and
    // would slip past a check for too large a value.
    static_cast<juce::uint32*> (negativeLength.getData())[1] = 0x80000000u;
    blocks.push_back (negativeLength);
    // The length field still states the full size, more than the remaining bytes can supply.
    blocks.emplace_back (goodBytes, good.getSize() / 2); // truncated XML
    // This block and the next are well-formed XML with the wrong content: an unknown root around a
    // valid tree, then the right root without a PARAMS child.
    blocks.push_back (blockFromXml ("<Other><PARAMS><PARAM id=\"b1_gain\" value=\"7\"/></PARAMS></Other>"));
    blocks.push_back (blockFromXml ("<VeltraneState preset=\"X\"><Nothing/></VeltraneState>"));
    juce::MemoryBlock malformed;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), malformed);
    const char junk[] = "<VeltraneState><PARAMS><PARAM id=";
    // Overwrites the text after the 8-byte header and keeps the header itself. The copy is limited
    // to the space in the small block, so the junk may be cut short.
    std::memcpy (static_cast<char*> (malformed.getData()) + 8, junk, std::min (sizeof (junk), malformed.getSize() - 8));
    blocks.push_back (malformed);

    // The fixed seed makes the 200 noise blocks the same on each run.
    std::mt19937 random (7);
    for (int i = 0; i < 200; ++i)
    {
        juce::MemoryBlock noise ((size_t) (random() % 300));
        for (size_t j = 0; j < noise.getSize(); ++j)
            static_cast<unsigned char*> (noise.getData())[j] = (unsigned char) random();
        // Every second block of more than 8 bytes gets the right magic. Without it nearly all the
        // noise would be turned away at the first check, and the length and text handling would
        // hardly be reached.
        if (i % 2 == 0 && noise.getSize() > 8)
            std::memcpy (noise.getData(), "VC2!", 4); // right magic, junk after it
        blocks.push_back (noise);
    }

    for (const auto& block : blocks)
    {
        restore (p, block);
        // Stops at the first block that changes the value, since every later comparison would fail
        // for the same reason.
        ASSERT_EQ (paramValue (p, "b1_gain"), 2.0f);
    }
    // A null pointer with a non-zero size must be turned away by looking at the pointer, as the
    // size alone seems usable.
    p.setStateInformation (nullptr, 100);
    EXPECT_EQ (paramValue (p, "b1_gain"), 2.0f);
}

TEST (SavedState, HostileTextIsRefusedWithoutHangingOrReadingPastTheBlock)
{
    // Each of these once hung the restore or read past the host's bytes.
    const std::string texts[] = {
        "<VeltraneState><PARAMS><PARAM id=\"b1_gain\" value=\"7\"/><?x?>b</PARAMS></VeltraneState>",
        "<VeltraneState x=\"\xff><PARAMS><PARAM id=\"b1_gain\" value=\"7\"/></PARAMS></VeltraneState>",
        "<VeltraneState><PARAMS><PARAM id=\"link\" value=\"\" value=\"1\"/></PARAMS></VeltraneState>",
        "\xf0",
    };
    VeltraneProcessor p;
    setParam (p, "b1_gain", 2.0f);
    for (const auto& text : texts)
    {
        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        // The length is correct and little-endian on any machine, so the refusal has to come from
        // the text and not from a header mismatch.
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) text.size());
        block.append (&length, 4);
        block.append (text.data(), text.size()); // no terminating zero: the block ends with the text
        restore (p, block);
        EXPECT_EQ (paramValue (p, "b1_gain"), 2.0f) << text;
        // The third text names this parameter with two value attributes; neither may be applied.
        EXPECT_EQ (paramValue (p, "link"), 0.0f) << text;
    }
}

TEST (SavedState, RestoreOffTheMessageThreadIsHeardAtOnceAndAppliedLater)
{
    VeltraneProcessor p;
    const auto block = blockFromXml (paramsXml ("<PARAM id=\"b3_gain\" value=\"-6\"/>"));
    std::thread worker ([&] { restore (p, block); });
    // Joining first means that the checks below do not race with the restore.
    worker.join();

    EXPECT_EQ (paramValue (p, "b3_gain"), -6.0f); // the audio thread hears it now
    // The property is set when the tree is swapped in, which has not happened yet because the
    // message loop has not run.
    EXPECT_FALSE (p.apvts.state.hasProperty ("preset_name"));
    // Saved before the message thread caught up: the restored name is kept.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) saved (p).getData() + 8).contains ("preset=\"Test\""));

    // Called directly in place of the message loop, so the test decides exactly when the pending
    // tree is applied.
    p.impl->handleAsyncUpdate();
    EXPECT_EQ (p.apvts.state["preset_name"].toString(), "Test");
    EXPECT_FALSE (p.impl->pendingState.isValid());
}

// The newer restore has to drop the tree still waiting from the worker. If it stayed pending, the
// update below would bring back -6 over the newer 4.
TEST (SavedState, MessageThreadRestoreDiscardsAnOlderPendingTree)
{
    VeltraneProcessor p;
    const auto older = blockFromXml (paramsXml ("<PARAM id=\"b3_gain\" value=\"-6\"/>"));
    std::thread worker ([&] { restore (p, older); });
    worker.join();
    restore (p, blockFromXml (paramsXml ("<PARAM id=\"b3_gain\" value=\"4\"/>")));
    p.impl->handleAsyncUpdate();
    EXPECT_EQ (paramValue (p, "b3_gain"), 4.0f);
}

TEST (Slots, FirstSwitchChangesNothingThenSlotsDiverge)
{
    VeltraneProcessor p;
    setParam (p, "b2_gain", 5.0f);
    setParam (p, "b4_solo", 1.0f);
    // The other slot has no settings of its own at first, so the switch carries the current ones
    // over instead of loading defaults.
    p.switchSlot();
    EXPECT_EQ (p.getActiveSlot(), 1);
    EXPECT_EQ (paramValue (p, "b2_gain"), 5.0f);

    // Changes slot 1 only; the switches after it show that slot 0 kept 5 and that slot 1 gets -3
    // back.
    setParam (p, "b2_gain", -3.0f);
    p.switchSlot();
    EXPECT_EQ (p.getActiveSlot(), 0);
    EXPECT_EQ (paramValue (p, "b2_gain"), 5.0f);
    EXPECT_EQ (paramValue (p, "b4_solo"), 1.0f); // monitoring stays as it is
    p.switchSlot();
    EXPECT_EQ (paramValue (p, "b2_gain"), -3.0f);
}

TEST (Slots, CopyToOtherSlotThenSwitchGivesTheSameSettings)
{
    VeltraneProcessor p;
    // Going there and back gives the other slot settings of its own, so the copy has to replace
    // existing ones and not merely fill an empty slot.
    p.switchSlot();
    p.switchSlot(); // A active, B exists
    setParam (p, "mix", 80.0f);
    setParam (p, "b5_type", 9.0f);
    p.apvts.state.setProperty ("preset_name", "Mine", nullptr);
    p.copyToOtherSlot();
    EXPECT_EQ (p.getActiveSlot(), 0);
    p.switchSlot();
    EXPECT_EQ (p.getActiveSlot(), 1);
    EXPECT_EQ (paramValue (p, "mix"), 80.0f);
    EXPECT_EQ (paramValue (p, "b5_type"), 9.0f);
    // The preset name travels with the copied settings.
    EXPECT_EQ (p.apvts.state["preset_name"].toString(), "Mine");
}

TEST (SavedState, HasParamChildLooksOnlyAtTheFirstChildren)
{
    juce::ValueTree tree ("PARAMS");
    for (auto* id : { "a", "b" })
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        tree.appendChild (child, nullptr);
    }
    using Impl = VeltraneProcessor::Impl;
    // The last argument limits how many children are examined. Zero and negative limits examine
    // none, a limit of 1 sees "a" but not "b", and 5 is more than the two children present and
    // must stop at the end of the list.
    EXPECT_FALSE (Impl::hasParamChild (tree, "a", 0));
    EXPECT_FALSE (Impl::hasParamChild (tree, "a", -1));
    EXPECT_TRUE (Impl::hasParamChild (tree, "a", 1));
    EXPECT_FALSE (Impl::hasParamChild (tree, "b", 1));
    EXPECT_TRUE (Impl::hasParamChild (tree, "b", 5));
}

// A host restores on one of its threads and sets parameters before the message
// thread has applied the restored tree: the newer values stay, and the rest of
// the restored state (the other values, the preset name) arrives as saved.
TEST (SavedState, ValuesSetAfterAnOffThreadRestoreStay)
{
    VeltraneProcessor source;
    setParam (source, "b2_gain", 6.0f);
    setParam (source, "b3_gain", 9.0f);
    source.apvts.state.setProperty ("preset_name", "Saved", nullptr);
    const auto block = saved (source);

    // The newer value is set either on the restoring thread straight after the restore, or on the
    // test's own thread once that one has ended. Both must win over the pending tree.
    for (const bool hostThreadSets : { false, true })
    {
        VeltraneProcessor p;
        std::thread host ([&] {
            restore (p, block);
            if (hostThreadSets)
                setParam (p, "b2_gain", -3.0f);
        });
        host.join();
        if (! hostThreadSets)
            setParam (p, "b2_gain", -3.0f);
        // The saved block holds a mix value as well, so this one too must survive the later
        // update.
        setParam (p, "mix", 80.0f);
        // Runs the message loop so that the pending tree is really applied; without it the checks
        // would pass before the merge had taken place.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_NEAR (paramValue (p, "b2_gain"), -3.0f, 1.0e-4f) << hostThreadSets;
        EXPECT_NEAR (paramValue (p, "mix"), 80.0f, 1.0e-4f) << hostThreadSets;
        // Not touched after the restore, so it must keep the saved 9.
        EXPECT_NEAR (paramValue (p, "b3_gain"), 9.0f, 1.0e-4f) << hostThreadSets;
        EXPECT_EQ (p.apvts.state["preset_name"].toString(), "Saved") << hostThreadSets;
        const auto tree = p.apvts.copyState();
        // The tree has to carry the newer value as well. If it kept the 6 from the block, it would
        // disagree with the raw value checked above.
        EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "b2_gain")["value"], -3.0, 1.0e-4) << hostThreadSets;
    }
}
