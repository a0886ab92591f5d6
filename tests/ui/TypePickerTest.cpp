// The type picker: tags, tooltip, the menu it opens, what a choice sets (one
// band, or all five with Shift/Alt/Command) and wheel stepping, through real events.

#include "tests/ui/MenuProbe.h"
#include "tests/ui/UiHarness.h"
#include "ui/TypePicker.h"

#include "dsp/SaturationTypes.h"
#include "plugin/Params.h"

#include <gtest/gtest.h>

using namespace veltrane;
using veltrane::ui::TypePicker;

namespace
{
// The expected texts hold the middle dot as raw UTF-8 bytes, which String's plain char constructor
// does not accept: it is meant for ASCII.
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }

// A picker for band 2, the third of five, so its value is the third entry in the lists from
// allTypes. It is held by pointer because one test destroys it while its menu is still open.
struct TypePickerTest : test::ProcessorFixture
{
    static constexpr int band = 2;
    std::unique_ptr<TypePicker> picker = std::make_unique<TypePicker> (processor->apvts, band);
    juce::String typeId = params::bandId (band, "type");

    TypePickerTest()
    {
        picker->setSize (166, 36);
        for (int b = 0; b < params::numBands; ++b) // every band starts at "Tube"
            set (params::bandId (b, "type"), 0.0f);
        // The sets above already notified the recorder; clearing it lets the tests count from
        // zero.
        host->clear();
    }

    // Reads the type of every band in order, so a test sees both the band that should change and
    // those that should not. Rounding is needed because the values come back from a normalised
    // float and may miss the whole number slightly.
    std::vector<int> allTypes()
    {
        std::vector<int> types;
        for (int b = 0; b < params::numBands; ++b)
            types.push_back (juce::roundToInt (value (params::bandId (b, "type"))));
        return types;
    }
};
} // namespace

TEST (TypeTags, AreTheElevenCharacterTagsAndClampTheirIndex)
{
    // The space after each \xb7 also ends the hex escape: a letter from a to f directly behind it
    // would be read as another digit.
    const char* expected[] = { "smooth \xc2\xb7 odd", "dark \xc2\xb7 odd", "punch \xc2\xb7 even", "glue \xc2\xb7 comp",
                               "grit \xc2\xb7 crossover", "bright \xc2\xb7 odd+", "hard \xc2\xb7 clip", "crush \xc2\xb7 lo-fi",
                               "octave \xc2\xb7 fuzz", "buzzy \xc2\xb7 even", "pure \xc2\xb7 none" };
    for (int t = 0; t < 11; ++t)
        EXPECT_EQ (ui::tagFor (t), utf8 (expected[t])) << t;
    // Below the range gives the first tag and above it the last, so -3 acts as 0 and 99 as 10.
    EXPECT_EQ (ui::tagFor (-3), utf8 (expected[0]));
    EXPECT_EQ (ui::tagFor (99), utf8 (expected[10]));
    EXPECT_EQ (ui::dotted ("cut", "clean"), utf8 ("cut \xc2\xb7 clean"));
}

TEST_F (TypePickerTest, ShowsTheParameterAndTellsItInTheTooltip)
{
    EXPECT_EQ (picker->getType(), 0);
    EXPECT_EQ (picker->getTooltip(),
               "Tube: Valve-style symmetric soft clip, odd harmonics. Safe on anything. Alt/Shift while choosing: every band");
    set (typeId, 3.0f);
    // Read right after the set, with no message loop run in between: the picker has to be up to
    // date at once.
    EXPECT_EQ (picker->getType(), 3);
    EXPECT_TRUE (picker->getTooltip().startsWith ("Tape: Punchy, rounded"));
}

TEST_F (TypePickerTest, SecondLineAndWarmLookFollowTheGain)
{
    struct Case
    {
        int type;
        float gain;
        bool hot;
        const char* line;
    };
    // Two separate rules meet here. The warm look needs a gain above 0 dB and a type other than
    // 10. The second line is the type's tag until the gain drops below -0.05 dB, and then the cut
    // text whatever the type: type 8 at -0.06 no longer shows its own tag.
    const Case cases[] = {
        { 0, 0.0f, false, "smooth \xc2\xb7 odd" }, // exactly 0 dB is not a boost
        { 0, 0.01f, true, "smooth \xc2\xb7 odd" },
        { 0, -0.05f, false, "smooth \xc2\xb7 odd" }, // not yet below -0.05
        { 0, -6.0f, false, "cut \xc2\xb7 clean" },
        { 8, -0.06f, false, "cut \xc2\xb7 clean" },
        { 10, 6.0f, false, "pure \xc2\xb7 none" }, // Clean keeps the cool look
        { 3, 12.0f, true, "glue \xc2\xb7 comp" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " at " + juce::String (c.gain) + " dB");
        set (typeId, (float) c.type);
        // The gain is a plain field written directly, while the type goes through the parameter;
        // both are read when isHot and secondLine are called.
        picker->gain = c.gain;
        EXPECT_EQ (picker->isHot(), c.hot);
        EXPECT_EQ (picker->secondLine(), utf8 (c.line));
    }
}

TEST_F (TypePickerTest, MenuHasTheHeaderAndOneRowPerTypeWithIdTypePlusOne)
{
    set (typeId, 4.0f);
    const auto menu = picker->buildMenu();
    // The iterator walks the built menu without showing it, so no window is needed.
    juce::PopupMenu::MenuItemIterator it (menu);

    ASSERT_TRUE (it.next());
    EXPECT_TRUE (it.getItem().isSectionHeader);
    EXPECT_EQ (it.getItem().text, "Saturation   (Alt/Shift: all bands)");

    for (int t = 0; t < 11; ++t)
    {
        SCOPED_TRACE (t);
        ASSERT_TRUE (it.next());
        const auto& item = it.getItem();
        // Ids start at 1 because a popup menu reports 0 when it is dismissed; type 0 would
        // otherwise look like no choice.
        EXPECT_EQ (item.itemID, t + 1);
        EXPECT_EQ (item.text, utf8 (kSaturationTypes[t].name));
        // The item owns its row component, so this pointer is only good while the menu exists.
        auto* row = dynamic_cast<ui::TypeItem*> (item.customComponent.get());
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->type, t);
        EXPECT_EQ (row->selected, t == 4);
        int w = 0, h = 0;
        row->getIdealSize (w, h);
        EXPECT_EQ (w, 270);
        EXPECT_EQ (h, 40);
    }
    // Nothing may follow the eleven rows: header and rows make twelve items in all.
    EXPECT_FALSE (it.next());
}

TEST_F (TypePickerTest, ChoosingWithShiftAltOrCommandSetsEveryBandInOneGestureEach)
{
    struct Case
    {
        juce::ModifierKeys mods;
        bool allBands;
    };
    const Case cases[] = {
        { {}, false },
        { juce::ModifierKeys::shiftModifier, true },
        { juce::ModifierKeys::altModifier, true },
        { juce::ModifierKeys::commandModifier, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mods.getRawFlags());
        // Each case starts from type 0 again; otherwise the bands set to 3 by an earlier case
        // would hide a choice that did nothing.
        for (int b = 0; b < params::numBands; ++b)
            set (params::bandId (b, "type"), 0.0f);
        host->clear();

        picker->menuResult (3 + 1, c.mods); // "Tape"

        // Without a modifier only index 2, the picker's own band, becomes 3.
        const auto expected = c.allBands ? std::vector<int> { 3, 3, 3, 3, 3 } : std::vector<int> { 0, 0, 3, 0, 0 };
        EXPECT_EQ (allTypes(), expected);
        // Every band that changes gets its own begin and end. The two counts must match, since a
        // gesture left open would tell the host that the control is still being held.
        EXPECT_EQ (host->gestureBegins, c.allBands ? 5 : 1);
        EXPECT_EQ (host->gestureEnds, c.allBands ? 5 : 1);
    }
}

TEST_F (TypePickerTest, ADismissedMenuChangesNothing)
{
    // Result 0 is the dismissal. Alt is held to show that it does not start the all-bands path
    // either.
    picker->menuResult (0, juce::ModifierKeys::altModifier);
    EXPECT_EQ (allTypes(), (std::vector<int> { 0, 0, 0, 0, 0 }));
    // The types were 0 before, so a stray write of type 0 would go unseen above; the gesture count
    // would reveal it.
    EXPECT_EQ (host->gestureBegins, 0);
}

TEST_F (TypePickerTest, MouseDownOpensTheMenuAndARowChosenThereSetsThisBand)
{
    juce::Component top;
    top.setSize (200, 60);
    picker->setTopLeftPosition (10, 10);
    top.addAndMakeVisible (*picker);
    test::DesktopDriver driver (top);

    // A menu opened from a mouse down closes itself at once unless the program
    // has the focus, which a parallel test in another process may have taken.
    juce::Component focusTaker;
    focusTaker.setWantsKeyboardFocus (true);
    focusTaker.setBounds (180, 0, 20, 20);
    top.addAndMakeVisible (focusTaker);
    // Focus has to be in place before the press, for the reason given above; if it cannot be had,
    // the test stops here.
    ASSERT_TRUE (driver.focus (focusTaker));

    ASSERT_EQ (test::openMenus(), 0);
    driver.down (*picker, { 40.0f, 18.0f });
    ASSERT_EQ (test::openMenus(), 1);
    auto* window = test::menuWindow (top);
    ASSERT_NE (window, nullptr);
    auto* tape = test::typeItem (*window, 3);
    ASSERT_NE (tape, nullptr);
    // The current type 0 is the marked row, and the row about to be chosen is not marked yet.
    EXPECT_TRUE (tape->selected == false && test::typeItem (*window, 0)->selected);

    tape->triggerMenuItem(); // no modifier is held on this display: this band only
    // The choice reaches the picker through the message loop, so nothing has been set until this
    // has run.
    test::DesktopDriver::pump (30);
    // The button is let go only after the menu has closed, and this late release must not open it
    // again.
    driver.up (*picker, { 40.0f, 18.0f });
    EXPECT_EQ (test::openMenus(), 0);
    EXPECT_EQ (allTypes(), (std::vector<int> { 0, 0, 3, 0, 0 }));
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
}

TEST_F (TypePickerTest, AChoiceArrivingAfterThePickerIsGoneChangesNothing)
{
    juce::Component top;
    top.setSize (200, 60);
    top.addAndMakeVisible (*picker);
    // Opened by a direct call, so no mouse event, driver or focus is involved.
    picker->showMenu();
    ASSERT_EQ (test::openMenus(), 1);
    auto* window = test::menuWindow (top);
    ASSERT_NE (window, nullptr);
    auto* tape = test::typeItem (*window, 3);
    ASSERT_NE (tape, nullptr);

    picker.reset(); // the menu's callback holds only a weak reference to its picker
    // The row belongs to the menu and not to the picker, so it can still be triggered after the
    // reset. The result then arrives during the pump with nobody left to take it.
    tape->triggerMenuItem();
    test::DesktopDriver::pump (30);
    EXPECT_EQ (test::openMenus(), 0);
    EXPECT_EQ (allTypes(), (std::vector<int> { 0, 0, 0, 0, 0 }));
    EXPECT_EQ (host->gestureBegins, 0);
}

TEST_F (TypePickerTest, EachWheelEventStepsOneTypeWhateverItsSize)
{
    juce::Component top;
    top.setSize (200, 60);
    top.addAndMakeVisible (*picker);
    test::DesktopDriver driver (top);
    const juce::Point<float> p { 40.0f, 18.0f };

    driver.wheel (*picker, p, 0.47f); // up at "Tube": stays
    EXPECT_EQ (picker->getType(), 0);
    // At the end of the list a step is dropped before any gesture starts, so the host sees no
    // empty edit.
    EXPECT_EQ (host->gestureBegins, 0);

    driver.wheel (*picker, p, -5.0f); // a big flick down is still one step
    EXPECT_EQ (picker->getType(), 1);
    driver.wheel (*picker, p, -0.1f);
    EXPECT_EQ (picker->getType(), 2);
    driver.wheel (*picker, p, 0.47f, true); // reversed: up means the next type
    // Reversal flips the direction: the same +0.47 that stepped towards type 0 now goes from 2 to
    // 3.
    EXPECT_EQ (picker->getType(), 3);
    driver.wheel (*picker, p, 0.47f);
    EXPECT_EQ (picker->getType(), 2);
    driver.wheel (*picker, p, 0.00001f); // under a ten-thousandth of a step: ignored
    EXPECT_EQ (picker->getType(), 2);
    // Four events moved the type, 0 to 1, 2, 3 and back to 2; the one at the end of the list and
    // the tiny one left no gesture.
    EXPECT_EQ (host->gestureBegins, 4);
    EXPECT_EQ (allTypes(), (std::vector<int> { 0, 0, 2, 0, 0 }));

    set (typeId, 10.0f);
    driver.wheel (*picker, p, -0.47f);
    // The last type holds as the first one did: stepping does not wrap round to 0.
    EXPECT_EQ (picker->getType(), 10);
}
