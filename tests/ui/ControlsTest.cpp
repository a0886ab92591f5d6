// The parameter controls driven the way a user drives them: real mouse, wheel
// and key events through the window's peer, bound to a real processor.

#include "tests/ui/UiHarness.h"
#include "ui/Controls.h"
#include "ui/LookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace veltrane::ui;
using namespace veltrane::test;

namespace
{
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

// Has the one-argument form that RailSlider takes for writing its value.
juce::String decibels (float v)
{
    return formatSigned (v, 1);
}

// One control in a plain window, with the editor's look-and-feel.
class ControlTest : public ProcessorFixture
{
protected:
    ControlTest() { window.setLookAndFeel (&lookAndFeel); }
    // The driver goes first, while the window it works on is still whole. The children were made
    // with new and have to be deleted by hand.
    ~ControlTest() override
    {
        driver.reset();
        window.deleteAllChildren();
        window.setLookAndFeel (nullptr);
    }

    // Hands a control made with new to the window, which deletes it in the fixture's destructor
    // unless the test deletes it earlier. Children already there stay. The window keeps 20 px
    // beyond the control and is at least 300 by 100. Each call makes a new driver, so a driver
    // pointer or reference kept from before is dead afterwards.
    template <typename C>
    C& show (C* control, juce::Rectangle<int> bounds)
    {
        driver.reset(); // off the desktop before it goes on again
        window.setSize (juce::jmax (300, bounds.getRight() + 20), juce::jmax (100, bounds.getBottom() + 20));
        control->setBounds (bounds);
        window.addAndMakeVisible (control);
        driver = std::make_unique<DesktopDriver> (window);
        return *control;
    }

    VeltraneLookAndFeel lookAndFeel;
    juce::Component window;
    std::unique_ptr<DesktopDriver> driver;
};

float relativeError (float got, float want)
{
    return std::abs (got - want) / std::abs (want);
}
} // namespace

//==============================================================================
TEST_F (ControlTest, RailSliderDragCoversTheRangeIn300PixelsInOneGesture)
{
    auto& slider = show (new RailSlider (param ("input_gain"), "In", 64.0f, decibels), { 10, 10, 139, 40 });
    set ("input_gain", -12.0f);
    // Forgets the change made by set, so that the counts below belong to the drag alone.
    host->clear();
    // 15 moves of 10 px, each worth 1.6 dB: 24 dB in all, from -12 to 12. Each move changes the
    // value, hence 15 changes inside one gesture.
    driver->dragBy (slider, { 60.0f, 20.0f }, { 150.0f, 0.0f }, 15);
    EXPECT_NEAR (value ("input_gain"), 12.0f, 0.011f); // half the range in 150 px
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
    EXPECT_EQ (host->changes, 15);

    // Upwards raises too, 0.16 dB per pixel; past the end it stays at the end.
    driver->dragBy (slider, { 60.0f, 30.0f }, { 0.0f, -10.0f }, 2);
    // 10 px upwards at 0.16 dB each add 1.6 to the 12 reached before.
    EXPECT_NEAR (value ("input_gain"), 13.6f, 0.011f);
    host->clear();
    // 8 moves of 50 px are worth 8 dB each, so the second one already runs into the limit.
    driver->dragBy (slider, { 60.0f, 20.0f }, { 400.0f, 0.0f }, 8);
    EXPECT_FLOAT_EQ (value ("input_gain"), 24.0f);
    EXPECT_EQ (host->changes, 2) << "13.6 -> 21.6 -> 24, then nothing while it stays at the end";
    // Back down at once after running past the end: the drag value was clamped.
    driver->dragBy (slider, { 60.0f, 20.0f }, { -10.0f, 0.0f }, 1);
    // 24 - 10 * 0.16 = 22.4.
    EXPECT_NEAR (value ("input_gain"), 22.4f, 0.011f);
}

TEST_F (ControlTest, RailSliderFineDragAndWheelSteps)
{
    auto& slider = show (new RailSlider (param ("input_gain"), "In", 64.0f, decibels), { 10, 10, 139, 40 });
    // Shift makes the drag five times finer: 150 px give 4.8 dB instead of 24.
    driver->dragBy (slider, { 60.0f, 20.0f }, { 150.0f, 0.0f }, 10, shift);
    EXPECT_NEAR (value ("input_gain"), 4.8f, 0.011f);

    set ("input_gain", 0.0f);
    host->clear();
    // 48 dB / 96 = 0.5 dB for a wheel delta of 0.47.
    driver->wheel (slider, { 60.0f, 20.0f }, 0.47f); // one notch: 1/96 of the range
    EXPECT_NEAR (value ("input_gain"), 0.5f, 0.011f);
    EXPECT_EQ (host->gestureBegins, 1);
    // A delta of 5.0 would be more than ten notches. Capped at three it adds 1.5 dB, from 0.5 to
    // 2.0.
    driver->wheel (slider, { 60.0f, 20.0f }, 5.0f); // at most three steps
    EXPECT_NEAR (value ("input_gain"), 2.0f, 0.011f);
    // With the flag set, the same delta steps down instead of up.
    driver->wheel (slider, { 60.0f, 20.0f }, 0.47f, true);
    EXPECT_NEAR (value ("input_gain"), 1.5f, 0.011f);
    // Shift divides the wheel step by five as well: 0.1 dB.
    driver->wheel (slider, { 60.0f, 20.0f }, 0.47f, false, shift);
    EXPECT_NEAR (value ("input_gain"), 1.6f, 0.011f);
    host->clear();
    // Worth about 0.00001 dB, far too little to send to the host.
    driver->wheel (slider, { 60.0f, 20.0f }, 0.00001f);
    EXPECT_EQ (host->changes, 0);

    // Turned during a drag, the wheel moves the drag value inside the running gesture.
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    // From here to the release there must be one gesture, although both the drag and the wheel
    // change the value.
    host->clear();
    driver->down (slider, { 60.0f, 20.0f });
    driver->drag (slider, { 70.0f, 20.0f }, held);
    driver->wheel (slider, { 70.0f, 20.0f }, 0.47f, false, held);
    driver->drag (slider, { 80.0f, 20.0f }, held);
    driver->up (slider, { 80.0f, 20.0f });
    // Start value, 10 px, one notch, 10 px: 5.3 in all. A drag measured from the point of the
    // press would lose the notch and end at 4.8.
    EXPECT_NEAR (value ("input_gain"), 1.6f + 1.6f + 0.5f + 1.6f, 0.011f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
}

TEST_F (ControlTest, RailSliderResetsOnDoubleClickAndAltClick)
{
    // The slider is also built without a text function here.
    auto& slider = show (new RailSlider (param ("mix"), "Mix", 56.0f, nullptr), { 10, 10, 141, 40 });
    set ("mix", 80.0f);
    // 50 is the parameter's default.
    driver->doubleClick (slider, { 70.0f, 20.0f });
    EXPECT_FLOAT_EQ (value ("mix"), 50.0f);

    set ("mix", 80.0f);
    host->clear();
    driver->dragBy (slider, { 70.0f, 20.0f }, { 30.0f, 0.0f }, 3, alt); // resets, starts no drag
    EXPECT_FLOAT_EQ (value ("mix"), 50.0f);
    EXPECT_EQ (host->gestureBegins, 1);
    // The three moves that follow the Alt press add nothing to the one change from 80 to 50.
    EXPECT_EQ (host->changes, 1);
    // The slider's own value must follow the reset too, not just the parameter.
    EXPECT_FLOAT_EQ (slider.displayedValue(), 50.0f);
}

//==============================================================================
TEST_F (ControlTest, FrequencyFieldDragsByOctavesAndWheelsBySemitones)
{
    auto& field = show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                        { 10, 10, 80, 26 });
    set ("b3_freq", 500.0f);
    host->clear();
    // 150 px upwards are one octave, so 500 doubles to 1000. The scale is logarithmic: the same
    // way doubles any frequency within the range.
    driver->dragBy (field, { 40.0f, 13.0f }, { 0.0f, -150.0f }, 10);
    EXPECT_LT (relativeError (value ("b3_freq"), 1000.0f), 1e-4f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);

    driver->dragBy (field, { 40.0f, 13.0f }, { 0.0f, -750.0f }, 25, shift); // fine: 750 px per octave
    EXPECT_LT (relativeError (value ("b3_freq"), 2000.0f), 1e-4f);

    set ("b3_freq", 1000.0f);
    // One notch is a semitone, a factor of 2^(1/12): 1000 becomes about 1059.5.
    driver->wheel (field, { 40.0f, 13.0f }, 0.47f);
    EXPECT_LT (relativeError (value ("b3_freq"), 1000.0f * std::exp2 (1.0f / 12.0f)), 1e-4f);
    driver->wheel (field, { 40.0f, 13.0f }, 5.0f); // three semitones at most
    // One semitone from before and three from the capped turn make four: about 1259.9.
    EXPECT_LT (relativeError (value ("b3_freq"), 1000.0f * std::exp2 (4.0f / 12.0f)), 1e-4f);

    // During a drag the wheel steps the drag value, and the drag goes on from there.
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
    set ("b3_freq", 1000.0f);
    host->clear();
    driver->down (field, { 40.0f, 13.0f });
    // From y = 13 to -137 is 150 px up, one octave, so the drag stands at 2000.
    driver->drag (field, { 40.0f, -137.0f }, held);
    // Twelve notches in one turn are still capped at three semitones.
    driver->wheel (field, { 40.0f, -137.0f }, 0.47f * 12.0f, false, held);
    driver->drag (field, { 40.0f, -287.0f }, held);
    driver->up (field, { 40.0f, -287.0f });
    // Two octaves by mouse and three semitones by wheel: about 4757. The second octave must start
    // from the stepped value, or the semitones would be lost.
    EXPECT_LT (relativeError (value ("b3_freq"), 4000.0f * std::exp2 (3.0f / 12.0f)), 1e-4f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
}

TEST_F (ControlTest, QFieldRatesAndAltClickReset)
{
    auto& field = show (new DragField (param ("b2_q"), DragField::Kind::q, colours::gradientAt (0.25f)),
                        { 10, 10, 80, 26 });
    set ("b2_q", 1.0f);
    // Q doubles every 120 px, a shorter way than the 150 px of a frequency.
    driver->dragBy (field, { 40.0f, 13.0f }, { 0.0f, -120.0f }, 10);
    EXPECT_LT (relativeError (value ("b2_q"), 2.0f), 1e-4f);
    // One notch down is a quarter of an octave: 2 becomes about 1.68.
    driver->wheel (field, { 40.0f, 13.0f }, -0.47f);
    EXPECT_LT (relativeError (value ("b2_q"), 2.0f * std::exp2 (-0.25f)), 1e-4f);
    driver->click (field, { 40.0f, 13.0f }, alt);
    // Back at the default of 0.71.
    EXPECT_NEAR (value ("b2_q"), 0.71f, 1e-4f);

    // An Alt double-click is two resets: no text editor opens.
    set ("b2_q", 3.0f);
    driver->doubleClick (field, { 40.0f, 13.0f }, alt);
    EXPECT_NEAR (value ("b2_q"), 0.71f, 1e-4f);
    EXPECT_EQ (field.textEditor(), nullptr);
}

TEST_F (ControlTest, DoubleClickTypeAndReturnSetsTheFrequency)
{
    auto& field = show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                        { 10, 10, 80, 26 });
    // No value was set, so the field opens on the parameter's default, 640 Hz.
    driver->doubleClick (field, { 40.0f, 13.0f });
    auto* editor = field.textEditor();
    // The checks below use the pointer, so the test has to stop if no editor opened.
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (editor->getText(), "640 Hz");
    // The 80 by 26 field, 3 px in from each side: 74 by 20.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (3, 3, 74, 20));
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 13.0f);
    EXPECT_EQ (editor->getFont().getTypefaceStyle(), monoFont (13.0f, true).getTypefaceStyle());
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (editor->getLeftIndent(), 2);
    EXPECT_EQ (editor->getTopIndent(), 3);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), colours::deep);
    EXPECT_EQ (editor->findColour (juce::TextEditor::outlineColourId), colours::gradientAt (0.5f));
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), colours::gradientAt (0.5f));
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), 6); // all selected: typing replaces it
    // Typed keys go to the component with the focus, so without it the rest would prove nothing.
    ASSERT_TRUE (driver->focus (*editor));

    // Cleared after the double-click, so the single gesture counted below is the commit's.
    host->clear();
    // The suffix k multiplies by 1000.
    driver->type ("2k");
    driver->key (juce::KeyPress (juce::KeyPress::returnKey));
    DesktopDriver::pump (50); // the editor reports its keys through posted messages
    EXPECT_NEAR (value ("b3_freq"), 2000.0f, 0.01f);
    EXPECT_EQ (host->gestureBegins, 1);
    // The field reports no editor once it has committed.
    EXPECT_EQ (field.textEditor(), nullptr);
    EXPECT_FLOAT_EQ (field.displayedValue(), value ("b3_freq"));
}

TEST_F (ControlTest, TypedTextIsReadClampedAndApplied)
{
    auto& field = show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                        { 10, 10, 80, 26 });
    EXPECT_EQ (field.getTooltip(),
               "Frequency: drag, scroll or double-click to type. Shift/Ctrl: fine, Alt-click: reset");
    // A unit after a space, a minus that is dropped, a value cut to the upper limit of 20000, and
    // an exponent. Every case starts from the result of the one before, and none of them is equal
    // to it.
    const struct
    {
        const char* typed;
        float hz;
    } cases[] = { { "2 kHz", 2000.0f }, { "-50", 50.0f }, { "30000", 20000.0f }, { "1.5e2", 150.0f } };
    for (const auto& c : cases)
    {
        // Each Return closes the editor, so every case has to open a new one.
        driver->doubleClick (field, { 40.0f, 13.0f });
        ASSERT_NE (field.textEditor(), nullptr) << c.typed;
        ASSERT_TRUE (driver->focus (*field.textEditor()));
        driver->type (c.typed);
        driver->key (juce::KeyPress (juce::KeyPress::returnKey));
        DesktopDriver::pump (30);
        EXPECT_NEAR (value ("b3_freq"), c.hz, c.hz * 1e-5f) << c.typed;
    }
    // Built only for its tooltip; it stays out of the window and is destroyed with this body.
    DragField q (param ("b3_q"), DragField::Kind::q, colours::accentB);
    EXPECT_EQ (q.getTooltip(), "Q (bandwidth): drag, scroll or double-click to type. Shift/Ctrl: fine, Alt-click: reset");
}

TEST_F (ControlTest, EscapeAndUnreadableTextChangeNothing)
{
    auto& field = show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                        { 10, 10, 80, 26 });
    // "300" can be read but is dropped by Escape; "abc" is confirmed by Return but cannot be read.
    // In both cases the default of 640 must stay and the editor must close.
    for (auto* typed : { "300", "abc" })
    {
        driver->doubleClick (field, { 40.0f, 13.0f });
        ASSERT_NE (field.textEditor(), nullptr);
        ASSERT_TRUE (driver->focus (*field.textEditor()));
        driver->type (typed);
        // Wrapped in a juce::String so that the characters are compared, not the addresses of two
        // literals.
        driver->key (juce::KeyPress (juce::String (typed) == "300" ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
        DesktopDriver::pump (50);
        EXPECT_FLOAT_EQ (value ("b3_freq"), 640.0f) << typed;
        EXPECT_EQ (field.textEditor(), nullptr) << typed;
    }
}

TEST_F (ControlTest, QFieldIgnoresFrequencySuffixesAndFocusLossCommits)
{
    auto& field = show (new DragField (param ("b2_q"), DragField::Kind::q, colours::gradientAt (0.25f)),
                        { 10, 10, 80, 26 });
    auto* other = new juce::TextButton ("x");
    // Needed so that the button can take the focus away from the editor below.
    other->setWantsKeyboardFocus (true);
    other->setBounds (100, 10, 20, 20);
    window.addAndMakeVisible (other);

    driver->doubleClick (field, { 40.0f, 13.0f });
    ASSERT_NE (field.textEditor(), nullptr);
    // Q is shown without a unit and with two decimals.
    EXPECT_EQ (field.textEditor()->getText(), "0.71");
    ASSERT_TRUE (driver->focus (*field.textEditor()));
    // For Q the k is no multiplier: the result is 1.5, not 1500 cut to the range.
    driver->type ("1.5k");
    // No Return is sent, so the change of focus alone has to commit.
    ASSERT_TRUE (driver->focus (*other)); // focus loss commits
    DesktopDriver::pump (50);
    EXPECT_NEAR (value ("b2_q"), 1.5f, 1e-4f);
    EXPECT_EQ (field.textEditor(), nullptr);
}

TEST_F (ControlTest, APressAnywhereElseCommitsTheTypedTextBeforeItLands)
{
    // A panel holding the field and a neighbour, as a band tower does, and a
    // second panel beside it: none of them takes the keyboard focus.
    struct Probe : juce::Component
    {
        // Must be set before the first press, because mouseDown calls it without a check.
        std::function<void()> onPress;
        void mouseDown (const juce::MouseEvent&) override { onPress(); }
    };
    struct Panel : juce::Component
    {
        ~Panel() override { deleteAllChildren(); } // the window deletes only its own children
    };
    auto* panel = new Panel();
    auto* neighbour = new Probe();
    // A child of the window and not of the panel, so that a press is also tried outside the
    // field's parent.
    auto* elsewhere = new Probe();
    auto* field = new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f));
    panel->setBounds (10, 10, 200, 46);
    field->setBounds (10, 10, 80, 26);
    neighbour->setBounds (100, 10, 80, 26);
    elsewhere->setBounds (220, 10, 60, 46);
    panel->addAndMakeVisible (field);
    panel->addAndMakeVisible (neighbour);
    window.addAndMakeVisible (elsewhere);
    // Adds the panel last and makes the driver when the whole tree is in place.
    show (panel, { 10, 10, 200, 46 });
    window.setSize (300, 100);

    std::vector<float> seenAtPress;
    // Both probes note the frequency at the moment the press reaches them, which shows whether the
    // commit came first.
    neighbour->onPress = elsewhere->onPress = [&] { seenAtPress.push_back (value ("b3_freq")); };

    // The background point (150, 80) lies below the panel, which ends at y = 56. The field's point
    // x = 1 lies outside the text box, which starts at x = 3.
    const struct
    {
        const char* what;
        juce::Component* target;
        juce::Point<float> at;
        bool probe;
        int gestures; // the commit's, and on the field a drag gesture the press starts
    } cases[] = {
        { "a neighbour in the field's own panel", neighbour, { 40.0f, 13.0f }, true, 1 },
        { "another panel", elsewhere, { 30.0f, 23.0f }, true, 1 },
        { "the window's background", &window, { 150.0f, 80.0f }, false, 1 },
        { "the field's own edge, outside the text", field, { 1.0f, 13.0f }, false, 2 },
    };
    for (const auto& c : cases)
    {
        // Each case ends at 2000, so the value has to go back, or the next commit would change
        // nothing.
        set ("b3_freq", 640.0f);
        seenAtPress.clear();
        driver->doubleClick (*field, { 40.0f, 13.0f });
        ASSERT_NE (field->textEditor(), nullptr) << c.what;
        ASSERT_TRUE (driver->focus (*field->textEditor())) << c.what;
        driver->type ("2k");
        saveShots (*panel, "frequency-field-typing", { 1.0f, 2.0f }, colours::frameMid);

        // The text box itself takes presses as ever: the caret moves, nothing commits.
        driver->click (*field->textEditor(), { 20.0f, 10.0f });
        ASSERT_NE (field->textEditor(), nullptr) << c.what;
        EXPECT_TRUE (field->textEditor()->isVisible()) << c.what;
        EXPECT_FLOAT_EQ (value ("b3_freq"), 640.0f) << c.what;

        // Cleared after the press inside the text box, so that only the press on the target is
        // counted.
        host->clear();
        driver->click (*c.target, c.at);
        EXPECT_NEAR (value ("b3_freq"), 2000.0f, 0.01f) << c.what;
        EXPECT_EQ (host->gestureBegins, c.gestures) << c.what;
        EXPECT_EQ (host->gestureEnds, c.gestures) << c.what;
        // Checked before any messages are pumped: the editor is given up within the press itself.
        EXPECT_EQ (field->textEditor(), nullptr) << c.what;
        if (c.probe)
        {
            // Exactly one entry: the press is neither swallowed by the commit nor delivered twice.
            ASSERT_EQ (seenAtPress.size(), 1u) << c.what << ": the press goes on to its target";
            EXPECT_NEAR (seenAtPress[0], 2000.0f, 0.01f) << c.what << ": committed before the press landed";
        }
        // Lets posted calls of this case run before the next one opens an editor.
        DesktopDriver::pump (20);
    }

    // Once closed, presses elsewhere are plain presses again.
    set ("b3_freq", 640.0f);
    seenAtPress.clear();
    driver->click (*elsewhere, { 30.0f, 23.0f });
    // The press arrives once, and the old text "2k" is not applied again.
    EXPECT_EQ (seenAtPress.size(), 1u);
    EXPECT_FLOAT_EQ (value ("b3_freq"), 640.0f);
}

TEST_F (ControlTest, DestroyingAFieldWithItsEditorOpenCommitsNothing)
{
    auto* field = &show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                         { 10, 10, 80, 26 });
    driver->doubleClick (*field, { 40.0f, 13.0f });
    ASSERT_NE (field->textEditor(), nullptr);
    ASSERT_TRUE (driver->focus (*field->textEditor()));
    driver->type ("5000");
    // From here on, any change would come from the deletion.
    host->clear();
    // A component takes itself out of its parent when deleted, so the fixture will not delete it a
    // second time.
    delete field;
    // The pointer is dead by now; only the parameter and the host may be looked at.
    DesktopDriver::pump (50); // any posted focus-loss or deletion call runs now
    EXPECT_FLOAT_EQ (value ("b3_freq"), 640.0f);
    EXPECT_EQ (host->changes, 0);
}

TEST_F (ControlTest, DeletingTheFieldBeforeThePostedEditorDeletionIsSafe)
{
    auto* field = &show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::gradientAt (0.5f)),
                         { 10, 10, 80, 26 });
    driver->doubleClick (*field, { 40.0f, 13.0f });
    field->closeEditor(); // posts the editor's deletion
    delete field;
    // Runs the posted call after its field has gone, so it must notice that and touch nothing.
    DesktopDriver::pump (50);
    SUCCEED() << "the posted call found the field gone";

    // And reopening before the posted call runs keeps the new editor.
    auto& second = show (new DragField (param ("b3_freq"), DragField::Kind::frequency, colours::accentA), { 10, 10, 80, 26 });
    driver->doubleClick (second, { 40.0f, 13.0f });
    second.closeEditor();
    // Opened again before any message is pumped, so the deletion posted for the first editor is
    // still waiting. When it runs, it must leave the second one alone.
    driver->doubleClick (second, { 40.0f, 13.0f });
    DesktopDriver::pump (50);
    ASSERT_NE (second.textEditor(), nullptr);
    EXPECT_TRUE (second.textEditor()->isVisible());
}

//==============================================================================
TEST_F (ControlTest, ChoiceStripCellsShareTheSpareWidth)
{
    auto& strip = show (new ChoiceStrip (param ("quality"), { "1x", "4x", "16x" }, ChoiceStrip::Style::accent, {}),
                        { 10, 10, 124, 30 });
    const auto font = uiFont (12.0f, Weight::medium);
    // Each cell needs its label's width plus 20.
    float natural = 0.0f;
    for (auto* l : { "1x", "4x", "16x" })
        natural += font.getStringWidthFloat (l) + 20.0f;
    // The width without 2 px at each end and two gaps of 2 px between cells, less the natural
    // widths, split evenly in three.
    const float spare = (124.0f - 4.0f - 4.0f - natural) / 3.0f;
    // Without spare width the loop below would test the other case, the one tried further down
    // with a 40 px strip.
    ASSERT_GT (spare, 0.0f);
    float x = 2.0f;
    int i = 0;
    for (auto* l : { "1x", "4x", "16x" })
    {
        const auto c = strip.cell (i++);
        EXPECT_NEAR (c.getX(), x, 1e-4f) << l;
        EXPECT_NEAR (c.getWidth(), font.getStringWidthFloat (l) + 20.0f + spare, 1e-4f) << l;
        EXPECT_EQ (c.getY(), 2.0f);
        EXPECT_EQ (c.getHeight(), 26.0f);
        // The next cell starts after a gap of 2 px.
        x = c.getRight() + 2.0f;
    }
    // 124 less the 2 px at the right. Looser than the checks above, since the rounding of three
    // widths adds up here.
    EXPECT_NEAR (strip.cell (2).getRight(), 122.0f, 1e-3f);
    // An index outside the labels gives an empty rectangle, on either side.
    EXPECT_TRUE (strip.cell (3).isEmpty());
    EXPECT_TRUE (strip.cell (-1).isEmpty());

    // Labels wider than the strip: no spare, natural widths.
    strip.setSize (40, 30);
    EXPECT_NEAR (strip.cell (1).getWidth(), font.getStringWidthFloat ("4x") + 20.0f, 1e-4f);
    // A new text height measures again.
    strip.textHeight = 15.0f;
    // textHeight is a plain field with no call to announce the change, so the widths must follow
    // it by themselves.
    EXPECT_NEAR (strip.cell (1).getWidth(), uiFont (15.0f, Weight::medium).getStringWidthFloat ("4x") + 20.0f, 1e-4f);
}

TEST_F (ControlTest, SegmentedCellsAreEqualAndTheHitAreaIsGenerous)
{
    auto& strip = show (new ChoiceStrip (param ("b1_channel"), { "ST", "L", "R", "M", "S" },
                                         ChoiceStrip::Style::segmented, colours::accentA),
                        { 10, 10, 150, 22 });
    // 150 / 5 = 30 each, over the full height, with no edge and no gaps.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (strip.cell (i), juce::Rectangle<float> (30.0f * (float) i, 0.0f, 30.0f, 22.0f));

    // 75 lies between 60 and 90, in cell 2.
    driver->click (strip, { 75.0f, 11.0f });
    EXPECT_FLOAT_EQ (value ("b1_channel"), 2.0f);
    EXPECT_EQ (strip.selectedIndex(), 2);

    // Other styles: cells 2 px in from every edge, hit 1 px beyond the sides and 4 px above.
    auto& drive = *new ChoiceStrip (param ("drive_mode"), { "Subtle", "Medium", "Aggr." }, ChoiceStrip::Style::hot, {});
    drive.setBounds (10, 40, 200, 30);
    window.addAndMakeVisible (drive);
    const auto middle = drive.cell (1), last = drive.cell (2);
    // The gap is 2 px wide and each neighbour's hit area takes 1 px of it. This point is 0.5 px
    // from cell 2 and 1.5 px from cell 1; y = 0.5 is 1.5 px above the cells.
    driver->click (drive, { last.getX() - 0.5f, 0.5f }); // in the gap and above the cell: hits cell 2
    EXPECT_FLOAT_EQ (value ("drive_mode"), 2.0f);
    // Cells end at y = 28, so this is 0.5 px below them.
    driver->click (drive, { middle.getRight() + 0.5f, 28.5f }); // the gap's other half, below: cell 1
    EXPECT_FLOAT_EQ (value ("drive_mode"), 1.0f);
    host->clear();
    driver->click (drive, { 0.5f, 15.0f }); // 1.5 px left of cell 0: outside its hit area
    EXPECT_EQ (host->changes, 0);
}

TEST_F (ControlTest, ClickingTheSelectedCellSendsNothingAndHoverFollowsTheMouse)
{
    auto& strip = show (new ChoiceStrip (param ("de_emphasis"), { "Off", "On" }, ChoiceStrip::Style::accent, {}),
                        { 10, 10, 120, 30 });
    // The parameter starts at 0, so cell 0 is already the selected one. A click on it must not
    // even open an empty gesture.
    host->clear();
    driver->click (strip, strip.cell (0).getCentre());
    EXPECT_EQ (host->changes, 0);
    EXPECT_EQ (host->gestureBegins, 0);

    driver->move (strip, strip.cell (1).getCentre());
    EXPECT_EQ (strip.hoveredIndex(), 1);
    driver->click (strip, strip.cell (1).getCentre());
    EXPECT_FLOAT_EQ (value ("de_emphasis"), 1.0f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
    // The strip starts at (10, 10), so this point is outside it and the hover has to end.
    driver->move (window, { 5.0f, 5.0f });
    EXPECT_EQ (strip.hoveredIndex(), -1);

    set ("de_emphasis", 0.0f); // the host's change reaches the strip
    EXPECT_EQ (strip.selectedIndex(), 0);
}

//==============================================================================
TEST_F (ControlTest, TogglesFlipTheirParameterThroughButtonAttachments)
{
    // Neither button is given a parameter when it is built; the attachments below make the link.
    auto& link = show (new LinkButton(), { 10, 10, 68, 40 });
    auto& solo = *new SquareToggle ("S", colours::accentA);
    solo.setBounds (90, 10, 22, 22);
    window.addAndMakeVisible (solo);
    // Locals, so both attachments are gone before the fixture deletes the buttons they listen to.
    juce::AudioProcessorValueTreeState::ButtonAttachment linkAttachment (processor->apvts, "link", link);
    juce::AudioProcessorValueTreeState::ButtonAttachment soloAttachment (processor->apvts, "b1_solo", solo);

    EXPECT_EQ (link.getName(), "Link");
    driver->click (link, { 34.0f, 20.0f });
    EXPECT_FLOAT_EQ (value ("link"), 1.0f);
    driver->click (solo, { 11.0f, 11.0f });
    EXPECT_FLOAT_EQ (value ("b1_solo"), 1.0f);
    // The second click has to bring the parameter back, not just switch it on again.
    driver->click (solo, { 11.0f, 11.0f });
    EXPECT_FLOAT_EQ (value ("b1_solo"), 0.0f);

    // On, the link ink is the pale violet; off it is dimmed text.
    const auto on = snapshot (link, 2.0f, colours::stage);
    // One pixel of the ink is enough, and the search ends at the first.
    bool found = false;
    for (int y = 0; y < on.getHeight() && ! found; ++y)
        for (int x = 0; x < on.getWidth() && ! found; ++x)
        {
            const auto c = on.getPixelAt (x, y);
            // Within 5 levels per channel, which leaves room for blending at the edges of the
            // strokes.
            found = std::abs (c.getRed() - 0xBF) < 6 && std::abs (c.getGreen() - 0xA6) < 6 && std::abs (c.getBlue() - 0xFF) < 6;
        }
    EXPECT_TRUE (found);
}

TEST (TransferGlyph, CleanIsTheDiagonalAndNothingLeavesTheIcon)
{
    for (int type = 0; type < 11; ++type)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
        {
            // The inner scope ends the drawing before the pixels are read.
            juce::Graphics g (image);
            drawTransferGlyph (g, { 10.0f, 10.0f, 20.0f, 20.0f }, type, juce::Colours::white, 1.5f);
        }
        const auto ink = inkBounds (image, image.getBounds(), juce::Colours::transparentBlack, 8);
        // The icon covers 10 to 30; one more pixel on each side allows for the stroke's width and
        // soft edges.
        EXPECT_TRUE (juce::Rectangle<int> (9, 9, 22, 22).contains (ink)) << "type " << type;
        if (type == 10)
        {
            // Peak-normalised identity: from (x + 1, y + 17.5) to (x + 19, y + 2.5).
            EXPECT_GT (image.getPixelAt (11, 27).getAlpha(), 100);
            EXPECT_GT (image.getPixelAt (28, 13).getAlpha(), 100);
            // The lower right corner is far from the rising diagonal and must stay almost clear.
            EXPECT_LT (image.getPixelAt (28, 27).getAlpha(), 30);
        }
    }
}

TEST (ShiftArrow, FitsItsBox)
{
    juce::Image image (juce::Image::ARGB, 30, 30, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        drawShiftArrow (g, { 15.0f, 15.0f }, juce::Colours::white);
    }
    const auto ink = inkBounds (image, image.getBounds(), juce::Colours::transparentBlack, 8);
    // 8.1 x 9 between the points; the 1.1 stroke and its mitred tip add a little.
    EXPECT_GE (ink.getWidth(), 8);
    // The upper limits also catch an arrow drawn at the wrong scale, not only one that is cut off.
    EXPECT_LE (ink.getWidth(), 13);
    EXPECT_GE (ink.getHeight(), 9);
    EXPECT_LE (ink.getHeight(), 13);
    // The arrow is drawn around the point it is given, 15 across, give or take a pixel of
    // rounding.
    EXPECT_NEAR (ink.getCentreX(), 15, 1);
}
