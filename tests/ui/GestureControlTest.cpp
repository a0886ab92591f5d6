// The rules every dragging control shares, run once over each kind through real
// events: Alt-click, Alt double-click, the wheel and the arrows during a drag.

#include "tests/ui/UiHarness.h"

#include "plugin/Params.h"
#include "ui/AirTower.h"
#include "ui/Controls.h"
#include "ui/GainFader.h"

#include <functional>

namespace
{
using namespace veltrane;

// One row of the suite. The control is made by a function because its parameter belongs to a
// processor that exists only once the fixture is being built.
struct Kind
{
    const char* name;
    const char* id;
    float start; // away from the default, inside the range
    std::function<std::unique_ptr<ui::GestureControl> (juce::RangedAudioParameter&)> make;
};

class GestureRules : public test::ProcessorFixture, public ::testing::WithParamInterface<Kind>
{
protected:
    GestureRules()
    {
        control = GetParam().make (param (GetParam().id));
        top.setSize (260, 260);
        control->setBounds (10, 10, 200, 230);
        top.addAndMakeVisible (*control);
        driver = std::make_unique<test::DesktopDriver> (top);
        // The start value makes a reset visible. Pending messages are pumped before the host's
        // record is cleared, so the gesture counts in the tests begin at zero.
        set (GetParam().id, GetParam().start);
        test::DesktopDriver::pump();
        host->clear();
    }
    ~GestureRules() override
    {
        // The driver goes first, while the component it was built on still exists; the control
        // follows, before the base fixture that supplied its parameter.
        driver.reset();
        control.reset();
    }

    float current() { return value (GetParam().id); }
    float defaultValue()
    {
        // getDefaultValue is normalised to 0..1, so it is converted to real units to compare with
        // current().
        auto& p = param (GetParam().id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    const juce::Point<float> spot { 30.0f, 90.0f };
    juce::Component top;
    std::unique_ptr<ui::GestureControl> control;
    std::unique_ptr<test::DesktopDriver> driver;
};

// The value and both gesture counts are checked before the button is released, so the reset has to
// happen, complete, on the press itself. The 40-pixel move afterwards would change the value if a
// drag had begun.
TEST_P (GestureRules, AltClickResetsAsOneGestureAndStartsNoDrag)
{
    driver->down (*control, spot, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (current(), defaultValue(), 1.0e-4f);
    EXPECT_FALSE (control->isDragging());
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);
    driver->drag (*control, spot - juce::Point<float> (0.0f, 40.0f), juce::ModifierKeys::altModifier);
    driver->up (*control, spot - juce::Point<float> (0.0f, 40.0f));
    EXPECT_NEAR (current(), defaultValue(), 1.0e-4f); // no drag followed
}

TEST_P (GestureRules, AltDoubleClickDoesNothingMoreThanTheAltClick)
{
    driver->doubleClick (*control, spot, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (current(), defaultValue(), 1.0e-4f);
    EXPECT_EQ (host->gestureBegins, 1); // the first press's reset; the second changed nothing
    EXPECT_EQ (host->gestureEnds, 1);
    // Only DragField has a text editor to check; for the other controls the cast gives null and
    // the check is skipped.
    if (auto* field = dynamic_cast<ui::DragField*> (control.get()))
        EXPECT_EQ (field->textEditor(), nullptr);
}

// The drag's press opens the gesture and its release closes it. Wheel and arrow steps in between
// must change the value without a begin or end of their own, so the host sees 1 begin and 0 ends
// until the button goes up.
TEST_P (GestureRules, WheelAndArrowsDuringADragJoinItsGesture)
{
    driver->down (*control, spot);
    ASSERT_TRUE (control->isDragging());
    const float before = current();
    // One upward notch, sent with the left button flag because the button is still held from the
    // press above.
    driver->wheel (*control, spot, 0.47f, false, juce::ModifierKeys::leftButtonModifier);
    const float wheeled = current();
    EXPECT_GT (wheeled, before);
    ASSERT_TRUE (driver->focus (*control));
    EXPECT_TRUE (driver->key (juce::KeyPress (juce::KeyPress::downKey)));
    // The tolerance grows with the value because the controls differ widely in range: about 0.08
    // for the frequency field at 800, but 0.0003 for the Q field at 2.
    EXPECT_NEAR (current(), before, std::abs (before) * 1.0e-4f + 1.0e-4f); // one step back
    EXPECT_FALSE (driver->key (juce::KeyPress (juce::KeyPress::homeKey)));  // the mouse holds the value
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 0);
    driver->up (*control, spot);
    EXPECT_EQ (host->gestureEnds, 1);
    EXPECT_FALSE (control->isDragging());
}

// Every rule above runs once per row, and a new dragging control is covered by adding one. Band
// indices count from 0 while ids count from 1, so the fader for "b2_gain" is given band 1. The
// last lambda puts the row's name in the test name, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P (
    Controls, GestureRules,
    ::testing::Values (
        Kind { "GainFader", "b2_gain", 4.0f,
               [] (juce::RangedAudioParameter& p) { return std::make_unique<ui::GainFader> (p, 1); } },
        Kind { "RailSlider", "input_gain", 3.0f,
               [] (juce::RangedAudioParameter& p) {
                   return std::make_unique<ui::RailSlider> (p, "In", 64.0f, [] (float v) { return juce::String (v); });
               } },
        Kind { "AirColumn", "air_mid", 30.0f,
               [] (juce::RangedAudioParameter& p) {
                   return std::make_unique<ui::AirColumn> (p, "MID AIR", "5 kHz+", juce::Colours::red,
                                                           juce::Colours::blue, juce::Colours::white, 3);
               } },
        Kind { "FrequencyField", "b2_freq", 800.0f,
               [] (juce::RangedAudioParameter& p) {
                   return std::make_unique<ui::DragField> (p, ui::DragField::Kind::frequency, juce::Colours::red);
               } },
        Kind { "QField", "b2_q", 2.0f,
               [] (juce::RangedAudioParameter& p) {
                   return std::make_unique<ui::DragField> (p, ui::DragField::Kind::q, juce::Colours::red);
               } }),
    [] (const ::testing::TestParamInfo<Kind>& info) { return std::string (info.param.name); });

} // namespace
