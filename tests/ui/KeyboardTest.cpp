/*
 * Puts a MainView on the desktop, sends it key presses and clicks, and checks where the focus
 * goes, what parameter values result, which gestures the host counts and what the accessibility
 * handlers report. The fixture builds the view on the processor from its base class and a driver
 * on the view; tabTo then brings the focus to a control by Tab presses. Single steps on a control
 * are rows of a table run through one parameterised test, while menus, text entry, clicks and
 * focus drawing have their own tests. The usual order is to set a value, pump, tab to the control,
 * clear the host's counters, press, pump and compare.
 */
#include "tests/ui/MenuProbe.h"
#include "tests/ui/UiHarness.h"

#include "plugin/Params.h"
#include "plugin/PresetManager.h"
#include "ui/LookAndFeel.h"
#include "ui/MainView.h"

#include <cmath>
#include <functional>

namespace
{
using namespace veltrane;
using juce::KeyPress;

// The trailing 0 in the shifted presses is the text character: these keys carry none.
const KeyPress tab (KeyPress::tabKey), shiftTab (KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
const KeyPress up (KeyPress::upKey), down (KeyPress::downKey), left (KeyPress::leftKey), right (KeyPress::rightKey);
const KeyPress shiftUp (KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
const KeyPress home (KeyPress::homeKey), end (KeyPress::endKey), del (KeyPress::deleteKey),
    backspace (KeyPress::backspaceKey), space (KeyPress::spaceKey), enter (KeyPress::returnKey),
    escape (KeyPress::escapeKey);

// The main view alone on the desktop: with nothing focused its keys reach the view.
class KeyboardTest : public test::ProcessorFixture
{
public:
    // The view comes first because the driver takes a reference to it. The wait below ends after
    // 100 rounds without asserting anything, so on a window that never becomes active a test goes
    // on and meets its own focus checks.
    KeyboardTest()
    {
        view = std::make_unique<ui::MainView> (*processor);
        driver = std::make_unique<test::DesktopDriver> (*view);
        // Focus needs a focused window: wait for the window system to give it.
        for (int i = 0; i < 100 && ! driver->peer().isFocused(); ++i)
        {
            // Asked again on each round, as one request may come before the window system is ready
            // to grant it.
            driver->peer().grabFocus();
            test::DesktopDriver::pump (10);
        }
    }

    ~KeyboardTest() override
    {
        // The driver was built on the view and the view on the base fixture's processor, so they
        // go in the reverse of that order, while the processor still exists.
        driver.reset();
        view.reset();
    }

    // JUCE keeps one focused component for the whole application, so this can also be something
    // that is no listed control, such as the text box inside a field.
    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }
    bool noControlFocused() const { return focused() == nullptr; }
    // Bands count from 0 here but from 1 in the parameter ids: tower (2) edits "b3_gain". The
    // index is not checked; the tests use 0 to 4.
    ui::BandTower& tower (int band) { return *view->towers[(size_t) band]; }

    // Tab from nothing focused up to `target`: the keyboard path, not grabKeyboardFocus.
    void tabTo (juce::Component& target)
    {
        // One round is 4 header parts, the graph nodes, the orbit, 5 x 8 tower controls and 9 in
        // the air and bottom sections: 54 plus the nodes. With five nodes that is 59, so 80
        // presses cover a full round, and a target behind the current focus is reached by wrapping
        // past the end. If the target already has the focus, no key is sent.
        for (int i = 0; i < 80 && focused() != &target; ++i)
        {
            driver->key (tab);
            if (focused() == nullptr)
                driver->pump (10);
        }
        // A failed ASSERT returns from this helper alone; the calling test carries on with the
        // wrong control focused.
        ASSERT_EQ (focused(), &target);
    }

    // The order a reader meets the controls: header, graph nodes, towers, air, bottom bar.
    std::vector<juce::Component*> readingOrder()
    {
        // Written out by hand rather than taken from the view's own keyboard list, so that the Tab
        // test can hold both the real walk and that list against it. A control added to the view's
        // Tab order has to be added here at its place.
        auto& header = view->header;
        std::vector<juce::Component*> order { &header.getPresetBrowser(), &header.getSlotSwitch(),
                                              &header.getSizeButton(), &header.getMenuButton() };
        for (auto& stop : view->graphNodes.stops)
            order.push_back (stop.get());
        order.push_back (&view->orbit);
        for (int band = 0; band < 5; ++band)
        {
            auto& t = tower (band);
            // Eight controls per tower, all of one band before the next band begins.
            order.insert (order.end(), { &t.badge, &t.solo, &t.listen, &t.picker, &t.fader, &t.frequency, &t.q, &t.channel });
        }
        auto& bar = view->bottomBar;
        order.insert (order.end(), { &view->airTower.mid, &view->airTower.high, &bar.inSlider, &bar.linkButton,
                                     &bar.outSlider, &bar.mixSlider, &bar.driveStrip, &bar.deEmphasisStrip,
                                     &bar.qualityStrip });
        return order;
    }

    std::unique_ptr<ui::MainView> view;
    std::unique_ptr<test::DesktopDriver> driver;
};

// Records the focus after every Tab and compares whole lists, so a skipped, repeated or swapped
// control fails. The steps after that check both ends of the walk.
TEST_F (KeyboardTest, TabWalksTheControlsInReadingOrderAndShiftTabWalksBack)
{
    ASSERT_TRUE (noControlFocused()); // the window is active, and it gave no control the focus

    const auto expected = readingOrder();
    std::vector<juce::Component*> seen;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE (driver->key (tab));
        seen.push_back (focused());
    }
    EXPECT_EQ (seen, expected);
    // The view's own list must match what Tab really visited, not just the order written in this
    // test.
    EXPECT_EQ (seen, view->keyboard.controls());

    driver->key (tab); // past the last control the walk starts again
    EXPECT_EQ (focused(), expected.front());
    driver->key (shiftTab);
    EXPECT_EQ (focused(), expected.back());
    driver->key (shiftTab);
    EXPECT_EQ (focused(), expected[expected.size() - 2]);

    // Clears the focus, so that the next Shift-Tab starts from nothing rather than from a control.
    view->giveAwayKeyboardFocus();
    driver->key (shiftTab); // Shift-Tab with nothing focused enters at the end
    EXPECT_EQ (focused(), expected.back());
}

// The focus alone must move the selection, and the graph must agree with the view. Nodes come
// before towers in the reading order, so the second tabTo runs on to the end, wraps and passes the
// header before it reaches node 1; the selection has to follow from band 3 to band 1.
TEST_F (KeyboardTest, TabbingIntoATowerOrOntoANodeSelectsItsBand)
{
    tabTo (tower (3).fader);
    EXPECT_EQ (view->getSelectedBand(), 3);
    EXPECT_EQ (view->graph.getSelectedBand(), 3);
    tabTo (*view->graphNodes.stops[1]);
    EXPECT_EQ (view->getSelectedBand(), 1);
}

// One key on one focused control and the parameter value it leaves, from a known start.
struct KeyCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    // A function instead of a pointer, because the rows are built before any view exists; it is
    // called with the running fixture and finds the control in that fixture's view.
    std::function<juce::Component&(KeyboardTest&)> control;
    // Must be the parameter that the key changes on this control. A node edits several, so its
    // rows name frequency, gain or on/off according to the key.
    juce::String id;
    // In the parameter's own units, or the index for a choice: 1000.0f is a frequency, 4.0f a
    // type.
    float start;
    KeyPress key;
    float expected;
};

// GoogleTest makes a new fixture for each row, so no row sees the values or the focus left by
// another.
class KeyCases : public KeyboardTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P (KeyCases, StepTheFocusedControl)
{
    const auto& c = GetParam();
    // Set and pumped before the focus moves, so the control has caught up with the start value
    // when the key steps from it.
    set (c.id, c.start);
    driver->pump();
    auto& control = c.control (*this);
    tabTo (control);
    // Forgets the notifications from setting the start value and from tabbing, so the counts below
    // belong to the key.
    host->clear();
    EXPECT_TRUE (driver->key (c.key));
    driver->pump(); // buttons click asynchronously
    // The tolerance grows with the value, as floats do: about 0.2 for an expected 20000, and
    // 0.0001 for an expected 0, where a purely relative one would allow nothing.
    EXPECT_NEAR (value (c.id), c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-4f);
    EXPECT_EQ (host->gestureBegins, host->gestureEnds); // every change is a complete gesture
    // Without this, the equality above would also hold at 0 == 0, for a key that changed the value
    // with no gesture at all.
    EXPECT_GE (host->gestureBegins, 1);
    EXPECT_EQ (focused(), &control); // and the focus stays
}

// These pick controls of band index 2, which is why their rows use ids starting with "b3_".
const auto fader = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).fader; };
const auto freq = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).frequency; };
const auto qField = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).q; };
const auto channel = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).channel; };
const auto picker = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).picker; };
const auto solo = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).solo; };
const auto badge = [] (KeyboardTest& t) -> juce::Component& { return t.tower (2).badge; };
// Stop 2 belongs to the same band as tower (2), so node rows can share the "b3_" ids with the
// fader and field rows.
const auto node = [] (KeyboardTest& t) -> juce::Component& {
    return *(*t.view).graphNodes.stops[2];
};
const auto inSlider = [] (KeyboardTest& t) -> juce::Component& {
    return (*t.view).bottomBar.inSlider;
};
const auto link = [] (KeyboardTest& t) -> juce::Component& {
    return (*t.view).bottomBar.linkButton;
};
const auto quality = [] (KeyboardTest& t) -> juce::Component& {
    return (*t.view).bottomBar.qualityStrip;
};
const auto airMid = [] (KeyboardTest& t) -> juce::Component& { return (*t.view).airTower.mid; };

// Expected values are worked out from the start. A semitone up from 1000 is 1000 x 2^(1/12), about
// 1059.46, and a fine step, 0.2 of a semitone, gives about 1011.62. Q moves by a quarter octave: 2
// x 2^(-0.25) is about 1.682. Home and End go to the ends of the range, Delete and Backspace to a
// reset value such as 640 for the frequency or type 2. On a node, Home acts on the frequency but
// Delete on the gain.
INSTANTIATE_TEST_SUITE_P (
    Keyboard, KeyCases,
    ::testing::Values (
        // The gain fader: its wheel step is 0.5 dB, the fine step 0.1 dB.
        KeyCase { "FaderUp", fader, "b3_gain", 2.0f, up, 2.5f }, KeyCase { "FaderRight", fader, "b3_gain", 2.0f, right, 2.5f },
        KeyCase { "FaderDown", fader, "b3_gain", 2.0f, down, 1.5f },
        KeyCase { "FaderLeft", fader, "b3_gain", 2.0f, left, 1.5f },
        KeyCase { "FaderShiftUp", fader, "b3_gain", 2.0f, shiftUp, 2.1f },
        KeyCase { "FaderHome", fader, "b3_gain", 2.0f, home, -12.0f },
        KeyCase { "FaderEnd", fader, "b3_gain", 2.0f, end, 18.0f },
        KeyCase { "FaderDelete", fader, "b3_gain", 2.0f, del, 0.0f },
        KeyCase { "FaderBackspace", fader, "b3_gain", 2.0f, backspace, 0.0f },
        // The frequency field: a semitone per step, a fifth of one fine.
        KeyCase { "FrequencyUp", freq, "b3_freq", 1000.0f, up, 1000.0f * std::exp2 (1.0f / 12.0f) },
        KeyCase { "FrequencyShiftUp", freq, "b3_freq", 1000.0f, shiftUp, 1000.0f * std::exp2 (0.2f / 12.0f) },
        KeyCase { "FrequencyEnd", freq, "b3_freq", 1000.0f, end, 20000.0f },
        KeyCase { "FrequencyDelete", freq, "b3_freq", 1000.0f, del, 640.0f },
        KeyCase { "QDown", qField, "b3_q", 2.0f, down, 2.0f * std::exp2 (-0.25f) },
        KeyCase { "QHome", qField, "b3_q", 2.0f, home, 0.1f },
        // A rail slider over -24..24: 48 / 96 = 0.5 per step.
        KeyCase { "InputRight", inSlider, "input_gain", 1.0f, right, 1.5f },
        KeyCase { "InputShiftUp", inSlider, "input_gain", 1.0f, shiftUp, 1.1f },
        KeyCase { "InputBackspace", inSlider, "input_gain", 1.0f, backspace, 0.0f },
        // An air column: one percent per step.
        KeyCase { "AirUp", airMid, "air_mid", 40.0f, up, 41.0f }, KeyCase { "AirEnd", airMid, "air_mid", 40.0f, end, 100.0f },
        // Choice strips step through their choices; Space takes the next, wrapping.
        KeyCase { "ChannelRight", channel, "b3_channel", 1.0f, right, 2.0f },
        KeyCase { "ChannelLeft", channel, "b3_channel", 1.0f, left, 0.0f },
        KeyCase { "ChannelEnd", channel, "b3_channel", 1.0f, end, 4.0f },
        KeyCase { "ChannelDelete", channel, "b3_channel", 3.0f, del, 0.0f },
        KeyCase { "QualitySpaceWraps", quality, "quality", 2.0f, space, 0.0f },
        // The type picker steps as its wheel does (up is the previous type), and right to the next.
        KeyCase { "TypeDown", picker, "b3_type", 4.0f, down, 5.0f }, KeyCase { "TypeUp", picker, "b3_type", 4.0f, up, 3.0f },
        KeyCase { "TypeRight", picker, "b3_type", 4.0f, right, 5.0f }, KeyCase { "TypeLeft", picker, "b3_type", 4.0f, left, 3.0f },
        KeyCase { "TypeEnd", picker, "b3_type", 4.0f, end, 10.0f },
        KeyCase { "TypeDelete", picker, "b3_type", 7.0f, del, 2.0f },
        // Buttons toggle with Space and Return.
        KeyCase { "SoloReturn", solo, "b3_solo", 0.0f, enter, 1.0f },
        KeyCase { "SoloSpace", solo, "b3_solo", 1.0f, space, 0.0f },
        KeyCase { "BadgeSpace", badge, "b3_on", 1.0f, space, 0.0f }, KeyCase { "LinkReturn", link, "link", 0.0f, enter, 1.0f },
        // A graph node: Left and Right move its frequency, Up and Down its gain.
        KeyCase { "NodeRight", node, "b3_freq", 1000.0f, right, 1000.0f * std::exp2 (1.0f / 12.0f) },
        KeyCase { "NodeUp", node, "b3_gain", 1.0f, up, 1.5f }, KeyCase { "NodeShiftUp", node, "b3_gain", 1.0f, shiftUp, 1.1f },
        KeyCase { "NodeHome", node, "b3_freq", 1000.0f, home, 20.0f },
        KeyCase { "NodeDelete", node, "b3_gain", 5.0f, del, 0.0f }, KeyCase { "NodeSpace", node, "b3_on", 1.0f, space, 0.0f }),
    [] (const ::testing::TestParamInfo<KeyCase>& info) { return std::string (info.param.name); });

// Walks the header from the keyboard: presets first, then slots, then the menu of each of the four
// parts. The steps build on each other, so preset 0 and slot 0 reached in the first half are what
// the last two checks expect.
TEST_F (KeyboardTest, TheHeaderStepsPresetsSwitchesSlotsAndOpensItsMenus)
{
    auto& header = view->header;
    auto& presets = processor->getPresetManager();
    // Two steps to the right must land on two different presets, so the test stops here if the
    // list is too short.
    ASSERT_GT (presets.presets.size(), 2u);
    tabTo (header.getPresetBrowser());
    EXPECT_TRUE (driver->key (right)); // from "Init" to the first preset
    EXPECT_EQ (presets.currentIndex, 0);
    EXPECT_TRUE (driver->key (right));
    EXPECT_EQ (presets.currentIndex, 1);
    EXPECT_TRUE (driver->key (left));
    EXPECT_EQ (presets.currentIndex, 0);
    EXPECT_EQ (header.getPresetBrowser().getShownName(), presets.presets[0].name);

    EXPECT_TRUE (driver->key (tab));
    // An assertion, because the keys that follow mean something else on any other control.
    ASSERT_EQ (focused(), &header.getSlotSwitch());
    // Space switches to the other slot, while Left and Right name a slot: Right on slot 1 is still
    // taken by the control but changes nothing.
    EXPECT_TRUE (driver->key (space));
    EXPECT_EQ (processor->getActiveSlot(), 1);
    EXPECT_TRUE (driver->key (right)); // B already
    EXPECT_EQ (processor->getActiveSlot(), 1);
    EXPECT_TRUE (driver->key (left));
    EXPECT_EQ (processor->getActiveSlot(), 0);
    EXPECT_EQ (header.getSlotSwitch().getShownSlot(), 0);

    // Each menu opens from the keyboard and Escape closes it with nothing chosen.
    for (juce::Component* part : { (juce::Component*) &header.getPresetBrowser(), (juce::Component*) &header.getSlotSwitch(),
                                   (juce::Component*) &header.getSizeButton(), (juce::Component*) &header.getMenuButton() })
    {
        tabTo (*part);
        // The slot switch opens its menu with Shift-Return, the other three parts with plain
        // Return.
        const auto slotKey = part == &header.getSlotSwitch() ? KeyPress (KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0) : enter;
        EXPECT_TRUE (driver->key (slotKey));
        ASSERT_EQ (test::openMenus(), 1);
        auto* menu = test::menuWindow (*view);
        ASSERT_NE (menu, nullptr);
        // Escape is handed to the peer of the menu's window directly instead of going through the
        // driver.
        menu->getPeer()->handleKeyPress (escape);
        driver->pump();
        EXPECT_EQ (test::openMenus(), 0);
        // The next part is then reached from nothing focused, as a user would start.
        view->giveAwayKeyboardFocus();
    }
    EXPECT_EQ (presets.currentIndex, 0);
    EXPECT_EQ (processor->getActiveSlot(), 0);
}

// Space, Return and the accessibility press action must each flip the fold once.
TEST_F (KeyboardTest, SpaceFoldsTheHarmonicOrbitAsItsButtonDoes)
{
    // The starting state is read, not assumed, so the test holds whether the orbit starts folded
    // or open.
    const bool folded = view->orbit.isCollapsed();
    tabTo (view->orbit);
    EXPECT_TRUE (driver->key (space));
    EXPECT_EQ (view->orbit.isCollapsed(), ! folded);
    EXPECT_TRUE (driver->key (enter));
    EXPECT_EQ (view->orbit.isCollapsed(), folded);
    EXPECT_FALSE (driver->key (up)); // nothing to step
    auto* handler = view->orbit.getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Harmonic orbit");
    // Two keys brought the orbit back to its starting state, so one press must leave it the other
    // way round.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (view->orbit.isCollapsed(), ! folded);
}

// A false result from the driver means that nothing in the view took the key. The same keys are
// tried with nothing focused and then with a fader focused, since a focused control could swallow
// keys that the bare view lets go.
TEST_F (KeyboardTest, KeysTheEditorDoesNotUseReachTheHost)
{
    const KeyPress unused[] { KeyPress ('a', {}, 'a'), KeyPress (KeyPress::F5Key), escape,
                              KeyPress ('s', juce::ModifierKeys::commandModifier, 's'), KeyPress (KeyPress::pageUpKey) };
    for (const auto& key : unused) // nothing focused
        EXPECT_FALSE (driver->key (key)) << key.getTextDescription();

    tabTo (tower (0).fader);
    set ("b1_gain", 3.0f);
    driver->pump();
    // Setting the gain above also notifies the host, so the counters are emptied before the keys
    // are tried.
    host->clear();
    for (const auto& key : unused)
        EXPECT_FALSE (driver->key (key)) << key.getTextDescription();
    EXPECT_EQ (host->changes, 0);

    // A slider has nothing to toggle or open: Space and Return go on too.
    EXPECT_FALSE (driver->key (space));
    EXPECT_FALSE (driver->key (enter));
    EXPECT_EQ (value ("b1_gain"), 3.0f);
}

// If a clicked button kept the focus, a later Return meant for the host would toggle it again.
TEST_F (KeyboardTest, AClickLeavesNoFocusForLaterKeys)
{
    auto& solo = tower (1).solo;
    driver->click (solo, { 14.0f, 14.0f });
    driver->pump();
    EXPECT_EQ (value ("b2_solo"), 1.0f);
    EXPECT_TRUE (noControlFocused());
    // With the focus left on Solo, this Return would be taken and the value would go from 1 back
    // to 0.
    EXPECT_FALSE (driver->key (enter)); // nothing toggles Solo again
    driver->pump();
    EXPECT_EQ (value ("b2_solo"), 1.0f);

    // Nor does a click on anything else hand the focus to some control.
    for (juce::Component* target : { (juce::Component*) &view->graph, (juce::Component*) &tower (3),
                                     (juce::Component*) &tower (3).fader, (juce::Component*) &view->bottomBar.qualityStrip })
    {
        // A click may well change a value here; the focus is all that is checked.
        driver->click (*target, { 5.0f, 5.0f });
        EXPECT_TRUE (noControlFocused());
    }

    // A control reached by Tab loses its focus to a click elsewhere.
    tabTo (tower (0).fader);
    driver->click (view->airTower.mid, { 30.0f, 100.0f });
    EXPECT_TRUE (noControlFocused());
}

// Opens the text box twice on the same field: the first text is dropped with Escape, the second
// taken with Return. The focus must come back to the field both times, or the second Return would
// not reach it.
TEST_F (KeyboardTest, ReturnTypesIntoAFieldAndEscapeLeavesItUnchanged)
{
    set ("b2_freq", 500.0f);
    driver->pump();
    // Read back instead of compared with 500, as the stored value may differ slightly after
    // passing through the parameter's range.
    const float before = value ("b2_freq");
    auto& field = tower (1).frequency;
    tabTo (field);

    EXPECT_TRUE (driver->key (enter));
    ASSERT_NE (field.textEditor(), nullptr);
    // The false asks for the focus on the text box itself, not on some child of it; without it the
    // typed text would go elsewhere.
    ASSERT_TRUE (field.textEditor()->hasKeyboardFocus (false));
    driver->type ("2k");
    EXPECT_TRUE (driver->key (escape));
    driver->pump(); // the text box reports its keys asynchronously
    EXPECT_EQ (value ("b2_freq"), before);
    EXPECT_EQ (focused(), &field); // back on the field, for the next key

    EXPECT_TRUE (driver->key (enter));
    ASSERT_NE (field.textEditor(), nullptr);
    driver->type ("2k");
    // Here Return confirms the text, and "2k" is read as 2000.
    EXPECT_TRUE (driver->key (enter));
    driver->pump();
    EXPECT_NEAR (value ("b2_freq"), 2000.0f, 0.01f);
    EXPECT_EQ (focused(), &field);
}

// Opening the menu and leaving it must not touch the parameter: the value stays at 4 and the host
// sees no change, not even one that sets the same value again.
TEST_F (KeyboardTest, ReturnOpensTheTypeMenuAndEscapeClosesItUnchanged)
{
    set ("b1_type", 4.0f);
    driver->pump();
    auto& picker = tower (0).picker;
    tabTo (picker);
    host->clear();
    EXPECT_TRUE (driver->key (enter));
    ASSERT_EQ (test::openMenus(), 1);
    auto* menu = test::menuWindow (*view);
    ASSERT_NE (menu, nullptr);
    ASSERT_NE (menu->getPeer(), nullptr);
    menu->getPeer()->handleKeyPress (escape);
    driver->pump();
    EXPECT_EQ (test::openMenus(), 0);
    EXPECT_EQ (value ("b1_type"), 4.0f);
    EXPECT_EQ (host->changes, 0);
}

// Compares pictures of one fader before, during and after the focus, so the ring must appear with
// it and leave nothing behind.
TEST_F (KeyboardTest, TheFocusedControlShowsARingInTheAccentColour)
{
    auto& fader = tower (2).fader;
    // Tabbing into a tower selects its band, which could change the drawing too. Selecting it
    // beforehand leaves the focus as the difference between the two pictures.
    view->setSelectedBand (2); // as the focus will make it
    const auto before = test::snapshot (fader, 1.0f, ui::colours::deep);
    tabTo (fader);
    const auto after = test::snapshot (fader, 1.0f, ui::colours::deep);
    EXPECT_GT (test::differingPixels (before, after), 100);

    // Counts exact matches of the accent colour. Pixels blended at smooth edges do not match, so
    // this limit is lower than the one for changed pixels.
    int accent = 0;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            accent += after.getPixelAt (x, y) == ui::colours::accentA ? 1 : 0;
    EXPECT_GT (accent, 50);

    view->giveAwayKeyboardFocus();
    const auto none = test::snapshot (fader, 1.0f, ui::colours::deep);
    EXPECT_EQ (test::differingPixels (before, none), 0); // and goes with the focus

    // For the eye: the ring on one control of each kind.
    tabTo (fader);
    test::saveShots (*view, "keyboard-focus-fader", { 1.0f, 2.0f });
    // Pictures to look at, with no pixel checks; the second entry ends the file name, as in
    // "keyboard-focus-node". The one thing that can fail here is tabTo.
    const std::pair<juce::Component*, const char*> shown[] {
        { view->graphNodes.stops[3].get(), "node" }, { &view->orbit, "orbit" }, { &view->header.getPresetBrowser(), "preset" }, { &view->header.getSizeButton(), "size" }, { &tower (1).solo, "solo" }, { &tower (1).picker, "type" }, { &tower (1).q, "q" }, { &tower (1).channel, "channel" }, { &view->airTower.high, "air" }, { &view->bottomBar.linkButton, "link" }, { &view->bottomBar.mixSlider, "mix" }, { &view->bottomBar.qualityStrip, "quality" }
    };
    for (auto& [control, name] : shown)
    {
        tabTo (*control);
        test::saveShots (*view, juce::String ("keyboard-focus-") + name, { 1.0f, 2.0f });
    }
}

// Every control's handler against the parameter it edits, looked up by id.
TEST_F (KeyboardTest, AccessibilityHandlersNameAndReadTheirParameters)
{
    // Moves some parameters after the view was built, so the handlers have to follow new values
    // and not just the ones they started with.
    set ("b4_gain", 3.5f);
    set ("b4_freq", 2500.0f);
    set ("air_high", 25.0f);
    set ("quality", 2.0f);
    driver->pump();

    // Pairs 49 controls, eight for each of five bands plus nine others, with the id of the
    // parameter that each must describe.
    std::vector<std::pair<juce::Component*, juce::String>> rows;
    for (int band = 0; band < 5; ++band)
    {
        auto& t = tower (band);
        // Takes the band counted from 0, as tower does, so both calls in a row mean the same band.
        const auto id = [band] (const char* suffix) { return params::bandId (band, suffix); };
        rows.insert (rows.end(), { { &t.badge, id ("on") }, { &t.solo, id ("solo") }, { &t.listen, id ("listen") }, { &t.picker, id ("type") }, { &t.fader, id ("gain") }, { &t.frequency, id ("freq") }, { &t.q, id ("q") }, { &t.channel, id ("channel") } });
    }
    auto& bar = view->bottomBar;
    rows.insert (rows.end(), { { &view->airTower.mid, "air_mid" }, { &view->airTower.high, "air_high" }, { &bar.inSlider, "input_gain" }, { &bar.linkButton, "link" }, { &bar.outSlider, "output_gain" }, { &bar.mixSlider, "mix" }, { &bar.driveStrip, "drive_mode" }, { &bar.deEmphasisStrip, "de_emphasis" }, { &bar.qualityStrip, "quality" } });

    for (auto& [component, id] : rows)
    {
        // Adds the id to failure messages, which would otherwise look alike for all rows.
        SCOPED_TRACE (id.toStdString());
        auto& p = param (id);
        auto* handler = component->getAccessibilityHandler();
        ASSERT_NE (handler, nullptr);
        // The 100 is the longest name wanted, ample enough that a title is not compared with a
        // shortened name.
        EXPECT_EQ (handler->getTitle(), p.getName (100));
        // Buttons report on and off as a checked state, so they leave the loop before the checks
        // of a value interface.
        if (dynamic_cast<juce::Button*> (component) != nullptr)
        {
            // JUCE's own button handler: checkable, checked as the parameter is on.
            EXPECT_TRUE (handler->getCurrentState().isCheckable());
            EXPECT_EQ (handler->getCurrentState().isChecked(), value (id) > 0.5f);
            continue;
        }
        auto* v = handler->getValueInterface();
        ASSERT_NE (v, nullptr);
        EXPECT_EQ (v->getCurrentValueAsString(), p.getCurrentValueAsText());
        // Handlers speak in the parameter's own units, not in the 0 to 1 form that hosts use, and
        // the range below must match in the same units.
        EXPECT_FLOAT_EQ ((float) v->getCurrentValue(), value (id));
        EXPECT_FLOAT_EQ ((float) v->getRange().getMinimumValue(), p.getNormalisableRange().start);
        EXPECT_FLOAT_EQ ((float) v->getRange().getMaximumValue(), p.getNormalisableRange().end);
    }

    // Values set through a handler arrive as one complete gesture each.
    host->clear();
    // Read back with no pump in between: a value set through the handler must arrive at once.
    tower (3).fader.getAccessibilityHandler()->getValueInterface()->setValue (-4.0);
    EXPECT_NEAR (value ("b4_gain"), -4.0f, 1.0e-4f);
    EXPECT_EQ (host->gestureBegins, 1);
    EXPECT_EQ (host->gestureEnds, 1);

    // The type picker opens its menu through its press action.
    ASSERT_TRUE (tower (0).picker.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_EQ (test::openMenus(), 1);
    // Menus belong to the whole application, so this one is closed and the messages are run before
    // the test goes on.
    juce::PopupMenu::dismissAllActiveMenus();
    driver->pump();

    // The header's parts read what they show.
    auto& header = view->header;
    const std::pair<juce::Component*, juce::String> parts[] { { &header.getPresetBrowser(), "Preset" },
                                                              { &header.getSlotSwitch(), "A/B slot" },
                                                              { &header.getSizeButton(), "Window size" },
                                                              { &header.getMenuButton(), "Menu" },
                                                              { &header.getHeatReadout(), "Output heat" } };
    for (auto& [part, title] : parts)
    {
        ASSERT_NE (part->getAccessibilityHandler(), nullptr);
        EXPECT_EQ (part->getAccessibilityHandler()->getTitle(), title);
    }
    // The value read out must be the text on display, so it is compared with the shown name and
    // not with the preset list.
    EXPECT_EQ (header.getPresetBrowser().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               header.getPresetBrowser().getShownName());
    EXPECT_EQ (header.getSlotSwitch().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "A");
    // Both sides use the same formatter on the shown figure, so the check does not depend on what
    // the processor measures.
    EXPECT_EQ (header.getHeatReadout().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(),
               ui::HeatReadout::thdValueText (header.getHeatReadout().getShownThd()));
    // A readout and not a control, which is also why it has no place in the Tab order.
    EXPECT_EQ (header.getHeatReadout().getAccessibilityHandler()->getRole(), juce::AccessibilityRole::staticText);

    // A graph node reads its band's frequency and gain.
    auto* node = view->graphNodes.stops[3]->getAccessibilityHandler();
    ASSERT_NE (node, nullptr);
    // Stop 3 is the fourth band, so the title counts from 1 like the parameter ids.
    EXPECT_EQ (node->getTitle(), "Band 4");
    // The value is two parameter texts joined by a comma and a space, frequency first.
    EXPECT_EQ (node->getValueInterface()->getCurrentValueAsString(),
               param ("b4_freq").getCurrentValueAsText() + ", " + param ("b4_gain").getCurrentValueAsText());
}

} // namespace
