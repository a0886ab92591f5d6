// The harness itself: what the editor's tests rely on when they drive components.

#include "tests/ui/UiHarness.h"

#include <gtest/gtest.h>

using namespace veltrane::test;

namespace
{
// Logs each overridden mouse callback as one word in arrival order, so a test can compare a whole
// gesture with a single string. Position and modifiers are overwritten by each event and so
// describe the last one. mouseMove is not overridden, so plain moves leave no word.
struct Recorder : juce::Component
{
    juce::StringArray events;
    juce::Point<float> lastPosition;
    float lastWheel = 0.0f;
    bool lastReversed = false;
    juce::ModifierKeys lastMods;

    void log (const juce::String& what, const juce::MouseEvent& e)
    {
        events.add (what);
        lastPosition = e.position;
        lastMods = e.mods;
    }
    void mouseEnter (const juce::MouseEvent& e) override { log ("enter", e); }
    void mouseExit (const juce::MouseEvent& e) override { log ("exit", e); }
    void mouseDown (const juce::MouseEvent& e) override { log ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { log ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { log ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { log ("double", e); }
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
    {
        log ("wheel", e);
        lastWheel = w.deltaY;
        lastReversed = w.isReversed;
    }
};

// Collects typed characters in order. A component must ask for keyboard focus before it can be
// given any, and returning true from keyPressed marks the key as used, so JUCE does not offer it
// to the parent.
struct KeyTaker : juce::Component
{
    juce::String typed;
    KeyTaker() { setWantsKeyboardFocus (true); }
    bool keyPressed (const juce::KeyPress& k) override
    {
        typed << juce::String::charToString (k.getTextCharacter());
        return true;
    }
};

// The child covers x 50 to 150 and y 40 to 100 of the parent, so its point (10, 20) is (60, 60) in
// the parent; an event left in parent coordinates would fail the position checks.
struct DriverEvents : ::testing::Test
{
    juce::Component top;
    Recorder child;
    Recorder listener; // a parent's mouse listener sees its children's events

    DriverEvents()
    {
        top.setSize (300, 200);
        child.setBounds (50, 40, 100, 60);
        top.addAndMakeVisible (child);
        // With false, the listener hears of events on the child itself but not on components
        // nested in it.
        child.addMouseListener (&listener, false);
    }
};
} // namespace

TEST_F (DriverEvents, ClicksReachTheChildAndTheListenersInChildCoordinates)
{
    DesktopDriver driver (top);
    driver.click (child, { 10.0f, 20.0f });
    EXPECT_EQ (child.events.joinIntoString (" "), "enter down up");
    EXPECT_EQ (child.lastPosition, juce::Point<float> (10.0f, 20.0f));
    EXPECT_EQ (listener.events.joinIntoString (" "), "enter down up");
}

TEST_F (DriverEvents, DoubleClickArrivesAfterTheSecondUp)
{
    DesktopDriver driver (top);
    driver.doubleClick (child, { 30.0f, 30.0f });
    EXPECT_EQ (child.events.joinIntoString (" "), "enter down up down up double");
    child.events.clear();
    // A click after a pause is a single click again.
    driver.click (child, { 30.0f, 30.0f });
    // No "enter" this time, because the pointer never left the child.
    EXPECT_EQ (child.events.joinIntoString (" "), "down up");
}

TEST_F (DriverEvents, DragsCarryPositionsAndModifiers)
{
    DesktopDriver driver (top);
    // Four steps of (7.5, -10) lead from (20, 50) through (27.5, 40), (35, 30) and (42.5, 20) to
    // (50, 10), where the button is released.
    driver.dragBy (child, { 20.0f, 50.0f }, { 30.0f, -40.0f }, 4, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (child.events.joinIntoString (" "), "enter down drag drag drag drag up");
    EXPECT_EQ (child.lastPosition, juce::Point<float> (50.0f, 10.0f));
    EXPECT_TRUE (child.lastMods.isShiftDown());
}

TEST_F (DriverEvents, WheelEventsKeepDeltaAndDirection)
{
    DesktopDriver driver (top);
    driver.wheel (child, { 5.0f, 5.0f }, 0.47f, true, juce::ModifierKeys::ctrlModifier);
    // Looks at the last event only, since an "enter" may precede the wheel. If nothing arrived,
    // the index is -1, for which StringArray gives an empty string, and the test stops here.
    ASSERT_EQ (child.events[child.events.size() - 1], "wheel");
    EXPECT_FLOAT_EQ (child.lastWheel, 0.47f);
    EXPECT_TRUE (child.lastReversed);
    EXPECT_TRUE (child.lastMods.isCtrlDown());
}

TEST_F (DriverEvents, MovingOutSendsExit)
{
    DesktopDriver driver (top);
    driver.move (child, { 5.0f, 5.0f });
    // This point lies inside the parent but outside the child, so the child must be told that the
    // pointer left.
    driver.move (top, { 280.0f, 190.0f });
    EXPECT_EQ (child.events.joinIntoString (" "), "enter exit");
}

TEST (DesktopDriver, KeyPressesGoToTheFocusedComponent)
{
    juce::Component top;
    KeyTaker taker;
    top.setSize (100, 100);
    taker.setBounds (10, 10, 50, 50);
    top.addAndMakeVisible (taker);
    DesktopDriver driver (top);
    // Without focus the keys would go elsewhere, so there is no point in going on.
    ASSERT_TRUE (driver.focus (taker));
    driver.type ("2k");
    EXPECT_EQ (taker.typed, "2k");
}

TEST (Snapshot, PaintsAtScaleAndFindsInk)
{
    struct Box : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::white);
            g.fillRect (10, 5, 20, 10);
        }
    } box;
    box.setSize (40, 20);
    // At 0.75 the image is 30 pixels wide and the box spans 7.5 to 22.5. Edges that fall inside a
    // pixel are blended, and the blended pixel may count as ink, hence the tolerance of one pixel
    // below.
    for (float scale : { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f })
    {
        const auto image = snapshot (box, scale, juce::Colours::black);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (40 * scale));
        const auto ink = inkBounds (image, image.getBounds(), juce::Colours::black);
        EXPECT_NEAR (ink.getX(), 10 * scale, 1.0f);
        EXPECT_NEAR (ink.getRight(), 30 * scale, 1.0f);
        EXPECT_NEAR (ink.getBottom(), 15 * scale, 1.0f);
    }
}

TEST (TemporaryHome, UniqueFolderUnderHomeRemovedAfterwards)
{
    const auto before = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::File folder;
    {
        // Both exist at once and are destroyed in reverse order: b puts back a's folder as HOME,
        // then a puts back the original.
        TemporaryHome a, b;
        folder = a.folder();
        EXPECT_NE (a.folder(), b.folder());
        EXPECT_TRUE (a.folder().isDirectory());
        EXPECT_EQ (juce::File ("~"), b.folder());
    }
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), before);
}
